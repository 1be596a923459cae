/*
 * Sets the flag before signalling, so a repeated cancel emits nothing.
 */
#include "core/http/cancel_token.h"

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}
#include "moc_cancel_token.cpp"
