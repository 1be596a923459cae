/*
 * Writes lessons, attendance and payments that agree with one another: each attendance carries the
 * id and title of the lesson stored just before it, and the returned rows repeat the same facts.
 * Lessons come first, those of the period ahead of the older ones, then payments, all drawn from
 * the caller's generator, so its state on entry decides the outcome. No students are added here;
 * the caller has to add them with matching ids and names.
 */
#pragma once

#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"

#include <QRandomGenerator>

// The dated records of a big practice whose students are "学员<i>" with ids from 5000: `lessons`
// finished lessons over about two years, the first `inPeriod` of them in the last `periodDays`
// days and each of those with one student's attendance, and `payments` payments. Gives the
// attendance rows of the period as the statistics tab hands them on.
struct DatedPracticeSeed {
    int lessons = 20000;
    // Part of `lessons`, not on top of it.
    int inPeriod = 4500;
    int payments = 5000;
    int periodDays = 90;

    QList<StatisticsResponseV3LessonMemberData> seed(FakeLessonApi &lessonApi, FakePracticeApi::Data &data,
                                                     QRandomGenerator &random, int students,
                                                     const QDateTime &now) const
    {
        // Today is the last day of the period, hence the minus one: 90 days ending on 30 June
        // begin on 2 April.
        const QDate periodStart = now.date().addDays(-(periodDays - 1));
        const QString schedule = lessonApi.defaultScheduleId();
        QList<StatisticsResponseV3LessonMemberData> rows;
        for (int i = 0; i < lessons; ++i) {
            const bool inside = i < inPeriod;
            // Older lessons lie 1 to 640 days before the period, so they never fall inside it, and
            // 640 + 90 makes the two years.
            const QDate day = inside ? periodStart.addDays(random.bounded(periodDays))
                                     : periodStart.addDays(-1 - int(random.bounded(640)));
            const QDateTime start(day, QTime(7 + int(random.bounded(13)), 15 * int(random.bounded(4))));
            // Leaves out today's lessons that have not begun. Their numbers are used up all the
            // same, so ids can have gaps and there may be fewer rows than `inPeriod`.
            if (start >= now)
                continue;
            const qint64 id = 100000 + i;
            QJsonObject lesson = FakeLessonApi::single(start, 60, QStringLiteral("钢琴课 %1").arg(i % 40));
            lesson.insert(QStringLiteral("id"), QString::number(id));
            lesson.insert(QStringLiteral("states"), 1);
            lesson.insert(QStringLiteral("lessonHour"), 1);
            lessonApi.addLesson(schedule, lesson);
            if (!inside)
                continue;
            const int student = int(random.bounded(students));
            // One draw in ten, the 0, is an absence: state 0 with a reason, in place of state 1
            // and none.
            const bool signedIn = random.bounded(10) != 0;
            const QString name = QStringLiteral("学员%1").arg(student);
            QJsonObject attendance = FakePracticeApi::attendanceAt(start, QString::number(5000 + student), name, 1,
                                                                   signedIn ? 1 : 0,
                                                                   signedIn ? QString() : QStringLiteral("请假"), 120);
            attendance.insert(QStringLiteral("lessonId"), QString::number(id));
            attendance.insert(QStringLiteral("title"), lesson.value(u"title"));
            data.attendances.append(attendance);
            StatisticsResponseV3LessonMemberData row;
            row.lessonId = id;
            row.memberName = name;
            row.state = signedIn ? 1 : 0;
            // Stays 1 for an absence too.
            row.reduceHour = 1;
            row.billingType = 0;
            rows.append(row);
        }
        for (int i = 0; i < payments; ++i) {
            const int student = int(random.bounded(students));
            // About one payment in twenty has -2 lesson hours while the price stays 600. Times
            // reach back 0 to 729 days from `now`.
            data.payments.append(QJsonObject{
                {QStringLiteral("time"), now.addDays(-int(random.bounded(730))).toMSecsSinceEpoch()},
                {QStringLiteral("price"), 600},
                {QStringLiteral("lessonHour"), random.bounded(20) == 0 ? -2 : 10},
                {QStringLiteral("memberId"), QString::number(5000 + student)},
                {QStringLiteral("name"), QStringLiteral("学员%1").arg(student)}});
        }
        return rows;
    }
};
