/*
 * Answers lesson and booking requests from the lessons held by FakeLessonApi and a list of
 * bookings held here. The lesson routes start from lessonsOf(), which joins each lesson with the
 * student's state and the schedule's name; they then filter by time, sort, cut where a page or
 * count is asked for, and build the answer, for records through recordOf(). The booking routes
 * share m_bookings: decide() takes a booking out and, on confirmation, adds a lesson through
 * m_lessons. Times are milliseconds since the epoch.
 */
#include "fake_student_lesson_api.h"

#include "body_kinds.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"

#include <algorithm>

namespace {
// A booking's colour as a number, decimal text or 0x text; blue without one.
QRgb studentLessonColor(const QJsonValue &value)
{
    if (value.isDouble())
        return QRgb(value.toInteger());
    const QString text = value.toString();
    bool ok = false;
    // Read as 64 bits because an opaque colour lies above the largest signed 32-bit number.
    // "0xFFE47C73" loses its prefix and is read in base 16; "4283215696" is read in base 10 and
    // gives 0xFF4CAF50. A missing or unreadable value leaves ok false and so turns blue.
    const qint64 color = text.startsWith(QLatin1String("0x")) ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok);
    return ok ? QRgb(color) : QRgb(0xFF2196F3);
}

qint64 studentLessonStart(const QJsonObject &lesson)
{
    return lesson.value(u"startTime").toInteger();
}
} // namespace

// The handlers keep this, and through it the reference to lessons, so both objects must outlive
// the last request the service passes on.
FakeStudentLessonApi::FakeStudentLessonApi(TestService &service, const FakeDeviceApi &devices, FakeLessonApi &lessons)
    : m_lessons(lessons)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.on(QStringLiteral("lesson/getLessonRecordV2"), devices.signedIn([this](const Request &request) {
        QList<QJsonObject> found = lessonsOf(request.query.queryItemValue(QStringLiteral("memberId")));
        const qint64 now = this->now().toMSecsSinceEpoch();
        // Coming lessons go out before the sorting and paging, so pages are counted in started
        // lessons only.
        found.removeIf([now](const QJsonObject &lesson) { return studentLessonStart(lesson) > now; });
        std::sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return studentLessonStart(a) > studentLessonStart(b);
        });
        // Absent, unreadable or negative values become 1, so the start index below cannot be
        // negative.
        const int page = std::max(1, request.query.queryItemValue(QStringLiteral("page")).toInt());
        const int limit = std::max(1, request.query.queryItemValue(QStringLiteral("limit")).toInt());
        QJsonArray records;
        // Pages count from 1: page 2 with limit 20 covers indices 20 to 39, and a page past the
        // end gives an empty list. Widening before the multiplication keeps large values from
        // overflowing int.
        for (qsizetype i = qsizetype(page - 1) * limit; i < found.size() && i < qsizetype(page) * limit; ++i)
            records.append(recordOf(found[i]));
        return TestService::envelope(records);
    }), get);
    service.on(QStringLiteral("lesson/getLessonByMemberIdDateTimeRangeV2"), devices.signedIn([this](const Request &request) {
        const QJsonObject body = request.json().toObject();
        QList<QJsonObject> found = lessonsOf(body.value(u"memberId").toString());
        const qint64 from = body.value(u"startDateTime").toInteger();
        const qint64 to = body.value(u"endDateTime").toInteger();
        // Both bounds are inclusive. Unlike the other two record routes, this one compares nothing
        // with now, so a future lesson within the range is returned too.
        found.removeIf([from, to](const QJsonObject &lesson) {
            return studentLessonStart(lesson) < from || studentLessonStart(lesson) > to;
        });
        std::sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return studentLessonStart(a) > studentLessonStart(b);
        });
        QJsonArray records;
        for (const QJsonObject &lesson : found)
            records.append(recordOf(lesson));
        return TestService::envelope(records);
    }), post);
    service.on(QStringLiteral("lesson/getLessonRecordByMemberId"), devices.signedIn([this](const Request &request) {
        const QJsonObject body = request.json().toObject();
        QList<QJsonObject> found = lessonsOf(body.value(u"memberId").toString());
        const qint64 now = this->now().toMSecsSinceEpoch();
        const bool ranged = body.contains(u"startDateTime");
        const qint64 from = body.value(u"startDateTime").toInteger();
        const qint64 to = body.value(u"endDateTime").toInteger();
        const bool signedOnly = body.value(u"signStates").toInt() == 1;
        // Signed is decided through recordOf(), so the filter and the state sent to the client
        // agree whether the stored state is true or 1.
        found.removeIf([&](const QJsonObject &lesson) {
            const qint64 start = studentLessonStart(lesson);
            return start > now || (ranged && (start < from || start > to))
                || (signedOnly && recordOf(lesson).value(u"state").toInt() != 1);
        });
        std::sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return studentLessonStart(a) > studentLessonStart(b);
        });
        // Cut after the sort, so the count keeps the latest lessons. A negative count is raised to
        // 0, since mid() takes a length of -1 as everything to the end.
        if (body.contains(u"count"))
            found = found.mid(0, std::max(0, body.value(u"count").toInt()));
        QJsonArray records;
        for (const QJsonObject &lesson : found)
            records.append(recordOf(lesson));
        return TestService::envelope(records);
    }), post);
    service.on(QStringLiteral("lesson/getMemberUpcomingLessons"), devices.signedIn([this](const Request &request) {
        const QJsonObject body = request.json().toObject();
        QList<QJsonObject> found = lessonsOf(body.value(u"memberId").toString());
        const qint64 from = body.value(u"startTime").toInteger();
        const qint64 to = body.value(u"endTime").toInteger();
        // The lesson's end, not its start, is compared with from: with a window from 10:00, a
        // lesson running from 9:30 to 10:30 stays in.
        found.removeIf([from, to](const QJsonObject &lesson) {
            return lesson.value(u"endTime").toInteger() < from || studentLessonStart(lesson) > to;
        });
        std::sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return studentLessonStart(a) < studentLessonStart(b);
        });
        const int page = std::max(1, body.value(u"page").toInt());
        const int limit = std::max(1, body.value(u"limit").toInt());
        const qint64 now = this->now().toMSecsSinceEpoch();
        QJsonArray list;
        for (qsizetype i = qsizetype(page - 1) * limit; i < found.size() && i < qsizetype(page) * limit; ++i) {
            const QJsonObject &lesson = found[i];
            const QJsonObject state = lesson.value(u"memberState").toObject();
            // The end is exclusive: a lesson ending exactly now is no longer running.
            const bool running = studentLessonStart(lesson) <= now && lesson.value(u"endTime").toInteger() > now;
            const bool onLeave = state.value(u"reason").toString() == QStringLiteral("请假");
            // The occurrence key joins id and start, as in 7_1700000000000. Leave wins over
            // running: states is 3 for a student on leave even while the lesson is under way, 2
            // for a running lesson otherwise, and 0 when neither holds. Type 2 goes out as 3,
            // other types as 1.
            list.append(QJsonObject{{QStringLiteral("lessonId"), lesson.value(u"id")},
                                    {QStringLiteral("occurrenceKey"), QString(lesson.value(u"id").toString() + u'_'
                                                                                  + QString::number(studentLessonStart(lesson)))},
                                    {QStringLiteral("title"), lesson.value(u"title")},
                                    {QStringLiteral("color"), lesson.value(u"color")},
                                    {QStringLiteral("startTime"), lesson.value(u"startTime")},
                                    {QStringLiteral("endTime"), lesson.value(u"endTime")},
                                    {QStringLiteral("states"), onLeave ? 3 : running ? 2 : 0},
                                    {QStringLiteral("type"), lesson.value(u"type").toInt() == 2 ? 3 : 1},
                                    {QStringLiteral("scheduleName"), lesson.value(u"scheduleName")}});
        }
        // hasMore compares the page's end with the filtered total: of 45 lessons at limit 20, page
        // 2 ends at 40 and has more, page 3 ends at 60 and has not.
        return TestService::envelope(QJsonObject{{QStringLiteral("list"), list},
                                                 {QStringLiteral("hasMore"), qsizetype(page) * limit < found.size()}});
    }), post);

    service.on(QStringLiteral("lesson/booking/pending"), devices.signedIn([this](const Request &) {
        return TestService::envelope(m_bookings);
    }), get);
    service.on(QStringLiteral("lesson/booking/count"), devices.signedIn([this](const Request &) {
        return TestService::envelope(m_bookings.size());
    }), get);
    service.on(QStringLiteral("lesson/booking/confirm"),
               devices.signedIn([this](const Request &request) { return decide(request, true); }), post);
    service.on(QStringLiteral("lesson/booking/reject"),
               devices.signedIn([this](const Request &request) { return decide(request, false); }), post);
}

QJsonObject FakeStudentLessonApi::booking(const QString &lessonId, const QDateTime &start, int minutes, double hours,
                                          const QString &memberName, const QString &title)
{
    // No memberId is set, so confirming a booking as built here makes a lesson without a student's
    // state; callers insert the id when they want one. The colour is cast to qint64 because an
    // unsigned int is ambiguous among QJsonValue's constructors.
    return {{QStringLiteral("lessonId"), lessonId},
            {QStringLiteral("title"), title},
            {QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
            {QStringLiteral("endTime"), start.addSecs(minutes * 60).toMSecsSinceEpoch()},
            {QStringLiteral("lessonHour"), hours},
            {QStringLiteral("memberName"), memberName},
            {QStringLiteral("memberColor"), qint64(0xFF2196F3)},
            {QStringLiteral("createDate"), start.addDays(-2).toMSecsSinceEpoch()}};
}

void FakeStudentLessonApi::addDemo()
{
    const QDate today = QDate::currentDate();
    // The id comes from the lesson fake because decide() gives it to the lesson that the booking
    // becomes.
    QJsonObject first = booking(m_lessons.nextLessonId(), QDateTime(today.addDays(2), QTime(16, 0)), 60, 1,
                                QStringLiteral("王小明"), QStringLiteral("钢琴课"));
    first.insert(QStringLiteral("memberId"), QStringLiteral("1"));
    // The three bookings carry their colour as decimal text, as 0x text and not at all, so
    // confirming them takes studentLessonColor() through each of its cases but the plain number.
    first.insert(QStringLiteral("memberColor"), QString::number(0xFF4CAF50));
    QJsonObject second = booking(m_lessons.nextLessonId(), QDateTime(today.addDays(4), QTime(10, 0)), 90, 1.5,
                                 QStringLiteral("李思琪"), QStringLiteral("数学辅导"));
    second.insert(QStringLiteral("memberId"), QStringLiteral("2"));
    second.insert(QStringLiteral("memberColor"), QStringLiteral("0xFFE47C73"));
    QJsonObject third = booking(m_lessons.nextLessonId(), QDateTime(today.addDays(6), QTime(19, 0)), 120, 2,
                                QStringLiteral("陈一诺"), QStringLiteral("书法"));
    third.insert(QStringLiteral("memberId"), QStringLiteral("4"));
    third.remove(QStringLiteral("memberColor"));
    m_bookings = QJsonArray{first, second, third};
}

QJsonObject FakeStudentLessonApi::state() const
{
    return {{QStringLiteral("bookings"), m_bookings}, {QStringLiteral("rejectReasons"), m_rejectReasons}};
}

void FakeStudentLessonApi::restore(const QJsonObject &state)
{
    // Absent keys give empty values, so restoring from an empty object clears both.
    m_bookings = state.value(u"bookings").toArray();
    m_rejectReasons = state.value(u"rejectReasons").toObject();
}

QList<QJsonObject> FakeStudentLessonApi::lessonsOf(const QString &memberId) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &schedule : m_lessons.schedules()) {
        const QString scheduleId = schedule.value(u"id").toString();
        // Taken by value, since the student's state and the schedule's name are added to it for
        // the answer alone.
        for (QJsonObject lesson : m_lessons.lessonsIn(scheduleId)) {
            if (lesson.value(u"type").toInt() == 3)
                continue;
            for (const QJsonObject &state : m_lessons.memberStates(lesson.value(u"id").toString())) {
                if (state.value(u"memberId").toString() != memberId)
                    continue;
                lesson.insert(QStringLiteral("memberState"), state);
                lesson.insert(QStringLiteral("scheduleName"), schedule.value(u"name"));
                found.append(lesson);
                // One match is enough; a second state of the same student would list the lesson
                // twice.
                break;
            }
        }
    }
    return found;
}

QJsonObject FakeStudentLessonApi::recordOf(const QJsonObject &lesson)
{
    const QJsonObject state = lesson.value(u"memberState").toObject();
    const QJsonValue signedIn = state.value(u"state");
    // The state may be a bool or a number: true or 1 counts as signed, anything else, or none, as
    // unsigned.
    const bool isSigned = signedIn.isBool() ? signedIn.toBool() : signedIn.toInt() == 1;
    // A missing reduceHour leaves its key out, as QJsonObject does not store undefined values,
    // while a missing billingType goes out as 0.
    QJsonObject record{{QStringLiteral("id"), lesson.value(u"id")},
                       {QStringLiteral("title"), lesson.value(u"title")},
                       {QStringLiteral("color"), lesson.value(u"color")},
                       {QStringLiteral("startTime"), lesson.value(u"startTime")},
                       {QStringLiteral("endTime"), lesson.value(u"endTime")},
                       {QStringLiteral("state"), isSigned ? 1 : 0},
                       {QStringLiteral("reduceHour"), state.value(u"reduceHour")},
                       {QStringLiteral("billingType"), state.value(u"billingType").toInt()}};
    if (state.contains(u"reason") && !state.value(u"reason").isNull())
        record.insert(QStringLiteral("reason"), state.value(u"reason"));
    return record;
}

TestService::Reply FakeStudentLessonApi::decide(const Request &request, bool confirmed)
{
    const QJsonObject body = request.json().toObject();
    if (auto wrong = BodyKinds::refused(body, {{u"scheduleId", BodyKinds::text}}))
        return *wrong;
    const QString lessonId = body.value(u"lessonId").toString();
    for (qsizetype i = 0; i < m_bookings.size(); ++i) {
        const QJsonObject booking = m_bookings.at(i).toObject();
        if (booking.value(u"lessonId").toString() != lessonId)
            continue;
        // What it changes: the bookings, and the lesson and its student's state it makes.
        if (m_changes) {
            // Noted only once a booking has matched, and before the first change, so an unknown id
            // leaves no note.
            m_changes->track();
            m_changes->touchPart(QStringLiteral("studentLessons"));
        }
        // booking is a copy and stays readable after the removal. Both paths from here return, so
        // the loop never goes on with shifted indices.
        m_bookings.removeAt(i);
        if (!confirmed) {
            // Kept under the lesson id; a body without a reason leaves no entry, since inserting
            // an undefined value removes the key.
            m_rejectReasons.insert(lessonId, body.value(u"reason"));
            return TestService::envelope(true);
        }
        QString scheduleId = body.value(u"scheduleId").toString();
        if (scheduleId.isEmpty())
            scheduleId = m_lessons.defaultScheduleId();
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(booking.value(u"startTime").toInteger());
        const int minutes = int((booking.value(u"endTime").toInteger() - booking.value(u"startTime").toInteger()) / 60000);
        QJsonObject lesson = FakeLessonApi::single(start, minutes, booking.value(u"title").toString());
        // The lesson takes the booking's id before it is added, because the student's state below
        // is attached by that id.
        lesson.insert(QStringLiteral("id"), lessonId);
        lesson.insert(QStringLiteral("lessonHour"), booking.value(u"lessonHour"));
        m_lessons.addLesson(scheduleId, lesson);
        // The state comes after the lesson it belongs to. It starts unsigned and carries the
        // booking's hours, or 1 when lessonHour is missing.
        if (booking.contains(u"memberId"))
            m_lessons.addMemberState(lessonId, FakeLessonApi::memberState(
                                                   booking.value(u"memberId").toString(),
                                                   booking.value(u"memberName").toString(),
                                                   studentLessonColor(booking.value(u"memberColor")), false,
                                                   booking.value(u"lessonHour").toDouble(1)));
        return TestService::envelope(true);
    }
    // Also the answer to a second decision on one booking, as the first has removed it.
    return TestService::failure(404, QStringLiteral("预约不存在"));
}
