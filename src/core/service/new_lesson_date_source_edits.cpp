// The lesson cache's changes, its conflict check and its calendar adapter.
#include "core/service/new_lesson_date_source.h"

#include "core/util/recurrence_expander.h"

#include <QJsonArray>
#include <algorithm>

namespace {
// Appointments write a missing value as an empty string, while records use an empty optional. This
// turns the first form back into the second, undoing the value_or(QString()) of appointmentOf.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A default QJsonValue is JSON null, so an empty text reaches fromJson as null and not as an empty
// string.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// Touching lessons (one ends when the other begins) do not overlap.
bool overlaps(const QDateTime &start, const QDateTime &end, const NewLessonEntity &other)
{
    // With 10:00-11:00 against another lesson at 11:00-12:00, end <= other.startTime holds, so the
    // result is false. With 10:00-11:01 neither test holds and the two overlap.
    return !(end <= other.startTime || other.endTime <= start);
}

// The series' first occurrence that overlaps the new lesson, an overnight one begun the day
// before included; excluded starts do not count.
std::optional<QDateTime> firstOverlap(const NewLessonEntity &series, const NewLessonEntity &lesson)
{
    // Each occurrence lasts as long as the series' own first lesson, so a start alone is enough to
    // work out its end.
    const qint64 length = series.startTime.msecsTo(series.endTime);
    // The window opens one lesson length before the new lesson. For a series at 23:00-01:00 and a
    // new lesson at 00:30-01:30 it runs from 22:30 to 01:30 and so takes in the 23:00 start; a
    // window opening at 00:30 would miss it.
    const QList<QDateTime> starts = RecurrenceExpander::occurrences(
        series.recurrenceRule.value_or(QString()), series.startTime,
        lesson.startTime.addMSecs(-length), lesson.endTime,
        series.exceptionDates.value_or(QList<QDateTime>{}));
    // The window can also take in starts that only touch the new lesson, such as one equal to its
    // end, so each start is tested again with its real length.
    for (const QDateTime &start : starts)
        if (overlaps(start, start.addMSecs(length), lesson))
            return start;
    return std::nullopt;
}
} // namespace

void NewLessonDateSource::addLesson(const LessonRef &lesson)
{
    if (!lesson)
        return;
    // Only a series gets the exclusion list and the entry in the id lookup. A series that has no
    // id yet is kept in the list alone.
    if (lesson->isPatternLesson()) {
        if (!lesson->exceptionDates)
            lesson->exceptionDates.emplace();
        // The map shares the record with the list, so a later change to the series shows through
        // both.
        if (lesson->id)
            m_recurrenceLessonMap.insert(*lesson->id, lesson);
    }
    addLessons({lesson});
}

void NewLessonDateSource::addLessons(const QList<LessonRef> &lessons)
{
    // Appends the records as they are: the exclusion list and the id lookup of a series are set up
    // in addLesson before it calls here. No entry may be null, since building the appointments
    // dereferences each one.
    m_lessons.append(lessons);
    notifyLessons(Change::Add, lessons);
}

void NewLessonDateSource::updateLesson(const QString &lessonId, const LessonPatch &patch)
{
    for (const LessonRef &lesson : std::as_const(m_lessons)) {
        // A record without an id never equals a text, so an unsaved occurrence can't be hit here;
        // it has to be patched through the overload taking the record.
        if (lesson->id == lessonId) {
            updateLesson(lesson, patch);
            return;
        }
    }
}

// Writes into the shared record, so every holder sees the new values at once. All fields are set
// before the single "reset", which is sent even when the patch is empty.
void NewLessonDateSource::updateLesson(const LessonRef &lesson, const LessonPatch &patch)
{
    if (!lesson)
        return;
    if (patch.color)
        lesson->color = *patch.color;
    if (patch.endTime)
        lesson->endTime = *patch.endTime;
    if (patch.recurrenceRule)
        lesson->recurrenceRule = patch.recurrenceRule;
    if (patch.startTime)
        lesson->startTime = *patch.startTime;
    if (patch.states)
        lesson->states = *patch.states;
    if (patch.tags)
        lesson->tags = patch.tags;
    if (patch.title)
        lesson->title = patch.title;
    if (patch.tempLessonId) {
        // A series found by its old id is found by the new one from now on.
        if (lesson->id && m_recurrenceLessonMap.value(*lesson->id) == lesson) {
            // Must run before the id below is overwritten, because the old id is the key to
            // remove. The check above compares addresses, so a record that merely carries the same
            // id as a registered series leaves the map alone.
            m_recurrenceLessonMap.remove(*lesson->id);
            m_recurrenceLessonMap.insert(*patch.tempLessonId, lesson);
        }
        lesson->id = patch.tempLessonId;
    }
    notifyLessons(Change::Reset, {lesson});
}

void NewLessonDateSource::exceptRecurrenceDatetime(const std::optional<QString> &lessonId,
                                                   const QDateTime &start)
{
    // Two empty optionals compare equal, so without this check a missing id would match the first
    // record that has no id and exclude a date from it.
    if (!lessonId)
        return;
    for (const LessonRef &lesson : std::as_const(m_lessons)) {
        if (lesson->id == lessonId) {
            if (!lesson->exceptionDates)
                lesson->exceptionDates.emplace();
            // The start must be the one the rule gives, not the time the lesson was moved to.
            // restoreOccurrence later takes out an equal value.
            lesson->exceptionDates->append(start);
            notifyLessons(Change::Reset, {lesson});
            return;
        }
    }
}

void NewLessonDateSource::restoreOccurrence(const LessonRef &moved, const QString &seriesId,
                                            const QDateTime &start)
{
    QList<LessonRef> changed;
    // removeOne compares the pointers here, so only this very record goes, not another with the
    // same id and times.
    if (moved && m_lessons.removeOne(moved))
        changed.append(moved);
    for (const LessonRef &lesson : std::as_const(m_lessons)) {
        if (lesson->id == seriesId && lesson->exceptionDates) {
            lesson->exceptionDates->removeOne(start);
            changed.append(lesson);
            break;
        }
    }
    // Sent once, after both steps, so listeners don't see the moved lesson gone while its series
    // still lacks the occurrence. The list may name the removed record, and it is empty when
    // nothing matched.
    notifyLessons(Change::Reset, changed);
}

qsizetype NewLessonDateSource::indexOf(const NewLessonEntity &lesson) const
{
    // Compares the lessons' values, not their addresses, so a copy finds the cached record too.
    // The first match wins, and -1 means none.
    for (qsizetype i = 0; i < m_lessons.size(); ++i)
        if (*m_lessons.at(i) == lesson)
            return i;
    return -1;
}

void NewLessonDateSource::deleteLesson(const NewLessonEntity &lesson)
{
    const qsizetype index = indexOf(lesson);
    // When the lesson isn't cached, a copy of the argument stands in, so that "remove" still has a
    // record to announce.
    const LessonRef removed =
        index >= 0 ? m_lessons.takeAt(index) : std::make_shared<NewLessonEntity>(lesson);
    notifyLessons(Change::Remove, {removed});
}

LessonRef NewLessonDateSource::getRecurrenceLessonById(const QString &lessonId) const
{
    // value() gives a null reference for an unknown id and adds no entry to the map.
    return m_recurrenceLessonMap.value(lessonId);
}

QList<LessonRef> NewLessonDateSource::timeAvailable(const NewLessonEntity &newLesson) const
{
    QList<LessonRef> conflicts;
    if (newLesson.isPatternLesson())
        return conflicts;
    for (const LessonRef &cached : m_lessons) {
        if (!cached->isPatternLesson()) {
            // A single lesson is returned as the cached object itself, so changing it changes the
            // timetable's record.
            if (overlaps(newLesson.startTime, newLesson.endTime, *cached))
                conflicts.append(cached);
            continue;
        }
        if (const std::optional<QDateTime> start = firstOverlap(*cached, newLesson)) {
            // The end comes from the series' length: for a series at 09:00-10:30 whose overlapping
            // occurrence starts on Wednesday at 09:00, it is Wednesday 10:30.
            const QDateTime end = start->addMSecs(cached->startTime.msecsTo(cached->endTime));
            // This is a new object outside the cache, so changing it leaves the series as it is.
            // The call takes the end before the start.
            conflicts.append(std::make_shared<NewLessonEntity>(
                cached->createChangedOccurrenceLesson(end, *start)));
        }
    }
    return conflicts;
}

// --- calendar adapter ---

QDateTime NewLessonDateSource::getStartTime(int index) const
{
    // As in the getters below, index must lie within the list, because at() does no recovery for a
    // bad position. Positions shift when a lesson is removed.
    return m_lessons.at(index)->startTime;
}

QDateTime NewLessonDateSource::getEndTime(int index) const
{
    return m_lessons.at(index)->endTime;
}

QString NewLessonDateSource::getSubject(int index) const
{
    return m_lessons.at(index)->title.value_or(QString());
}

QColor NewLessonDateSource::getColor(int index) const
{
    return m_lessons.at(index)->color;
}

QString NewLessonDateSource::getId(int index) const
{
    return m_lessons.at(index)->id.value_or(QString());
}

QString NewLessonDateSource::getRecurrenceRule(int index) const
{
    return m_lessons.at(index)->recurrenceRule.value_or(QString());
}

QString NewLessonDateSource::getRecurrenceId(int index) const
{
    return m_lessons.at(index)->recurrenceId.value_or(QString());
}

QList<QDateTime> NewLessonDateSource::getRecurrenceExceptionDates(int index) const
{
    return m_lessons.at(index)->exceptionDates.value_or(QList<QDateTime>{});
}

Appointment NewLessonDateSource::appointmentOf(const LessonRef &lesson)
{
    // Missing optional texts become empty strings and missing exclusions an empty list, so the
    // calendar doesn't deal with optionals.
    Appointment appointment;
    appointment.id = lesson->id.value_or(QString());
    appointment.start = lesson->startTime;
    appointment.end = lesson->endTime;
    appointment.subject = lesson->title.value_or(QString());
    appointment.color = lesson->color;
    appointment.recurrenceRule = lesson->recurrenceRule.value_or(QString());
    appointment.recurrenceId = lesson->recurrenceId.value_or(QString());
    appointment.exceptionDates = lesson->exceptionDates.value_or(QList<QDateTime>{});
    appointment.states = lesson->states;
    appointment.lessonHour = lesson->lessonHour;
    appointment.tags = lesson->tags.value_or(QString());
    appointment.memberIds = lesson->memberIds;
    // The payload holds the shared record and not a copy. lessonOf, recordKey and holds rely on
    // this to get from an appointment back to its cached lesson.
    appointment.payload = QVariant::fromValue(lesson);
    return appointment;
}

QList<Appointment> NewLessonDateSource::appointmentsOf(const QList<LessonRef> &lessons) const
{
    QList<Appointment> list;
    list.reserve(lessons.size());
    for (const LessonRef &lesson : lessons)
        list.append(appointmentOf(lesson));
    return list;
}

QList<Appointment> NewLessonDateSource::appointments() const
{
    return appointmentsOf(m_lessons);
}

QList<Appointment> NewLessonDateSource::appointmentsAround(const QDateTime &from, const QDateTime &to) const
{
    // A year of cached lessons made into appointments cost a statistics list tens of
    // milliseconds. A single lesson a day or more away cannot show; a series and its changed
    // occurrences are left to the expansion, which alone knows where they fall.
    const QDateTime earliest = from.addDays(-1);
    // With from at 10 May 00:00, earliest is 9 May 00:00: a single lesson ending on 8 May at 11:00
    // is left out, while one ending exactly at 9 May 00:00 stays, as both bounds are inclusive.
    const QDateTime latest = to.addDays(1);
    auto mayShow = [&](const LessonRef &lesson) {
        const bool series = !lesson->recurrenceRule.value_or(QString()).isEmpty()
                            || !lesson->recurrenceId.value_or(QString()).isEmpty();
        return series || (lesson->startTime <= latest && lesson->endTime >= earliest);
    };
    // Counted first: a list grown as it is filled touches twice the fresh memory, and the
    // page faults of a period's thousands cost more than the lessons' own copies.
    QList<Appointment> list;
    list.reserve(std::count_if(m_lessons.cbegin(), m_lessons.cend(), mayShow));
    for (const LessonRef &lesson : m_lessons)
        if (mayShow(lesson))
            list.append(appointmentOf(lesson));
    return list;
}

void NewLessonDateSource::notifyLessons(Change change, const QList<LessonRef> &lessons)
{
    notify(change, appointmentsOf(lessons));
}

NewLessonEntity NewLessonDateSource::convertAppointmentToObject(const Appointment &appointment)
{
    // The record is built through fromJson, so times and exclusions are written as milliseconds
    // since the epoch.
    QJsonArray exceptionDates;
    for (const QDateTime &date : appointment.exceptionDates)
        exceptionDates.append(date.toMSecsSinceEpoch());
    // The colour is widened to qint64 because an opaque one exceeds a signed 32-bit number: opaque
    // black is 4278190080. Unlike the id and the recurrence texts, an empty title stays an empty
    // string.
    const QJsonObject map{
        {QStringLiteral("startTime"), appointment.start.toMSecsSinceEpoch()},
        {QStringLiteral("endTime"), appointment.end.toMSecsSinceEpoch()},
        {QStringLiteral("title"), appointment.subject},
        {QStringLiteral("color"), qint64(appointment.color.rgba())},
        {QStringLiteral("id"), textOrNull(appointment.id)},
        {QStringLiteral("recurrenceRule"), textOrNull(appointment.recurrenceRule)},
        {QStringLiteral("recurrenceId"), textOrNull(appointment.recurrenceId)},
        {QStringLiteral("exceptionDates"), exceptionDates},
        {QStringLiteral("states"), appointment.states},
        {QStringLiteral("lessonHour"), appointment.lessonHour},
        {QStringLiteral("memberIds"), textOrNull(appointment.memberIds)},
    };
    return NewLessonEntity::fromJson(map);
}

// --- the edits of a drop ---

void NewLessonDateSource::removeRecord(const Appointment &record)
{
    // lessonOf returns its own reference, which keeps the lesson alive while deleteLesson takes
    // the list's entry away. An appointment without a lesson is ignored.
    if (const LessonRef lesson = lessonOf(record))
        deleteLesson(*lesson);
}

void NewLessonDateSource::addRecord(const Appointment &record)
{
    // An appointment whose payload came from clonePayload brings its finished record, which is
    // cached as it is. Only one without a lesson is converted, with the fields that conversion can
    // carry.
    LessonRef lesson = lessonOf(record);
    if (!lesson)
        lesson = std::make_shared<NewLessonEntity>(convertAppointmentToObject(record));
    addLesson(lesson);
}

void NewLessonDateSource::excludeOccurrence(const Appointment &occurrence, const QDateTime &start)
{
    // An empty id becomes an empty optional, for which exceptRecurrenceDatetime does nothing.
    exceptRecurrenceDatetime(nonEmpty(occurrence.id), start);
}

QVariant NewLessonDateSource::clonePayload(const Appointment &original, const Appointment &copy) const
{
    // The moved lesson keeps its tags, note, schedule and reminder.
    const LessonRef source = lessonOf(original);
    // A separate object is needed: the edits below would otherwise also move the original, which
    // the cache and other holders share.
    auto clone = std::make_shared<NewLessonEntity>(
        source ? *source : convertAppointmentToObject(original));
    clone->id = nonEmpty(copy.id);
    clone->recurrenceId = nonEmpty(copy.recurrenceId);
    clone->recurrenceRule = nonEmpty(copy.recurrenceRule);
    clone->startTime = copy.start;
    clone->endTime = copy.end;
    // Asked after the recurrence fields are replaced, so the answer is about the copy and not its
    // source. A copy that is no longer a series drops the exclusions it took over.
    clone->exceptionDates = clone->isPatternLesson()
                                ? std::optional<QList<QDateTime>>(copy.exceptionDates)
                                : std::nullopt;
    return QVariant::fromValue(clone);
}

quintptr NewLessonDateSource::recordKey(const Appointment &record) const
{
    // The key identifies the object, so two lessons with equal values get different keys. It is 0
    // for an appointment without a lesson.
    return reinterpret_cast<quintptr>(lessonOf(record).get());
}

QList<bool> NewLessonDateSource::holds(const QList<Appointment> &records) const
{
    // Maps each record's address to its position in the request, so one pass over the cache
    // answers for all records, without a search of the whole cache for each.
    QHash<quintptr, qsizetype> wanted;
    for (qsizetype i = 0; i < records.size(); ++i)
        wanted.insert(recordKey(records.at(i)), i);
    // The answers keep the size and order of the request; a record not met in the cache stays
    // false.
    QList<bool> found(records.size(), false);
    for (const LessonRef &lesson : m_lessons)
        if (const auto it = wanted.constFind(reinterpret_cast<quintptr>(lesson.get())); it != wanted.cend())
            found[*it] = true;
    return found;
}
