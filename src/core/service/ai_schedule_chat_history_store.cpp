#include "core/service/ai_schedule_chat_history_store.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"

#include <QRegularExpression>

AiScheduleChatHistoryStore::AiScheduleChatHistoryStore(const Clock &clock)
    : m_clock(clock)
{
    Q_UNUSED(m_clock);
}

QString AiScheduleChatHistoryStore::validUserId(const QString &stored)
{
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]{0,18}$"));
    const QString id = stored.trimmed();
    return pattern.match(id).hasMatch() ? id : QString();
}

QCoro::Task<void> AiScheduleChatHistoryStore::clearCurrentUser()
{
    StorageService *storage = locate<StorageService>();
    if (!storage)
        co_return;
    const QString userId = validUserId(storage->getString(FramePrefs::userId));
    if (userId.isEmpty())
        co_return;
    QString key = keyPrefix + userId;
    try {
        co_await storage->remove(std::move(key));
    } catch (...) {
        // A history left behind only costs space; signing out goes on.
    }
}
