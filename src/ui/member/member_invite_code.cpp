/*
 * Picks an invitation code out of plain text or a URL and checks its form.
 */
#include "ui/member/member_invite_code.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

std::optional<QString> extractMemberInviteCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    QString candidate = trimmed;
    // Plain text such as "abc123" also parses as a relative URL; it has no scheme and no query, so
    // the whole text stays the candidate.
    if (url.isValid()) {
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("code")))
            candidate = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        else if (!url.scheme().isEmpty())
            return std::nullopt;
    }
    candidate = candidate.trimmed();
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{6,64}")));
    if (!pattern.match(candidate).hasMatch())
        return std::nullopt;
    return candidate;
}
