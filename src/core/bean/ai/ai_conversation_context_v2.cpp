/*
 * Reads and writes the two pieces of conversation state that travel as JSON between the app and
 * the server. The conversation context is read leniently and collapses to NONE when a needed part
 * is missing, while the query context is read strictly, so one bad field rejects the whole object.
 * The file-local helpers check ids and epoch texts digit by digit, which keeps 64-bit values
 * exact. Texts that pass are stored as they came, so toJson sends back the same characters.
 */
#include "core/bean/ai/ai_conversation_context_v2.h"

#include "core/bean/ai/ai_json.h"
#include "core/json/json_read.h"

#include <QRegularExpression>

namespace {
// The largest qint64, held as text because it is compared with digit strings.
const QString aiContextMaxMagnitude = QStringLiteral("9223372036854775807");

// Compared as digit strings: a 19-digit id never passes through a double.
bool aiContextWithin(QStringView digits, QStringView limit)
{
    // Leading zeros must go first, because the next test takes length for magnitude. The last
    // digit stays, so "000" becomes "0" and not an empty string.
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    // The shorter number is the smaller one; only equal lengths can be compared character by
    // character. As plain text "99" would sort after "9223372036854775807", yet it is well within
    // it.
    if (digits.size() != limit.size())
        return digits.size() < limit.size();
    return digits.compare(limit) <= 0;
}

// An id is a JSON string holding a positive decimal number that fits qint64. "0", "007" and the
// bare number 7 are all refused.
bool aiContextValidId(const QJsonValue &value)
{
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]{0,18}$"));
    return value.isString() && pattern.match(value.toString()).hasMatch()
           && aiContextWithin(value.toString(), aiContextMaxMagnitude);
}

// An epoch must come as text, with an optional minus sign and at most 19 digits; a JSON number
// gives nothing. Leading zeros are accepted here, unlike in ids.
std::optional<qint64> aiContextEpoch(const QJsonValue &value)
{
    static const QRegularExpression pattern(QStringLiteral("^(-?)([0-9]{1,19})$"));
    if (!value.isString())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = !match.capturedView(1).isEmpty();
    // The negative range reaches one further: "-9223372036854775808" passes, the same digits
    // without the sign do not.
    if (!aiContextWithin(match.capturedView(2),
                         negative ? QStringLiteral("9223372036854775808") : aiContextMaxMagnitude))
        return std::nullopt;
    bool ok = false;
    // Parsed with its sign, since the digits of the lowest value alone would overflow.
    const qint64 parsed = value.toString().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

bool aiContextIsAbsent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}
} // namespace

const AiConversationContextV2 &AiConversationContextV2::noneContext()
{
    // Built on first use and kept for the rest of the run, so the returned reference stays valid.
    static const AiConversationContextV2 none;
    return none;
}

AiConversationContextV2 AiConversationContextV2::fromJson(const QJsonObject &json)
{
    AiConversationContextV2 context;
    // Trimming and upper-casing let " draft " count as DRAFT. An unknown kind leaves the default,
    // none.
    const QString kind = AiJson::text(json.value(u"kind")).trimmed().toUpper();
    if (kind == QLatin1String("DRAFT"))
        context.m_kind = AiConversationContextKind::draft;
    else if (kind == QLatin1String("LESSON_ACTION"))
        context.m_kind = AiConversationContextKind::lessonAction;
    context.m_id = AiJson::nullableText(json.value(u"id"));
    context.m_version = AiJson::intValue(json.value(u"version"));
    // An unknown kind or a missing version also ends here, while version 0 is valid. Returning the
    // shared NONE drops an id or version already read, so a NONE context carries no leftovers.
    if (context.m_kind == AiConversationContextKind::none || !context.m_id || !context.m_version
        || *context.m_version < 0)
        return noneContext();
    context.m_status = AiJson::nullableText(json.value(u"status"));
    context.m_expiresAt = AiJson::dateTimeValue(json.value(u"expiresAt"));
    return context;
}

QJsonObject AiConversationContextV2::toJson() const
{
    static const QString kinds[] = {QStringLiteral("NONE"), QStringLiteral("DRAFT"),
                                    QStringLiteral("LESSON_ACTION")};
    // The enum value is the index into the array, so its order must follow
    // AiConversationContextKind.
    QJsonObject json{{QStringLiteral("kind"), kinds[int(m_kind)]}};
    AiJson::insertIfSet(json, u"id", m_id);
    AiJson::insertIfSet(json, u"version", m_version);
    AiJson::insertIfSet(json, u"status", m_status);
    // insertIfSet would write a time as milliseconds text; the expiry goes out as ISO text, and
    // dateTimeValue can read either form.
    if (m_expiresAt)
        json.insert(u"expiresAt", AiJson::isoUtc(*m_expiresAt));
    return json;
}

// Checks every field before it builds anything, so a half-filled context cannot get out. Query
// type and scope must match the listed words exactly, including case.
std::optional<AiQueryContextV2> AiQueryContextV2::tryParse(const QJsonValue &value)
{
    static const QStringList queryTypes{QStringLiteral("SCHEDULE"), QStringLiteral("COMPLETED_LESSONS"),
                                        QStringLiteral("ATTENDANCE"), QStringLiteral("LEAVE"),
                                        QStringLiteral("CONSUMED_HOURS"), QStringLiteral("BALANCE")};
    static const QStringList scopes{QStringLiteral("CURRENT_SCHEDULE"), QStringLiteral("ALL_SCHEDULES")};
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject json = value.toObject();
    const QJsonValue schema = json.value(u"schemaVersion");
    if (!JsonRead::isInteger(schema) || schema.toInteger() != 1)
        return std::nullopt;
    const QJsonValue queryType = json.value(u"queryType");
    if (!queryType.isString() || !queryTypes.contains(queryType.toString()))
        return std::nullopt;
    const QJsonValue scope = json.value(u"scope");
    if (!scope.isString() || !scopes.contains(scope.toString()))
        return std::nullopt;
    const QJsonValue scheduleId = json.value(u"scheduleId");
    if (!aiContextValidId(scheduleId))
        return std::nullopt;
    const QJsonValue memberId = json.value(u"memberId");
    // The member is optional, but one that is present and malformed rejects the whole context
    // instead of being dropped.
    if (!aiContextIsAbsent(memberId) && !aiContextValidId(memberId))
        return std::nullopt;
    const QJsonValue offset = json.value(u"timezoneOffsetMinutes");
    // 840 minutes are 14 hours, and both ends of the range are allowed.
    if (!JsonRead::isInteger(offset) || offset.toInteger() < -840 || offset.toInteger() > 840)
        return std::nullopt;
    const QJsonValue start = json.value(u"startTime");
    const QJsonValue end = json.value(u"endTime");
    // Only BALANCE may come without a time range. A single missing end goes to the other branch
    // and fails there, because aiContextEpoch gives nothing for null.
    if (aiContextIsAbsent(start) && aiContextIsAbsent(end)) {
        if (queryType.toString() != QLatin1String("BALANCE"))
            return std::nullopt;
    } else {
        const auto startMs = aiContextEpoch(start);
        const auto endMs = aiContextEpoch(end);
        // The range must have a positive length, so equal start and end are refused.
        if (!startMs || !endMs || *endMs <= *startMs)
            return std::nullopt;
    }

    AiQueryContextV2 context;
    context.m_queryType = queryType.toString();
    context.m_scope = scope.toString();
    context.m_scheduleId = scheduleId.toString();
    if (!aiContextIsAbsent(memberId))
        context.m_memberId = memberId.toString();
    // Testing the start is enough: the checks above let the two times through only together.
    if (!aiContextIsAbsent(start)) {
        context.m_startTime = start.toString();
        context.m_endTime = end.toString();
    }
    context.m_timezoneOffsetMinutes = int(offset.toInteger());
    return context;
}

QJsonObject AiQueryContextV2::toJson() const
{
    QJsonObject json{{QStringLiteral("schemaVersion"), 1},
                     {QStringLiteral("queryType"), m_queryType},
                     {QStringLiteral("scope"), m_scope},
                     {QStringLiteral("scheduleId"), m_scheduleId},
                     {QStringLiteral("timezoneOffsetMinutes"), m_timezoneOffsetMinutes}};
    AiJson::insertIfSet(json, u"memberId", m_memberId);
    AiJson::insertIfSet(json, u"startTime", m_startTime);
    AiJson::insertIfSet(json, u"endTime", m_endTime);
    return json;
}
