#pragma once

#include "record_changes.h"
#include "test_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class FakeDeviceApi;
class FakeLessonApi;

// A student's lessons and the tutor's pending booking requests, for a live session's token
// (10020 for any other). The lessons are FakeLessonApi's single lessons and changed
// occurrences of any schedule that hold a state of the student (series stay out):
// - "lesson/getLessonRecordV2" (query page, limit, memberId): those started before now,
//   latest first, a page of limit; {id, title, color, startTime, endTime, state 1/0, reduceHour,
//   reason, billingType} from the student's state.
// - "lesson/getLessonByMemberIdDateTimeRangeV2" {memberId, startDateTime, endDateTime}: all
//   of them starting in the range, latest first.
// - "lesson/getLessonRecordByMemberId" {memberId, startDateTime?, endDateTime?, count?,
//   signStates?}: those started before now, in the range when given, signed only with
//   signStates 1, latest first, the first count when given; as records.
// - "lesson/getMemberUpcomingLessons" {memberId, startTime, endTime, page, limit}: those
//   starting in the window, earliest first, as {list: [{lessonId, occurrenceKey, title, color,
//   startTime, endTime, states, type, scheduleName}], hasMore}.
// The bookings are one list: "lesson/booking/pending" gives it, "lesson/booking/count" its
// length (this fake answers it in place of FakePracticeApi's when made after it);
// "lesson/booking/confirm" {lessonId, scheduleId?} turns the booking into a lesson of that
// schedule (the default one without) with the student, when it names one, as unsigned;
// "lesson/booking/reject" {lessonId, reason} drops it and keeps the reason. An unknown
// booking is refused with code 404.
class FakeStudentLessonApi {
public:
    FakeStudentLessonApi(TestService &service, const FakeDeviceApi &devices, FakeLessonApi &lessons);

    // "Now" for the records; the real time while unset.
    void setNow(std::optional<QDateTime> now) { m_now = std::move(now); }

    QJsonArray &bookings() { return m_bookings; }
    QJsonObject &rejectReasons() { return m_rejectReasons; }
    static QJsonObject booking(const QString &lessonId, const QDateTime &start, int minutes, double hours,
                               const QString &memberName, const QString &title = QStringLiteral("钢琴课"));

    // Three bookings of the coming days from the practice's demo students, for the local service.
    void addDemo();
    // The bookings and the reasons of declined ones as one JSON object, and back.
    QJsonObject state() const;
    void restore(const QJsonObject &state);
    // Where a confirmation or a refusal notes what it changed (the lessons' through the lesson fake).
    void setChanges(RecordChanges *changes) { m_changes = changes; }

private:
    using Reply = TestService::Reply;
    using Request = TestService::Request;

    // The student's lessons with the student's state and the schedule's name, unordered.
    QList<QJsonObject> lessonsOf(const QString &memberId) const;
    static QJsonObject recordOf(const QJsonObject &lesson);
    Reply decide(const Request &request, bool confirmed);
    QDateTime now() const { return m_now.value_or(QDateTime::currentDateTime()); }

    FakeLessonApi &m_lessons;
    QJsonArray m_bookings;
    QJsonObject m_rejectReasons;
    std::optional<QDateTime> m_now;
    RecordChanges *m_changes = nullptr;
};
