/*
 * Reads the outcome of a lesson-hour reconciliation and carries the corrected figures over to
 * student records. The reply is checked while it is read: a figure of the wrong type raises
 * ApiException and no result is returned. Student ids are turned into text on the way in, since
 * itemFor and applyToMembers match on that text. Applying changes the shared records in place, so
 * it is not a preview.
 */
#include "core/bean/member/member_hour_reconciliation_result.h"

#include "core/http/api_exception.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {
// Never returns, so its callers can go on after the check as if the type were right.
[[noreturn]] void memberHourReconciliationWrongType(QStringView key)
{
    throw ApiException(-1, QStringLiteral("lesson-hour reconciliation: wrong type for ") + key.toString());
}

// For figures where absence may count as 0; memberHourReconciliationFigure serves those where it
// may not.
double memberHourReconciliationNumber(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        memberHourReconciliationWrongType(key);
    return value.toDouble();
}

// A figure the correction writes: absent or null is unknown, never 0.
std::optional<double> memberHourReconciliationFigure(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Only a present value gets this far, so a wrong type is raised in the same way and a real 0
    // stays distinct from unknown.
    return memberHourReconciliationNumber(json, key);
}

int memberHourReconciliationCount(const QJsonObject &json, QStringView key)
{
    // Drops a fraction toward zero, so 3.9 counts as 3.
    return int(std::trunc(memberHourReconciliationNumber(json, key)));
}

// Ids and names may arrive as text or as numbers. An id sent as 42 or as 42.0 becomes "42", which
// can then match a student's text id.
QString memberHourReconciliationText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below this bound, just under 2^53, a double holds each whole number exactly, so the cast
        // loses nothing and the text has no exponent.
        if (std::trunc(number) == number && std::abs(number) < 9e15)
            return QString::number(qint64(number));
        // Seventeen significant digits are enough to tell any two doubles apart; 12.5 still prints
        // as "12.5".
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// An absent list is an empty one, and any other non-list raises. Entries that are not objects are
// skipped, whereas an object without its new figures fails the reply.
QList<MemberHourReconciliationItem> memberHourReconciliationItems(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    QList<MemberHourReconciliationItem> items;
    if (value.isUndefined() || value.isNull())
        return items;
    if (!value.isArray())
        memberHourReconciliationWrongType(key);
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject row = entry.toObject();
        // A row without its new figures cannot be shown or applied; leaving it out would hide a
        // student the service corrected, so the reply fails whole.
        if (!memberHourReconciliationFigure(row, u"afterTotal") || !memberHourReconciliationFigure(row, u"afterProcess"))
            throw ApiException(-1, ApiException::unknownException());
        items.append(MemberHourReconciliationItem::fromJson(row));
    }
    return items;
}
} // namespace

// Called directly, this reads a missing afterTotal or afterProcess as 0; the check that they exist
// sits in memberHourReconciliationItems, so lists should be read through that.
MemberHourReconciliationItem MemberHourReconciliationItem::fromJson(const QJsonObject &json)
{
    MemberHourReconciliationItem item;
    item.memberId = memberHourReconciliationText(json.value(u"memberId"));
    item.memberName = memberHourReconciliationText(json.value(u"memberName"));
    item.beforeTotal = memberHourReconciliationNumber(json, u"beforeTotal");
    item.beforeProcess = memberHourReconciliationNumber(json, u"beforeProcess");
    item.beforeRemaining = memberHourReconciliationNumber(json, u"beforeRemaining");
    item.afterTotal = memberHourReconciliationNumber(json, u"afterTotal");
    item.afterProcess = memberHourReconciliationNumber(json, u"afterProcess");
    // Uses the remaining hours as sent, even when they are 0. If they are absent it subtracts, so
    // 20 total and 7.5 used give 12.5; the two figures must therefore be read first.
    item.afterRemaining = memberHourReconciliationFigure(json, u"afterRemaining")
                              .value_or(item.afterTotal - item.afterProcess);
    return item;
}

MemberHourReconciliationResult MemberHourReconciliationResult::fromJson(const QJsonObject &json)
{
    MemberHourReconciliationResult result;
    result.checkedCount = memberHourReconciliationCount(json, u"checkedCount");
    result.mismatchCount = memberHourReconciliationCount(json, u"mismatchCount");
    result.correctedCount = memberHourReconciliationCount(json, u"correctedCount");
    result.mismatches = memberHourReconciliationItems(json, u"mismatches");
    result.checkedItems = memberHourReconciliationItems(json, u"checkedItems");
    return result;
}

// Returns a copy of the first match, so changing it leaves the result as it was.
std::optional<MemberHourReconciliationItem> MemberHourReconciliationResult::itemFor(const QString &memberId) const
{
    for (const MemberHourReconciliationItem &item : effectiveItems()) {
        if (item.memberId == memberId)
            return item;
    }
    return std::nullopt;
}

// Returns only the students that were changed, in the order of the items rather than of the given
// list. Items whose student is not in the list are passed over.
QList<SharedMember> MemberHourReconciliationResult::applyToMembers(const QList<SharedMember> &members) const
{
    QHash<QString, SharedMember> byId;
    for (const SharedMember &member : members) {
        // Null records and students without an id cannot be matched. If two records share an id,
        // the later one replaces the earlier in the table and is the only one updated.
        if (member && member->id)
            byId.insert(*member->id, member);
    }
    QList<SharedMember> updated;
    for (const MemberHourReconciliationItem &item : effectiveItems()) {
        const SharedMember member = byId.value(item.memberId);
        if (!member)
            continue;
        // Writes through the shared pointer, so every holder of this record sees the new hours at
        // once. Nothing else in the record changes.
        member->total = item.afterTotal;
        member->process = item.afterProcess;
        updated.append(member);
    }
    return updated;
}

// Either pair alone is enough for a mismatch. Totals of 10 and 10.0000001 count as equal, which
// absorbs floating-point rounding, while 10 and 10.5 differ.
bool hasMemberHourSummaryMismatch(double total, double process, double otherTotal, double otherProcess)
{
    // A NaN difference compares false, so it counts as no difference.
    constexpr double tolerance = 1e-6;
    return std::abs(total - otherTotal) >= tolerance || std::abs(process - otherProcess) >= tolerance;
}
