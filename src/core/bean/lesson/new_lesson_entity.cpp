/*
 * Moves a lesson between its JSON forms and the record, and works out what the record leaves
 * implicit: its kind, its length and its display texts. Reading checks the two times first and
 * turns a failed field into a refusal of this one lesson. Writing has two shapes: toJson writes
 * the record's own fields, while convertJson builds a request body with times as milliseconds and
 * the computed kind, and convertJsonV2 extends that body. The kind comes from recurrenceId and
 * recurrenceRule, so a change to either also changes what a request sends as "type".
 */
#include "core/bean/lesson/new_lesson_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"
#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "core/util/local_zone.h"

#include <QJsonArray>

namespace {
// An invalid time becomes JSON null, so the key stays in the body. A valid one becomes its
// instant: midnight UTC on 1 May 2024 gives 1714521600000, whatever zone the QDateTime carries.
QJsonValue millis(const QDateTime &dateTime)
{
    return dateTime.isValid() ? QJsonValue(dateTime.toMSecsSinceEpoch()) : QJsonValue();
}

// Maps an invalid time to an empty optional, so that toJson hands the writer an absent value
// instead of a broken date.
std::optional<QDateTime> valid(const QDateTime &dateTime)
{
    return dateTime.isValid() ? std::optional<QDateTime>(dateTime) : std::nullopt;
}
} // namespace

NewLessonEntity NewLessonEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    NewLessonEntity lesson;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    // A lesson without its times would fail wherever it is used; refuse it here instead,
    // and leave it out of a list rather than lose the whole list.
    in.field(u"startTime", start);
    in.field(u"endTime", end);
    if (!start || !end) {
        // Names the first time that failed: with both unreadable the message speaks of
        // "startTime", and "endTime" is named only when the start was read.
        const QStringView key = start ? u"endTime" : u"startTime";
        throw JsonElementLeftOut(key.toString() + QStringLiteral(" missing or unreadable, ")
                                 + JsonRead::describe(json.value(key)));
    }
    lesson.startTime = *start;
    lesson.endTime = *end;
    // Any other field that cannot be read leaves this lesson out too, never its whole list.
    try {
        in.field(u"id", lesson.id);
        in.field(u"recurrenceRule", lesson.recurrenceRule);
        in.field(u"type", lesson.type);
        in.field(u"note", lesson.note);
        in.field(u"states", lesson.states);
        in.field(u"userId", lesson.userId);
        in.field(u"recurrenceId", lesson.recurrenceId);
        in.field(u"recurrenceEndData", lesson.recurrenceEndData);
        in.field(u"memberIds", lesson.memberIds);
        in.field(u"title", lesson.title);
        in.field(u"color", lesson.color);
        in.field(u"lessonHour", lesson.lessonHour);
        in.field(u"exceptionDates", lesson.exceptionDates);
        in.field(u"tags", lesson.tags);
        in.field(u"reminderMinutes", lesson.reminderMinutes);
    } catch (const JsonElementLeftOut &) {
        // Already the kind that leaves out one lesson, so it goes on unchanged with its own
        // message.
        throw;
    } catch (const JsonConvertError &error) {
        throw JsonElementLeftOut(error.message());
    }
    return lesson;
}

// Leaves out scheduleId, which fromJson does not read either, so that value is lost when a lesson
// is written and read back.
QJsonObject NewLessonEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"startTime", valid(startTime))
        .add(u"endTime", valid(endTime))
        .add(u"id", id)
        .add(u"recurrenceRule", recurrenceRule)
        .add(u"type", type)
        .add(u"note", note)
        .add(u"states", states)
        .add(u"userId", userId)
        .add(u"recurrenceId", recurrenceId)
        .add(u"recurrenceEndData", recurrenceEndData)
        .add(u"memberIds", memberIds)
        .add(u"title", title)
        .add(u"color", color)
        .add(u"lessonHour", lessonHour)
        .add(u"exceptionDates", exceptionDates)
        .add(u"tags", tags)
        .add(u"reminderMinutes", reminderMinutes)
        .object();
}

// The "type" sent here is the result of getLessonType, not the stored field, so a stale stored
// number never reaches the server through this body. The three times are inserted afterwards
// through millis, which gives numbers or null.
QJsonObject NewLessonEntity::convertJson() const
{
    QJsonObject body = JsonFieldWriter()
                           .add(u"recurrenceId", recurrenceId)
                           .add(u"note", note)
                           .add(u"color", color)
                           .add(u"memberIds", memberIds)
                           .add(u"title", title)
                           .add(u"states", states)
                           .add(u"lessonHour", lessonHour)
                           .add(u"type", int(getLessonType()))
                           .add(u"recurrenceRule", recurrenceRule)
                           .add(u"scheduleId", scheduleId)
                           .object();
    body.insert(u"startTime", millis(startTime));
    body.insert(u"endTime", millis(endTime));
    // The key differs from the one toJson uses, "recurrenceEndData"; the two spellings belong to
    // different JSON forms and must not be unified.
    body.insert(
        u"recurrenceEndDate", recurrenceEndData ? millis(*recurrenceEndData) : QJsonValue());
    return body;
}

QJsonObject NewLessonEntity::convertJsonV2() const
{
    // Starts from the common body and then replaces "memberIds", since inserting an existing key
    // overwrites it. With memberIds "a,b" the text "a,b" becomes the list ["a","b"]; without
    // memberIds it is null.
    QJsonObject body = convertJson();
    body.insert(u"memberIds",
        memberIds ? QJsonValue(QJsonArray::fromStringList(memberIds->split(u','))) : QJsonValue());
    body.insert(u"reminderMinutes", JsonFieldWriter::toJsonValue(reminderMinutes));
    return body;
}

AppointmentType NewLessonEntity::getLessonType() const
{
    // Tested before the rule, so a lesson that has both counts as a changed occurrence. Empty text
    // counts as not set in both tests.
    if (recurrenceId && !recurrenceId->isEmpty())
        return AppointmentType::ChangedOccurrence;
    if (recurrenceRule && !recurrenceRule->isEmpty())
        return AppointmentType::Pattern;
    return AppointmentType::Normal;
}

// Negative when the end lies before the start, and 0 when either time is invalid, as msecsTo
// defines it.
std::chrono::milliseconds NewLessonEntity::getDuration() const
{
    return std::chrono::milliseconds(startTime.msecsTo(endTime));
}

QString NewLessonEntity::getTimeStr() const
{
    // Only the start shows its date. A lesson that runs past midnight shows just the clock time of
    // its end.
    return DateTimeUtil::DATEFORMAT_YYYY_MM_DD_EEE_CN().format(startTime) + QStringLiteral(" · ")
        + DateTimeUtil::DATEFORMAT_A_HH_MM_CN().format(startTime) + QStringLiteral(" ～ ")
        + DateTimeUtil::DATEFORMAT_HH_MM_CN().format(endTime);
}

QString NewLessonEntity::getSimpleTimeStr() const
{
    return DateTimeUtil::DATEFORMAT_YYYY_MM_DD_SIMPLE_CN().format(startTime)
        + QStringLiteral(" ～ ") + DateTimeUtil::DATEFORMAT_HH_MM_CN().format(endTime);
}

QString NewLessonEntity::getStateStr() const
{
    const auto texts = L();
    switch (states) {
    case 0:
        return texts->lessonStateIncomplete();
    case 1:
        return texts->lessonStateComplete();
    case 2:
        return texts->lessonStateCanceled();
    case 3:
        return texts->unsignReasonLeave();
    // Every number outside 0 to 3 lands here, including 4.
    default:
        return texts->lessonStateNotStarted();
    }
}

std::optional<QString> NewLessonEntity::getMemberIds() const
{
    if (!memberIds || memberIds->isEmpty())
        return std::nullopt;
    return memberIds;
}

// Builds a fresh record rather than copying this one, so the fields not set below keep their
// defaults. The result has no id, no recurrenceRule and no memberIds; a caller that needs the
// students must set them itself.
NewLessonEntity NewLessonEntity::createChangedOccurrenceLesson(const QDateTime &newEndTime,
    const std::optional<QDateTime> &newStartTime, const OccurrenceChanges &changes) const
{
    NewLessonEntity occurrence;
    occurrence.startTime = newStartTime.value_or(startTime);
    occurrence.endTime = newEndTime;
    // The link back to the series. With a non-empty id it makes getLessonType report a changed
    // occurrence; without one the result would count as a normal lesson.
    occurrence.recurrenceId = id;
    occurrence.type = 0;
    occurrence.note = note;
    occurrence.userId = userId;
    occurrence.recurrenceEndData = recurrenceEndData;
    occurrence.scheduleId = scheduleId;
    occurrence.states = changes.pStates.value_or(states);
    // Both sides are optionals, so a missing title in both stays missing. The other changes fall
    // back to plain values and can use value_or.
    occurrence.title = changes.pTitle ? changes.pTitle : title;
    occurrence.color = changes.pColor.value_or(color);
    occurrence.lessonHour = changes.pLessonHour.value_or(lessonHour);
    return occurrence;
}

bool NewLessonEntity::operator==(const NewLessonEntity &other) const
{
    return startTime == other.startTime && endTime == other.endTime && id == other.id;
}

// Uses the same three fields as the comparison above. A lesson without an id hashes like one with
// an empty id although the two are unequal, which costs at most a collision.
size_t qHash(const NewLessonEntity &lesson, size_t seed)
{
    // The local clock's readings: a QDateTime's own hash asks for its instant, a zone lookup
    // each, and the lesson cache hashes thousands at a time.
    return qHashMulti(seed, lesson.id.value_or(QString()), LocalZone::wallClockMs(lesson.startTime),
                      LocalZone::wallClockMs(lesson.endTime));
}
