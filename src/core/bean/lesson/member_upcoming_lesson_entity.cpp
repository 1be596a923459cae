/*
 * Builds an upcoming lesson from a loosely typed map and replaces unreadable values with
 * fallbacks. The order in fromMap matters: the start is read first because the selected time, the
 * end and the generated occurrence key lean on it, and the lesson id must be settled before that
 * key.
 */
#include "core/bean/lesson/member_upcoming_lesson_entity.h"

#include "core/bean/schedule/lenient_int.h"
#include "core/json/json_read.h"

namespace {
// Only null and a missing key count as not given; an empty text is given and blocks the fallback.
bool isGiven(const QJsonValue &value)
{
    return !value.isNull() && !value.isUndefined();
}

int upcomingLessonEntityIntOr(const QJsonValue &value, int fallback)
{
    return int(LenientInt::parse(value).value_or(fallback));
}
} // namespace

QDateTime MemberUpcomingLessonEntity::parseDateTime(
    const QJsonValue &value, const std::optional<QDateTime> &fallback)
{
    // An integer is always milliseconds, even eight digits that look like a calendar date.
    if (const auto ms = LenientInt::parse(value)) {
        const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(*ms);
        // An integer outside the valid date range goes straight to the fallback; it is not tried
        // again as a date text.
        if (dateTime.isValid())
            return dateTime.toLocalTime();
    } else if (const auto parsed = JsonRead::toDateTime(value)) {
        return *parsed;
    }
    // With neither a readable value nor a fallback the result is the epoch, so callers receive a
    // valid date but cannot tell it from a real zero.
    return fallback.value_or(QDateTime::fromMSecsSinceEpoch(0).toLocalTime());
}

MemberUpcomingLessonEntity MemberUpcomingLessonEntity::fromMap(const QJsonObject &map)
{
    MemberUpcomingLessonEntity lesson;
    lesson.startTime = parseDateTime(map.value(u"startTime"));

    QJsonValue id = map.value(u"lessonId");
    if (!isGiven(id))
        id = map.value(u"id");
    lesson.lessonId = isGiven(id) ? JsonRead::textForm(id) : QString();

    const QJsonValue key = map.value(u"occurrenceKey");
    // The made-up key joins id and start: lesson "7" at 1700000000000 gives "7_1700000000000",
    // which keeps occurrences of one series apart by their start.
    lesson.occurrenceKey = isGiven(key)
        ? JsonRead::textForm(key)
        : lesson.lessonId + u'_' + QString::number(lesson.startTime.toMSecsSinceEpoch());
    lesson.selectedDateTime = parseDateTime(map.value(u"selectedDateTime"), lesson.startTime);
    lesson.title = JsonRead::toText(map.value(u"title")).value_or(QString());
    // An unreadable end takes the start, which gives a lesson of zero length.
    lesson.endTime = parseDateTime(map.value(u"endTime"), lesson.startTime);
    lesson.color = LenientInt::parse(map.value(u"color"));
    lesson.states = upcomingLessonEntityIntOr(map.value(u"states"), 0);
    lesson.type = upcomingLessonEntityIntOr(map.value(u"type"), 1);
    lesson.scheduleName = JsonRead::toText(map.value(u"scheduleName"));
    return lesson;
}
