/*
 * Loads the backend it inherits from with one fixed volume of data, so that benches built on it
 * share the same load. A single generator runs through the members, then the dated records, then
 * the leads, so the order of these steps decides the random values each of them gets. Dates count
 * back or forward from the `now` the caller passes.
 */
#pragma once

#include "dated_practice_seed.h"
#include "fake_practice_backend.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRandomGenerator>

// A big practice in the loopback service: 2,000 students, 20,000 lessons over two years (4,500 in
// the last 90 days, each with one student's attendance), 5,000 payments and 2,000 recruiting leads.
struct BigPractice : FakePracticeBackend {
    static constexpr int studentCount = 2000;
    // Includes the lessons of the period, which leaves 15,500 older ones. It is an upper bound:
    // the seed leaves out lessons that would start at or after `now`.
    static constexpr int lessonCount = 20000;
    static constexpr int lessonsInPeriod = 4500;
    static constexpr int paymentCount = 5000;
    static constexpr int leadCount = 2000;
    static constexpr int periodDays = 90;

    void seed(const QDateTime &now)
    {
        // The fixed seed gives the same data for the same `now`. One draw more or less shifts the
        // values of everything after it.
        QRandomGenerator random(95);
        // Each with its index letter, as the service stores it.
        for (int i = 0; i < studentCount; ++i) {
            // Ids and names must follow the formula DatedPracticeSeed uses, or attendance and
            // payments point at nobody: student 7 is "5007" and "学员7".
            FakeMemberApi::Student student{QString::number(5000 + i), QStringLiteral("学员%1").arg(i),
                                           QRgb(0xFF3B82F6 + i), 40, double(random.bounded(40))};
            student.tagIndex = QStringLiteral("X");
            members->addStudent(student);
        }
        // The four numbers fill the fields in their declared order; all are ints, so a swap would
        // still compile. The returned rows are not needed here.
        DatedPracticeSeed{lessonCount, lessonsInPeriod, paymentCount, periodDays}.seed(*lessons, practice->data(), random,
                                                                                   studentCount, now);
        for (int i = 0; i < leadCount; ++i)
            recruit->addLead(QJsonObject{
                {QStringLiteral("name"), QStringLiteral("家长%1").arg(i)},
                {QStringLiteral("phone"), QStringLiteral("138%1").arg(10000000 + i)},
                {QStringLiteral("grade"), QStringLiteral("三年级")},
                {QStringLiteral("subject"), QStringLiteral("钢琴")},
                {QStringLiteral("intendedTime"), QStringLiteral("周末下午")},
                {QStringLiteral("status"), qint64(random.bounded(6))},
                {QStringLiteral("remark"), QStringLiteral("想先试听一节课，再决定报名哪个班")},
                {QStringLiteral("nextFollowDate"), now.addDays(int(random.bounded(30))).date().toString(Qt::ISODate)},
                {QStringLiteral("source"), 1},
                {QStringLiteral("createTime"), now.addDays(-int(random.bounded(365))).toMSecsSinceEpoch()}});
    }
};
