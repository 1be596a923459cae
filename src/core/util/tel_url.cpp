/*
 * Filters a stored number down to dialable characters and wraps them in a link.
 */
#include "core/util/tel_url.h"

#include <algorithm>

QUrl TelUrl::fromNumber(const QString &number)
{
    QString kept;
    for (const QChar c : number) {
        // QChar::isDigit also accepts digits of other scripts, hence the ASCII bound.
        if ((c.isDigit() && c.unicode() < 128) || c == u'+' || c == u'-' || c == u'(' || c == u')')
            kept.append(c);
    }
    if (!std::any_of(kept.cbegin(), kept.cend(), [](QChar c) { return c.isDigit(); }))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(kept);
    return url;
}
