// The demo practice the demo number opens: students with hours, payments and plans, a
// timetable around the current week, a lesson note and the assistant's sample answers.
#include "demo_practice.h"

#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "fake_note_api.h"
#include "fake_device_api.h"
#include "fake_practice_api.h"
#include "fake_recruit_api.h"
#include "fake_student_lesson_api.h"

#include "core/app/clock.h"
#include "core/util/recurrence_expander.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <algorithm>

namespace {
// The demo students: the practice's ids "1" to "6" and two more, with hours that are plenty,
// running low (7) and used up (8), and three tags; 刘浩然 is on a monthly plan of two lessons
// a week.
void addDemoHours(FakeMemberApi &members, const QDate &today)
{
    const QString trial = members.addTag({{}, QStringLiteral("试听"), QStringLiteral("green")});
    const QString oneToOne = members.addTag({{}, QStringLiteral("一对一"), QStringLiteral("blue")});
    const QString children = members.addTag({{}, QStringLiteral("少儿"), QStringLiteral("amber")});
    members.addStudent({QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50, 20, 6, {oneToOne, children}});
    members.addStudent({QStringLiteral("2"), QStringLiteral("李思琪"), 0xFFE47C73, 10, 8.5, {oneToOne}});
    members.addStudent({QStringLiteral("3"), QStringLiteral("张子涵"), 0xFF3D4FB5, 12, 3, {children}});
    members.addStudent({QStringLiteral("4"), QStringLiteral("陈一诺"), 0xFFFC571D, 8, 7, {trial, oneToOne, children}});
    members.addStudent({QStringLiteral("5"), QStringLiteral("Emily Zhao"), 0xFF8B1FA9, 16, 4});
    members.addStudent({QStringLiteral("6"), QStringLiteral("刘浩然"), 0xFF009664, 10, 0, {children}});
    members.addStudent({QStringLiteral("7"), QStringLiteral("赵雨桐"), 0xFF00897B, 10, 9.5, {trial}});
    members.addStudent({QStringLiteral("8"), QStringLiteral("Oliver Brown"), 0xFF6D4C41, 5, 6});
    // Contact details for the detail page's contact card.
    for (const auto &[id, mobile, address] :
         {std::tuple{"1", "13800138000", "人民路 12 号 3 单元"}, std::tuple{"3", "13912345678", ""},
          std::tuple{"5", "", "Riverside Road 8"}}) {
        FakeMemberApi::Student *student = members.student(QString::fromLatin1(id));
        student->mobile = QString::fromUtf8(mobile);
        student->address = QString::fromUtf8(address);
    }
    // One student whose list summary lags its records (a lesson the list missed), and one
    // bound to WeChat.
    members.student(QStringLiteral("3"))->summaryProcess = 2;
    members.student(QStringLiteral("1"))->bound = true;
    // Their renewals, refunds and a gift, oldest first; each student's hours add up to its total.
    struct DemoPayment {
        const char *memberId;
        int daysAgo;
        double hours;
        double price;
        const char *remark;
    };
    const DemoPayment payments[] = {
        {"1", 120, 15, 3000, "首次购买"}, {"3", 100, 12, 2400, ""},        {"4", 95, 10, 2000, ""},
        {"5", 90, 10, 2000, ""},         {"2", 80, 8, 1600, ""},          {"2", 80, 2, 0, "赠送体验课"},
        {"6", 60, 10, 1500, ""},         {"1", 45, 10, 2000, ""},         {"4", 30, -2, 400, "请假较多，退两节"},
        {"5", 20, 6, 1200, "暑期加课"},   {"1", 10, -5, 1000, "转给妹妹上课"}, {"7", 40, 10, 1800, ""},
        {"8", 15, 5, 1000, "试听后购买"}};
    for (const DemoPayment &payment : payments) {
        FakeMemberApi::Payment record;
        record.memberId = QString::fromLatin1(payment.memberId);
        record.createDate = QDateTime(today.addDays(-payment.daysAgo), QTime(10, 30))
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        record.lessonHour = payment.hours;
        record.price = payment.price;
        record.remark = QString::fromUtf8(payment.remark);
        members.addPayment(record);
    }
    FakeMemberApi::Subscription monthly;
    monthly.memberId = QStringLiteral("6");
    monthly.startDate = today.addDays(-10);
    monthly.endDate = today.addDays(20);
    monthly.price = 1200;
    monthly.limitType = 2;
    monthly.limitCount = 2;
    members.addSubscription(monthly);
    // A quarter paused this week and a month that has ended, for the detail's other card looks.
    FakeMemberApi::Subscription paused;
    paused.memberId = QStringLiteral("3");
    paused.periodType = 2;
    paused.startDate = today.addDays(-40);
    paused.endDate = paused.startDate.addMonths(3).addDays(-1).addDays(7);
    paused.price = 3000;
    paused.pauseStart = today.addDays(-2);
    paused.resumeDate = today.addDays(5);
    members.addSubscription(paused);
    FakeMemberApi::Subscription ended;
    ended.memberId = QStringLiteral("2");
    ended.startDate = today.addDays(-40);
    ended.endDate = ended.startDate.addMonths(1).addDays(-1);
    ended.price = 800;
    ended.limitType = 3;
    ended.limitCount = 4;
    members.addSubscription(ended);
}

// Lessons around the current week, so the timetable shows something on any day.
void addDemoTimetable(FakeLessonApi &timetable, const QDate &today)
{
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    auto at = [&monday](int dayOffset, int hour, int minute = 0) {
        return QDateTime(monday.addDays(dayOffset), QTime(hour, minute));
    };
    const QString main = timetable.defaultScheduleId();
    // The students of the practice's demo list.
    auto student = [](const QString &id, const QString &name, QRgb color, bool signedIn = false) {
        return FakeLessonApi::memberState(id, name, color, signedIn);
    };
    auto tagged = [](QJsonObject lesson, const QString &tags) {
        lesson.insert(QStringLiteral("tags"), tags);
        return lesson;
    };
    // A lesson names the students it shows, as one added by the app does.
    auto with = [](QJsonObject lesson, const QStringList &memberIds) {
        lesson.insert(QStringLiteral("memberIds"), memberIds.join(QLatin1Char(',')));
        return lesson;
    };
    // Finished last Friday: both students signed in.
    QJsonObject finished = with(FakeLessonApi::single(at(-3, 16), 60, QStringLiteral("王小明 李思琪 钢琴")),
                                {QStringLiteral("1"), QStringLiteral("2")});
    finished.insert(QStringLiteral("states"), 1);
    const QString done = timetable.addLesson(main, finished);
    timetable.addMemberState(done, student(QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50, true));
    timetable.addMemberState(done, student(QStringLiteral("2"), QStringLiteral("李思琪"), 0xFFE47C73, true));

    const QString piano = timetable.addLesson(
        main, tagged(with(FakeLessonApi::single(at(0, 9), 60, QStringLiteral("王小明 钢琴")), {QStringLiteral("1")}),
                     QStringLiteral("安:#2563EB:#FFFFFF:,:#EA580C:#FFFFFF:fire")));
    timetable.addMemberState(piano, student(QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50));
    const QString maths = timetable.addLesson(main, with(FakeLessonApi::single(at(3, 15), 90, QStringLiteral("李华 数学")),
                                                         {QStringLiteral("3"), QStringLiteral("4")}));
    timetable.addMemberState(maths, student(QStringLiteral("3"), QStringLiteral("张子涵"), 0xFF3D4FB5));
    timetable.addMemberState(maths, student(QStringLiteral("4"), QStringLiteral("陈一诺"), 0xFFFC571D));
    // Today, three students: two on lesson hours, one on a plan; on a Saturday in the afternoon,
    // since 张子涵's weekend class has the morning.
    const QTime groupAt = today.dayOfWeek() == Qt::Saturday ? QTime(14, 0) : QTime(10, 30);
    const QString group = timetable.addLesson(
        main, with(FakeLessonApi::single(QDateTime(today, groupAt), 60, QStringLiteral("钢琴小组课")),
                   {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("6")}));
    timetable.addMemberState(group, student(QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50));
    timetable.addMemberState(group, student(QStringLiteral("3"), QStringLiteral("张子涵"), 0xFF3D4FB5));
    timetable.addMemberState(group, student(QStringLiteral("6"), QStringLiteral("刘浩然"), 0xFF009664));
    const QString calligraphy = timetable.addLesson(
        main, with(FakeLessonApi::single(at(8, 10), 60, QStringLiteral("陈一诺 书法")), {QStringLiteral("4")}));
    timetable.addMemberState(calligraphy, student(QStringLiteral("4"), QStringLiteral("陈一诺"), 0xFFFC571D));
    // A weekly series begun two weeks ago; this week's Tuesday moved to Thursday evening.
    const QString speaking = timetable.addLesson(main, tagged(with(FakeLessonApi::series(
        at(-13, 18), 60, QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=TU"), QStringLiteral("英语口语")), {QStringLiteral("5")}),
        QStringLiteral(":#7C3AED:#FFFFFF:mic")));
    timetable.addMemberState(speaking, student(QStringLiteral("5"), QStringLiteral("Emily Zhao"), 0xFF8B1FA9));
    timetable.exclude(speaking, at(1, 18));
    const QString moved = timetable.addLesson(
        main, tagged(with(FakeLessonApi::changedOccurrence(speaking, at(3, 19), 60, QStringLiteral("英语口语")),
                          {QStringLiteral("5")}),
                     QStringLiteral("调:#F0B355:#7A4E10:")));
    timetable.addMemberState(moved, student(QStringLiteral("5"), QStringLiteral("Emily Zhao"), 0xFF8B1FA9));

    // 王小明's earlier weeks for his records: on leave once, once on his plan, and one to come.
    const QString leave = timetable.addLesson(main, with(FakeLessonApi::single(at(-11, 9), 60, QStringLiteral("王小明 钢琴")),
                                                         {QStringLiteral("1")}));
    QJsonObject onLeave = student(QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50);
    onLeave.insert(QStringLiteral("reason"), QStringLiteral("请假"));
    timetable.addMemberState(leave, onLeave);
    const QString planned = timetable.addLesson(main, with(FakeLessonApi::single(at(-7, 9), 60, QStringLiteral("王小明 钢琴")),
                                                           {QStringLiteral("1")}));
    QJsonObject onPlan = student(QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50, true);
    onPlan.insert(QStringLiteral("billingType"), 1);
    timetable.addMemberState(planned, onPlan);
    const QString next = timetable.addLesson(main, with(FakeLessonApi::single(at(7, 9), 60, QStringLiteral("王小明 钢琴")),
                                                        {QStringLiteral("1")}));
    timetable.addMemberState(next, student(QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50));

    const QString weekend = timetable.addSchedule(QStringLiteral("周末班"), 0xFF10B981);
    const QString art = timetable.addLesson(weekend, with(FakeLessonApi::series(
        at(-2, 10), 120, QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=SA"), QStringLiteral("周末美术")), {QStringLiteral("3")}));
    timetable.addMemberState(art, student(QStringLiteral("3"), QStringLiteral("张子涵"), 0xFF3D4FB5));
    const QString trial = timetable.addLesson(
        weekend, with(FakeLessonApi::single(at(6, 14), 60, QStringLiteral("周日试听")), {QStringLiteral("7")}));
    timetable.addMemberState(trial, student(QStringLiteral("7"), QStringLiteral("赵雨桐"), 0xFF00897B));

    timetable.restTimes().append({{QStringLiteral("id"), QStringLiteral("rest-demo")},
                                  {QStringLiteral("weekday"), 3},
                                  {QStringLiteral("startMinute"), 12 * 60},
                                  {QStringLiteral("endMinute"), 13 * 60}});
    // Bookings from 08:00 to 21:00, two hours ahead at the least.
    timetable.bookingSetting() = QJsonObject{{QStringLiteral("id"), QStringLiteral("booking-demo")},
                                             {QStringLiteral("bookingEnabled"), 1},
                                             {QStringLiteral("bookingMinAdvanceMinutes"), 120},
                                             {QStringLiteral("scheduleStartMinute"), 8 * 60},
                                             {QStringLiteral("scheduleEndMinute"), 21 * 60}};
}

// When each student is already taught, in any schedule, a series' occurrences included; the
// weeks before today are all a history lesson can land on.
QHash<QString, QList<std::pair<QDateTime, QDateTime>>> busyTimes(const FakeLessonApi &timetable, const QDate &today)
{
    QHash<QString, QList<std::pair<QDateTime, QDateTime>>> busy;
    const QDateTime from(today.addYears(-2), QTime(0, 0));
    const QDateTime to(today, QTime(0, 0));
    for (const QJsonObject &schedule : timetable.schedules()) {
        for (const QJsonObject &lesson : timetable.lessonsIn(schedule.value(u"id").toString())) {
            const QDateTime start = QDateTime::fromMSecsSinceEpoch(lesson.value(u"startTime").toInteger());
            const qint64 length = lesson.value(u"endTime").toInteger() - lesson.value(u"startTime").toInteger();
            QList<QDateTime> starts{start};
            const QString rule = lesson.value(u"recurrenceRule").toString();
            if (!rule.isEmpty()) {
                QList<QDateTime> excluded;
                for (const qint64 at : timetable.exclusions(lesson.value(u"id").toString()))
                    excluded << QDateTime::fromMSecsSinceEpoch(at);
                starts = RecurrenceExpander::occurrences(rule, start, from, to, excluded);
            }
            for (const QJsonObject &state : timetable.memberStates(lesson.value(u"id").toString()))
                for (const QDateTime &at : std::as_const(starts))
                    busy[state.value(u"memberId").toString()].append({at, at.addMSecs(length)});
        }
    }
    return busy;
}

// Finished lessons of the weeks before, one student each, whose signed-in hours make up what
// each student has used: the figures then follow from the lessons. Some were missed. A week
// whose slot the student is already taught in is passed over, whatever weekday today is.
void addDemoHistory(FakeLessonApi &timetable, FakeMemberApi &members, const QDate &today)
{
    const QHash<QString, QList<std::pair<QDateTime, QDateTime>>> busy = busyTimes(timetable, today);
    QHash<QString, double> signedHours;
    for (const QJsonObject &lesson : timetable.lessonsIn(timetable.defaultScheduleId()))
        if (lesson.value(u"states").toInt() == 1)
            for (const QJsonObject &state : timetable.memberStates(lesson.value(u"id").toString()))
                if (state.value(u"state").toBool() && state.value(u"billingType").toInt() == 0)
                    signedHours[state.value(u"memberId").toString()] += state.value(u"reduceHour").toDouble();
    const QStringList subjects{QStringLiteral("钢琴"), QStringLiteral("数学"), QStringLiteral("钢琴"), QStringLiteral("书法"),
                               QStringLiteral("英语口语"), QStringLiteral("钢琴"), QStringLiteral("乐理"), QStringLiteral("英语")};
    for (int index = 0; index < 8; ++index) {
        const QString id = QString::number(index + 1);
        const FakeMemberApi::Student *student = members.student(id);
        if (!student)
            continue;
        double left = student->process - signedHours.value(id);
        const QString title = student->name + QLatin1Char(' ') + subjects.at(index);
        const QList<std::pair<QDateTime, QDateTime>> taught = busy.value(id);
        for (int week = 0, made = 0; left > 0 || made % 4 == 3; ++week) {
            const QDateTime start(today.addDays(-4 - 7 * week - index % 5), QTime(9 + index, 0));
            const QDateTime end = start.addSecs(3600);
            if (std::any_of(taught.cbegin(), taught.cend(),
                            [&](const auto &range) { return range.first < end && start < range.second; }))
                continue;
            QJsonObject lesson = FakeLessonApi::single(start, 60, title);
            lesson.insert(QStringLiteral("states"), 1);
            lesson.insert(QStringLiteral("memberIds"), id);
            const QString lessonId = timetable.addLesson(timetable.defaultScheduleId(), lesson);
            // Every fourth lesson on leave, the hours kept.
            const bool missed = made % 4 == 3;
            const double hours = missed ? 1.0 : std::min(left, made % 2 == 0 ? 1.5 : 1.0);
            ++made;
            QJsonObject state = FakeLessonApi::memberState(id, student->name, student->color, !missed, hours);
            if (missed)
                state.insert(QStringLiteral("reason"), QStringLiteral("请假"));
            timetable.addMemberState(lessonId, state);
            if (!missed)
                left -= hours;
        }
    }
}

// The note of last Friday's finished lesson: its texts, a rating and comment for the first
// student, and a picture.
void addDemoNote(FakeNoteApi &notes, const FakeLessonApi &timetable)
{
    for (const QJsonObject &lesson : timetable.lessonsIn(timetable.defaultScheduleId())) {
        if (lesson.value(QStringLiteral("states")).toInt() != 1)
            continue;
        const QString id = lesson.value(QStringLiteral("id")).toString();
        notes.setTexts(id, {{QStringLiteral("content"), QStringLiteral("复习C大调音阶，学习《小星星》变奏前两段，注意左右手的配合。")},
                            {QStringLiteral("homework"), QStringLiteral("每天练习音阶10分钟，变奏第一段弹熟。")},
                            {QStringLiteral("nextPlan"), QStringLiteral("变奏第三段，开始学习踏板。")},
                            {QStringLiteral("privateMemo"), QStringLiteral("家长希望下月参加考级，注意进度。")}});
        notes.setFeedback(id, {QStringLiteral("1"), 4, QStringLiteral("进步明显，节奏稳定")});
        notes.addMedia(id, {{QStringLiteral("section"), QStringLiteral("content")},
                            {QStringLiteral("mediaType"), 0},
                            {QStringLiteral("auditStatus"), 1}});
        return;
    }
}
} // namespace

void DemoPractice::fill(const Fakes &fakes, const Clock &clock)
{
    const QDate today = clock.now().date();
    // Already signed in on a phone, so a sign-in here takes the second place.
    fakes.devices.addSession(QStringLiteral("演示手机"), QStringLiteral("ios"), QDateTime::currentMSecsSinceEpoch());
    // Its students and pending bookings; the figures follow from the lessons and payments.
    fakes.practice.data() = FakePracticeApi::demo();
    fakes.practice.data().statistics = {};
    addDemoTimetable(fakes.timetable, today);
    addDemoHours(fakes.members, today);
    addDemoHistory(fakes.timetable, fakes.members, today);
    addDemoNote(fakes.notes, fakes.timetable);
    // Recruiting activities, leads and a teacher page for the mine tab's recruiting card.
    fakes.recruit.addDemo();
    // The students' records and coming lessons, and the pending bookings.
    fakes.studentLessons.addDemo();
}
