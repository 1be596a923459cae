#pragma once

#include "record_changes.h"
#include "signed_in_fake.h"
#include "test_service.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class FakeDeviceApi;
class FakeMemberApi;

// The account's timetable on the test service: its schedules, the lessons of each schedule
// (single lessons, series with their excluded starts, changed occurrences), rest times and
// booking setting. Every path answers 10020/4203 first for a token the device side refuses.
//
// How the range paths choose (the client relies on it):
// - "lesson/firstLoadLessonData": every series of the schedule not ended before startTime,
//   whatever its start; single lessons and changed occurrences starting in [startTime,
//   endTime]; the excluded starts of the series returned.
// - "lesson/getNormalLessonListV4": single lessons and changed occurrences starting in the
//   range; with "isLoadRecurrenceLesson" 1 also the series that ended within
//   [recurrenceStartDateTime, recurrenceEndDateTime); the excluded starts in the range.
// A request without "scheduleId" reads the default schedule.
// "lessonV3/addLesson" stores the lesson in its schedule (the default one when none is sent)
// and answers {"id"}; each of its "memberIds" becomes an absent student of the lesson (or
// series) deducting its lessonHour, with name and colour as "/lessonState/add" gives them.
// - "lesson/updateLessonV2" {id, then any of startTime, endTime, title, color, recurrenceRule,
//   recurrenceEndDate} changes those fields and answers true; a null recurrenceEndDate clears
//   the series' end.
// - "lesson/exceptDatetimeCreateNewLesson" {recurrentLessonId, needExceptDatetime, newLesson}
//   excludes that start from the series and answers the changed occurrence it created at the
//   new lesson's times, with its title, colour, states and hours when sent, else the series'
//   (tags and note always the series'); it gets the series' students unless its states are 4.
// - "lessonV3/update" {id, scope, selectedTime, tags, ...}: scope 0 materialises the occurrence
//   at selectedTime (the series' students become its unsigned states, with the tags when sent);
//   scope 1 ends the series with "originLessonRecurrenceRule" and
//   "originLessonRecurrenceEndDate" and starts a new series at selectedTime with the old rule,
//   the students, and the changed occurrences and exclusions from there on; scope 2 sets the
//   tags of the lesson or series itself. Answers {result, lessonEntity, lessonStateEntities}.
// - "lessonV3/updateLoopLessonTodayAfter" {updateLessonRule, updateLessonLessonId,
//   recurrenceEndDate, lesson} ends the series so and stores "lesson" as a new series with the
//   series' students, changed occurrences and exclusions from its start on; answers
//   {newLessonId}. Either part ending on a day before its start is refused (400), nothing stored.
// - "lessonV3/deleteLesson" {lessonId} deletes a single lesson or changed occurrence with its
//   students; a finished one gives back the signed-in students' hours and plan uses.
// - "lesson/deleteLesson" {lessonRule, recurrenceEndData, lessonId, scope 1} ends the series
//   so (changed occurrences after the end stay, as lessons of their own); {lessonId, scope 2}
//   deletes the series with its students and its changed occurrences.
// "lessonV3/detail" (query "lessonId") gives a lesson of any schedule with its students'
// states; "lessonState/getLessonMemberStateV3" ({"lessonId"}) the states alone. An unknown
// lesson is refused with code 404. With students' hours attached (setMembers), the states
// carry each student's current total and process, and a student they do not serve none.
// "/lessonV3/finish" {lessonId, lessonMemberList?} marks the lesson finished and stores each
// listed state (state 1/0, reason, reduceHour, billingType, subscriptionId); a signed-in
// student billed by hours has the reduceHour deducted, one billed by subscription uses the
// plan once on the lesson's day. The hours come from the student's own figures: the listed
// "process" is not read. Without a list nothing is deducted. A finished lesson or a series
// is refused.
// The students of a lesson ("state" is read as true/false or 1/0):
// - "/lessonState/add" {lessonId, reduceHour, memberIdList} adds the students not yet in the
//   lesson as absent, with their name, colour and figures, and answers the new states.
// - "lessonState/deleteV2" {id, state, memberId, reduceHour} removes the state and answers
//   true (false for an unknown state); on a finished lesson a signed-in student gets the
//   hours back, or the plan its use, by the service's own record of the state.
// - "lessonState/updateV2" {id, reduceHour?, state?, reason?} changes the state; on a finished
//   lesson the hours (or the plan's use) follow the sign-in and the hours. It answers
//   {state: 1/0, process, reduceHour}.
class FakeLessonApi : private SignedInFake {
public:
    static constexpr int scheduleLimit = 20;
    static inline const QString defaultScheduleName = QStringLiteral("默认课程表");

    FakeLessonApi(TestService &service, const FakeDeviceApi &devices);

    // The account starts with its default schedule.
    QString defaultScheduleId() const { return m_defaultScheduleId; }
    QString addSchedule(const QString &name, QRgb color = 0xFF3B82F6);
    QList<QJsonObject> schedules() const { return m_schedules; }

    // An id for a new lesson, series or occurrence: a number, as the service's are (the
    // statistics read a lesson's id as one), written as text in the lesson records.
    QString nextLessonId() { return QString::number(m_nextId++); }
    // Adds a lesson (see the builders below) to a schedule and gives its id.
    QString addLesson(const QString &scheduleId, QJsonObject lesson);
    // Adds it with the students, absent and deducting its lessonHour, as "lessonV3/addLesson" does.
    QString addLessonFor(const QString &scheduleId, const QJsonObject &lesson, QStringList memberIds);
    // The stored lessons of a schedule, in the order they were added.
    QList<QJsonObject> lessonsIn(const QString &scheduleId) const { return m_lessons.value(scheduleId); }
    void exclude(const QString &seriesId, const QDateTime &start);
    // The stored lesson with this id, in any schedule.
    std::optional<QJsonObject> lesson(const QString &id) const;
    // Its schedule and index there.
    std::optional<std::pair<QString, qsizetype>> placeOf(const QString &id) const;
    QList<qint64> exclusions(const QString &seriesId) const { return m_exclusions.value(seriesId); }

    static QJsonObject single(const QDateTime &start, int minutes, const QString &title);
    // A series from its first occurrence; until, when given, is its last day.
    static QJsonObject series(const QDateTime &start, int minutes, const QString &rule,
                              const QString &title, std::optional<QDate> until = std::nullopt);
    static QJsonObject changedOccurrence(const QString &seriesId, const QDateTime &start,
                                         int minutes, const QString &title);

    // A student's state in a lesson, with the student's name, colour and hour figures as the
    // replies carry them.
    static QJsonObject memberState(const QString &memberId, const QString &name, QRgb color,
                                   bool signedIn = false, double reduceHour = 1.0);
    // Adds a state to a lesson's students and gives the state's id.
    QString addMemberState(const QString &lessonId, QJsonObject state);
    QList<QJsonObject> memberStates(const QString &lessonId) const { return m_states.value(lessonId); }

    // The students' hours and plans that finishing and deleting change; none: states keep
    // the figures they were added with. A student deleted there stays on his lessons, each of
    // his records marked "isDeleted" 1, as the service keeps them.
    void setMembers(FakeMemberApi *members);

    QList<QJsonObject> &restTimes() { return m_restTimes; }
    std::optional<QJsonObject> &bookingSetting() { return m_bookingSetting; }

    // The whole timetable as one JSON object, and back (fake_lesson_api_state.cpp): restore
    // replaces everything, ids to come included.
    // Without records, the lessons and the students' states are left out (each schedule's list
    // empty), for a store that reads them one by one (record).
    QJsonObject state(bool withRecords = true) const;
    void restore(const QJsonObject &state);
    // Where a request notes the records it changed: "lessons" ("scheduleId/lessonId") and
    // "memberStates" (by lesson id). Every change of the timetable's lessons and states tracks
    // its changes: the lessons, series and occurrences it adds, changes or takes out, their
    // students, and a deleted student's states.
    void setChanges(RecordChanges *changes) { m_changes = changes; }
    // A record of state() as it stands: none when it is not there.
    std::optional<RecordChanges::Record> record(const QString &key, const QString &id) const;

private:
    void touch(const QString &key, const QString &id)
    {
        if (m_changes)
            m_changes->touch(key, id);
    }
    // A change of the schedules, rest times or booking setting, which the part keeps beside
    // its records.
    void trackPart()
    {
        if (m_changes) {
            m_changes->track();
            m_changes->touchPart(QStringLiteral("lessons"));
        }
    }

    Reply firstLoad(const Request &request) const;
    Reply rangeLoad(const Request &request) const;
    Reply createSchedule(const Request &request);
    Reply updateSchedule(const Request &request);
    Reply deleteSchedule(const Request &request);
    Reply saveRestTimes(const Request &request);
    Reply saveBookingSetting(const Request &request);
    Reply addLessonReply(const Request &request);
    // A series whose last day is before its first is refused whole: nothing is stored.
    static bool endsBeforeStart(const QJsonValue &startMs, const QJsonValue &end);
    static Reply seriesEndRefused();
    Reply updateLesson(const Request &request);
    // Whether the series' rule and end give an occurrence starting in that minute (exceptions
    // left aside).
    static bool hasOccurrence(const QJsonObject &series, qint64 startMs);
    Reply moveOccurrence(const Request &request);
    // Materialising, splitting and tagging (fake_lesson_api_changes.cpp).
    void installChanges();
    Reply updateV3(const Request &request);
    Reply splitSeries(const Request &request);
    Reply materialise(QJsonObject &series, const QString &scheduleId, qint64 start, const QJsonValue &tags);
    // The new series gets the old one's students, and its changed occurrences and exclusions
    // from the new start on.
    void handOver(const QString &seriesId, const QString &newSeriesId, qint64 from);
    // The series' changed occurrences as they are now, by id.
    QStringList occurrencesOf(const QString &seriesId);
    void indexRecords();
    // The students of a lesson copied to another as unsigned states deducting reduceHour.
    void copyStudents(const QString &fromId, const QString &toId, double reduceHour);
    // Deleting (fake_lesson_api_changes.cpp).
    void installDeletes();
    Reply deleteLessonReply(const Request &request);
    Reply deleteSeriesReply(const Request &request);
    // A finished lesson gives back the hours and plan uses of its signed-in students.
    void giveBack(const QJsonObject &lesson);
    void removeLesson(const QString &id);
    QJsonObject *findLesson(const QString &id, QString *scheduleId = nullptr);
    Reply lessonDetail(const Request &request) const;
    Reply memberStateList(const Request &request) const;
    Reply finishLesson(const Request &request);
    // The students' states (fake_lesson_states.cpp).
    Reply addStates(const Request &request);
    Reply deleteState(const Request &request);
    Reply updateState(const Request &request);
    QJsonObject *findState(const QString &stateId, QString *lessonId);
    // A student newly in a lesson: absent, deducting reduceHour, named as the student list has it.
    QJsonObject newState(const QString &memberId, double reduceHour) const;
    void settleAttendance(const QJsonObject &lesson, const QJsonObject &state, int sign);
    void markDeleted(const QString &memberId);
    QJsonArray statesWithFigures(const QString &lessonId) const;

    QList<QJsonObject> lessonsOf(const QJsonObject &body) const;
    QJsonArray exclusionsOf(const QList<QJsonObject> &series, qint64 from, qint64 to) const;
    QString nextId(const QString &prefix);

    int m_nextId = 1;
    QString m_defaultScheduleId;
    QList<QJsonObject> m_schedules;
    QHash<QString, QList<QJsonObject>> m_lessons;
    QHash<QString, QList<qint64>> m_exclusions;
    // By lesson id.
    QHash<QString, QList<QJsonObject>> m_states;
    QList<QJsonObject> m_restTimes;
    std::optional<QJsonObject> m_bookingSetting;
    FakeMemberApi *m_members = nullptr;
    RecordChanges *m_changes = nullptr;
    // Where each lesson was last found (schedule, index): checked at each use, so that finding
    // one in a big timetable walks it only after lessons moved.
    // A lesson taken out is noted at index -1 of its schedule, so that its record is known gone
    // without a walk; forgotten at a restore.
    mutable QHash<QString, std::pair<QString, qsizetype>> m_lessonAt;
    // The lesson of each student's state, as last found; checked at each use.
    QHash<QString, QString> m_stateAt;
    // The changed occurrences of each series, and the lessons each student has a state in: all
    // of them and maybe some gone since (checked at each use), so that neither walks the
    // timetable. Made anew at a restore.
    QHash<QString, QSet<QString>> m_occurrencesOf;
    QHash<QString, QSet<QString>> m_lessonsOfMember;
    // Gone with this fake, so that the students' fake never calls into it afterwards.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
