// The test service's lesson changes: materialising an occurrence, splitting a series, setting
// tags, and deleting.
#include "fake_lesson_api.h"

#include "body_kinds.h"
#include "fake_member_api.h"

#include "core/util/recurrence_expander.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace {
// Tells a series from its changed occurrences: a record needs a rule and must have no
// recurrenceId. toString gives an empty string for a missing or null field, so a single lesson
// without a rule counts as no series. Delete, tag and split requests choose their path by this.
bool isSeriesRecord(const QJsonObject &lesson)
{
    return !lesson.value(u"recurrenceRule").toString().isEmpty()
        && lesson.value(u"recurrenceId").toString().isEmpty();
}

// In milliseconds; a missing time counts as 0. A lesson from 10:00 to 11:30 gives 5400000.
qint64 durationOf(const QJsonObject &lesson)
{
    return lesson.value(u"endTime").toInteger() - lesson.value(u"startTime").toInteger();
}

// The series' rule for a new series from `from` on: a counted one keeps only the occurrences
// that were still to come.
QString ruleGoingOnFrom(const QJsonObject &series, qint64 from)
{
    QString rule = series.value(u"recurrenceRule").toString();
    static const QRegularExpression countPart(QStringLiteral("COUNT=(\\d+)"));
    const QRegularExpressionMatch match = countPart.match(rule);
    // A rule without COUNT needs no adjusting: it goes on unchanged from any start.
    if (!match.hasMatch())
        return rule;
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(series.value(u"startTime").toInteger());
    // Only the rule is expanded here, so starts excluded from the series still use up the count.
    const qsizetype held =
        RecurrenceExpander::occurrences(rule, start, start, QDateTime::fromMSecsSinceEpoch(from)).size();
    // Only the digits are replaced, the rest of the rule stays. With COUNT=10 and 4 occurrences
    // held the new rule has COUNT=6; when none are left the count stays at 1, so the rule never
    // says 0 or less.
    rule.replace(match.capturedStart(1), match.capturedLength(1),
                 QString::number(std::max(1, match.captured(1).toInt() - int(held))));
    return rule;
}

// Accepts a plan id stored as text or as a number. Text that is no number gives 0.
qint64 lessonApiChangesPlanIdOf(const QJsonValue &id)
{
    return id.isString() ? id.toString().toLongLong() : id.toInteger();
}
} // namespace

// Registers the deletes as well, so one call makes all the paths answered in this group available.
void FakeLessonApi::installChanges()
{
    const QString post = QStringLiteral("POST");
    install(QStringLiteral("lessonV3/update"), post, [this](const Request &r) { return updateV3(r); });
    install(QStringLiteral("lessonV3/updateLoopLessonTodayAfter"), post,
            [this](const Request &r) { return splitSeries(r); });
    installDeletes();
}

void FakeLessonApi::copyStudents(const QString &fromId, const QString &toId, double reduceHour)
{
    // value() gives a copy of the list, so adding states to m_states inside the loop does not
    // disturb the walk.
    for (QJsonObject state : m_states.value(fromId)) {
        // The id belongs to the source state and the reason to its attendance; neither may follow
        // the student into the new lesson. Other fields, such as the billing ones, are kept.
        state.remove(QStringLiteral("id"));
        state.remove(QStringLiteral("reason"));
        state.insert(QStringLiteral("state"), false);
        // Every copy gets the same hours from the caller, whatever the student's state in the
        // source lesson deducted.
        state.insert(QStringLiteral("reduceHour"), reduceHour);
        addMemberState(toId, state);
    }
}

// m_occurrencesOf may still hold ids of lessons deleted or handed to another series, so each id is
// looked up and its recurrenceId compared. Ids are returned rather than pointers, which lets
// callers remove lessons while going through the result. The order is that of a hash set, so
// nothing may depend on it.
QStringList FakeLessonApi::occurrencesOf(const QString &seriesId)
{
    QStringList found;
    for (const QString &id : m_occurrencesOf.value(seriesId))
        if (const QJsonObject *lesson = findLesson(id); lesson && lesson->value(u"recurrenceId").toString() == seriesId)
            found << id;
    return found;
}

void FakeLessonApi::handOver(const QString &seriesId, const QString &newSeriesId, qint64 from)
{
    for (const QString &id : occurrencesOf(seriesId)) {
        QString scheduleId;
        // Not checked for null, because occurrencesOf has just found this id and nothing is
        // removed in this loop.
        QJsonObject *lesson = findLesson(id, &scheduleId);
        // The occurrence's own start decides, not the slot it was changed from. One starting
        // exactly at the split moves to the new series.
        if (lesson->value(u"startTime").toInteger() < from)
            continue;
        lesson->insert(QStringLiteral("recurrenceId"), newSeriesId);
        // The id is left in the old series' set; occurrencesOf drops it there because its
        // recurrenceId no longer matches.
        m_occurrencesOf[newSeriesId].insert(id);
        touch(QStringLiteral("lessons"), scheduleId + u'/' + id);
    }
    QList<qint64> &excluded = m_exclusions[seriesId];
    for (const qint64 start : std::as_const(excluded))
        if (start >= from)
            m_exclusions[newSeriesId].append(start);
    excluded.removeIf([from](qint64 start) { return start >= from; });
}

// Copies the series record into a lesson of its own, so fields not replaced below, such as title
// and colour, come from the series. The series refers to a record in the schedule's list, which
// addLesson extends, so everything needed from it is read before that call.
TestService::Reply FakeLessonApi::materialise(QJsonObject &series, const QString &scheduleId, qint64 start,
                                              const QJsonValue &tags)
{
    const QString seriesId = series.value(u"id").toString();
    QJsonObject occurrence = series;
    // With the rule gone and recurrenceId set, isSeriesRecord says no for the copy, so it can be
    // deleted as a lesson but not split again.
    occurrence.remove(QStringLiteral("recurrenceRule"));
    occurrence.remove(QStringLiteral("recurrenceEndData"));
    occurrence.insert(QStringLiteral("id"), nextLessonId());
    occurrence.insert(QStringLiteral("recurrenceId"), seriesId);
    occurrence.insert(QStringLiteral("type"), 2);
    occurrence.insert(QStringLiteral("states"), 0);
    occurrence.insert(QStringLiteral("startTime"), start);
    occurrence.insert(QStringLiteral("endTime"), start + durationOf(series));
    // Without tags in the request the occurrence keeps the series' tags; an empty text is still a
    // text and replaces them.
    if (tags.isString())
        occurrence.insert(QStringLiteral("tags"), tags);
    // The series must skip this start from now on, otherwise the timetable would show both the
    // series' occurrence and the new lesson.
    m_exclusions[seriesId].append(start);
    const QString id = occurrence.value(u"id").toString();
    // The hours come from the series' lessonHour, or 1 when it has none.
    copyStudents(seriesId, id, series.value(u"lessonHour").toDouble(1.0));
    addLesson(scheduleId, occurrence);
    return TestService::envelope(QJsonObject{{QStringLiteral("result"), true},
                                             {QStringLiteral("lessonEntity"), occurrence},
                                             {QStringLiteral("lessonStateEntities"), statesWithFigures(id)}});
}

TestService::Reply FakeLessonApi::updateV3(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    // What it changes: the lesson or series, the occurrence or series it makes with its
    // students' states, the occurrences handed over, and the series' exclusions.
    if (m_changes)
        m_changes->track();
    if (auto wrong = BodyKinds::refused(body, {{u"scope", BodyKinds::integer}, {u"tags", BodyKinds::text},
                                               {u"selectedTime", BodyKinds::integer},
                                               {u"originLessonRecurrenceEndDate", BodyKinds::integer}}))
        return *wrong;
    QString scheduleId;
    QJsonObject *lesson = findLesson(body.value(u"id").toString(), &scheduleId);
    if (!lesson)
        return TestService::failure(404, QStringLiteral("课程不存在"));
    // A missing scope becomes -1 and is refused below; a default of 0 would materialise an
    // occurrence nobody asked for.
    const int scope = body.value(u"scope").toInt(-1);
    const QJsonValue selected = body.value(u"selectedTime");
    // Tagging works on any kind of lesson, so it comes before the check for a series. Without tags
    // nothing changes and the answer is still true.
    if (scope == 2) {
        if (body.value(u"tags").isString())
            lesson->insert(QStringLiteral("tags"), body.value(u"tags"));
        touch(QStringLiteral("lessons"), scheduleId + u'/' + lesson->value(u"id").toString());
        return TestService::envelope(QJsonObject{{QStringLiteral("result"), true}});
    }
    if ((scope != 0 && scope != 1) || !isSeriesRecord(*lesson) || !selected.isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    if (scope == 0)
        return materialise(*lesson, scheduleId, selected.toInteger(), body.value(u"tags"));

    const QString originRule = body.value(u"originLessonRecurrenceRule").toString();
    const QJsonValue originEnd = body.value(u"originLessonRecurrenceEndDate");
    // The old series must get a definite end here, so a missing or null end is refused.
    if (originRule.isEmpty() || !originEnd.isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    // Checked before the first write, so a refused request leaves both the series and its students
    // as they were.
    if (endsBeforeStart(lesson->value(u"startTime"), originEnd))
        return seriesEndRefused();
    // Copied before the old series gets its shortened rule and end. The new series therefore
    // carries on the original rule, with a COUNT reduced by what was already held, and the
    // original end.
    QJsonObject newSeries = *lesson;
    newSeries.insert(QStringLiteral("recurrenceRule"), ruleGoingOnFrom(*lesson, selected.toInteger()));
    const QString seriesId = lesson->value(u"id").toString();
    touch(QStringLiteral("lessons"), scheduleId + u'/' + seriesId);
    lesson->insert(QStringLiteral("recurrenceRule"), originRule);
    lesson->insert(QStringLiteral("recurrenceEndData"), originEnd.toInteger());
    const qint64 start = selected.toInteger();
    newSeries.insert(QStringLiteral("id"), nextLessonId());
    newSeries.insert(QStringLiteral("startTime"), start);
    newSeries.insert(QStringLiteral("endTime"), start + durationOf(newSeries));
    newSeries.insert(QStringLiteral("states"), 0);
    const QString newId = newSeries.value(u"id").toString();
    // Works by ids alone, so the new series need not be stored yet. The lesson pointer is not used
    // after addLesson, which may move the records of the schedule.
    handOver(seriesId, newId, start);
    copyStudents(seriesId, newId, newSeries.value(u"lessonHour").toDouble(1.0));
    addLesson(scheduleId, newSeries);
    return TestService::envelope(QJsonObject{{QStringLiteral("result"), true},
                                             {QStringLiteral("lessonEntity"), newSeries},
                                             {QStringLiteral("lessonStateEntities"), statesWithFigures(newId)}});
}

TestService::Reply FakeLessonApi::splitSeries(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    using Kind = BodyKinds::Kind;
    // The new part is stored as sent: without its times it is a series the timetable never shows.
    if (auto wrong = BodyKinds::refused(body, {{u"lesson", Kind::object | Kind::notNull | Kind::needed},
                                               {u"recurrenceEndDate", Kind::integer}}))
        return *wrong;
    // The outer check looks only at the kind of "lesson" itself; its fields need this second one.
    if (auto wrong = BodyKinds::refused(body.value(u"lesson").toObject(),
                                        {{u"startTime", Kind::integer | Kind::notNull | Kind::needed},
                                         {u"endTime", Kind::integer | Kind::notNull | Kind::needed},
                                         {u"recurrenceEndDate", Kind::integer}, {u"color", Kind::integer},
                                         {u"type", Kind::integer}, {u"states", Kind::integer}}))
        return *wrong;
    // What it changes: the series, the new one with its students' states, the occurrences
    // handed over, and the series' exclusions.
    if (m_changes)
        m_changes->track();
    const QString seriesId = body.value(u"updateLessonLessonId").toString();
    QString scheduleId;
    QJsonObject *series = findLesson(seriesId, &scheduleId);
    // A single lesson or changed occurrence is answered like an unknown id, with 404.
    if (!series || !isSeriesRecord(*series))
        return TestService::failure(404, QStringLiteral("课程不存在"));
    const QString rule = body.value(u"updateLessonRule").toString();
    const QJsonValue end = body.value(u"recurrenceEndDate");
    QJsonObject newSeries = body.value(u"lesson").toObject();
    if (rule.isEmpty() || !end.isDouble() || newSeries.value(u"recurrenceRule").toString().isEmpty())
        return TestService::failure(400, QStringLiteral("参数错误"));
    // Both parts are checked before either is written, so a bad end in the new part cannot leave
    // the old series already cut short.
    if (endsBeforeStart(series->value(u"startTime"), end)
        || endsBeforeStart(newSeries.value(u"startTime"), newSeries.value(u"recurrenceEndDate")))
        return seriesEndRefused();
    touch(QStringLiteral("lessons"), scheduleId + u'/' + seriesId);
    series->insert(QStringLiteral("recurrenceRule"), rule);
    series->insert(QStringLiteral("recurrenceEndData"), end.toInteger());
    // Read now, because addLesson below may move the record that series points to.
    const double lessonHour = series->value(u"lessonHour").toDouble(1.0);

    // Stored as the range paths answer: the series end under its reply name.
    newSeries.insert(QStringLiteral("recurrenceEndData"), newSeries.take(u"recurrenceEndDate"));
    // The old series' values replace whatever the request sent for these two fields. A field the
    // old series lacks is taken out of the new one too, as inserting an undefined value removes
    // the key.
    newSeries.insert(QStringLiteral("memberIds"), series->value(u"memberIds"));
    newSeries.insert(QStringLiteral("userId"), series->value(u"userId"));
    // A leftover recurrenceId would make isSeriesRecord take the new series for a changed
    // occurrence, and later splits or deletes would refuse it.
    newSeries.remove(QStringLiteral("recurrenceId"));
    // Stored before the hand-over, unlike in updateV3, because the id needed there comes from this
    // call.
    const QString newId = addLesson(scheduleId, newSeries);
    handOver(seriesId, newId, newSeries.value(u"startTime").toInteger());
    // The hours sent with the new lesson win, then the old series' hours, then 1. With none sent
    // and 1.5 on the old series, each student gets 1.5.
    copyStudents(seriesId, newId, newSeries.value(u"lessonHour").toDouble(lessonHour));
    return TestService::envelope(QJsonObject{{QStringLiteral("newLessonId"), newId}});
}

// The two paths share their last word but not their targets: the first refuses a series, the
// second accepts nothing else.
void FakeLessonApi::installDeletes()
{
    const QString post = QStringLiteral("POST");
    install(QStringLiteral("lessonV3/deleteLesson"), post, [this](const Request &r) { return deleteLessonReply(r); });
    install(QStringLiteral("lesson/deleteLesson"), post, [this](const Request &r) { return deleteSeriesReply(r); });
}

// Does nothing for a lesson not finished or when no students' fake is attached. It reads the
// states from m_states, so it has to run before they are removed.
void FakeLessonApi::giveBack(const QJsonObject &lesson)
{
    if (lesson.value(u"states").toInt() != 1 || !m_members)
        return;
    // The plan's use is undone by day, taken from the lesson's start in local time.
    const QDate lessonDay = QDateTime::fromMSecsSinceEpoch(lesson.value(u"startTime").toInteger()).date();
    for (const QJsonObject &state : m_states.value(lesson.value(u"id").toString())) {
        // toBool is true only for a JSON true; a number 1 stored here would count as not signed
        // in.
        if (!state.value(u"state").toBool())
            continue;
        // Only billing type 1 goes to the plan; any other value, or none, gets hours back.
        if (state.value(u"billingType").toInt() == 1)
            m_members->undoUse(lessonApiChangesPlanIdOf(state.value(u"subscriptionId")), lessonDay);
        else
            m_members->refund(state.value(u"memberId").toString(), state.value(u"reduceHour").toDouble());
    }
}

// An unknown id is ignored. The id may stay behind in the indexes by series and by student, whose
// readers check each entry. Deleting a changed occurrence leaves its series' exclusion in place,
// so the series does not show that slot again.
void FakeLessonApi::removeLesson(const QString &id)
{
    QString scheduleId;
    if (!findLesson(id, &scheduleId))
        return;
    // Found just now: where it was seen is where it is.
    const qsizetype at = m_lessonAt.value(id).second;
    QList<QJsonObject> &lessons = m_lessons[scheduleId];
    // Comes first, while the record is still in the list and its states are still stored.
    giveBack(lessons.at(at));
    lessons.removeAt(at);
    touch(QStringLiteral("lessons"), scheduleId + u'/' + id);
    touch(QStringLiteral("memberStates"), id);
    m_states.remove(id);
    m_exclusions.remove(id);
    // The lessons after it moved up one: kept findable without a walk.
    m_lessonAt.insert(id, {scheduleId, -1});
    // Only a hint that was right before the removal is lowered; others are left to the check at
    // their next use. Taking out index 2 of five lessons turns the hints 3 and 4 into 2 and 3.
    for (qsizetype index = at; index < lessons.size(); ++index) {
        const auto hint = m_lessonAt.find(lessons.at(index).value(u"id").toString());
        if (hint != m_lessonAt.end() && hint->first == scheduleId && hint->second == index + 1)
            hint->second = index;
    }
}

TestService::Reply FakeLessonApi::deleteLessonReply(const Request &request)
{
    const QString id = request.json().toObject().value(u"lessonId").toString();
    // What it changes: the lesson, its states, and the hours or plan uses it gives back.
    if (m_changes)
        m_changes->track();
    const QJsonObject *lesson = findLesson(id);
    if (!lesson)
        return TestService::failure(404, QStringLiteral("课程不存在"));
    // Deleting a series also concerns its changed occurrences, which this path does not handle, so
    // it is refused.
    if (isSeriesRecord(*lesson))
        return TestService::failure(400, QStringLiteral("参数错误"));
    removeLesson(id);
    return TestService::envelope(true);
}

TestService::Reply FakeLessonApi::deleteSeriesReply(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    if (auto wrong = BodyKinds::refused(body, {{u"scope", BodyKinds::integer}, {u"recurrenceEndData", BodyKinds::integer}}))
        return *wrong;
    // What it changes: the series; deleted whole, also its changed occurrences, their students'
    // states and the hours or plan uses the finished ones give back.
    if (m_changes)
        m_changes->track();
    const QString id = body.value(u"lessonId").toString();
    QString scheduleId;
    QJsonObject *series = findLesson(id, &scheduleId);
    if (!series || !isSeriesRecord(*series))
        return TestService::failure(404, QStringLiteral("课程不存在"));
    const int scope = body.value(u"scope").toInt(-1);
    // Only the rule and end are rewritten. Changed occurrences keep their recurrenceId, so
    // deleting the series whole later still takes them along.
    if (scope == 1) {
        const QString rule = body.value(u"lessonRule").toString();
        const QJsonValue end = body.value(u"recurrenceEndData");
        if (rule.isEmpty() || !end.isDouble())
            return TestService::failure(400, QStringLiteral("参数错误"));
        touch(QStringLiteral("lessons"), scheduleId + u'/' + id);
        series->insert(QStringLiteral("recurrenceRule"), rule);
        series->insert(QStringLiteral("recurrenceEndData"), end.toInteger());
        return TestService::envelope(true);
    }
    if (scope != 2)
        return TestService::failure(400, QStringLiteral("参数错误"));
    // Collected before anything is removed. The removals shift the schedule's list, so the series
    // pointer must not be used after them; the series itself is removed by id.
    const QStringList occurrences = occurrencesOf(id);
    for (const QString &occurrence : occurrences)
        removeLesson(occurrence);
    removeLesson(id);
    return TestService::envelope(true);
}
