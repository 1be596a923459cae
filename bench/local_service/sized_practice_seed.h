/*
 * Fills the caller's fakes with a practice whose four sizes are set as plain fields before fill()
 * is called. Students go in first, and lessons and payments then pick one of them by computing an
 * id from the same range, so no list of ids is kept. Each random choice comes from the caller's
 * generator and each date is counted back from the caller's now.
 */
#pragma once

#include "local_store.h"
#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "fake_recruit_api.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRandomGenerator>

// A practice of a given size in the local service's fakes: the students "5000".., finished lessons
// over two years with one of them each (nine in ten signed in), payments and leads.
struct SizedPracticeSeed {
    int students = 0;
    int lessons = 0;
    int payments = 0;
    int leads = 0;

    // A lesson of the default timetable with one student's state: "lessonId stateId".
    static QString addLesson(const LocalStore::Fakes &fakes, const QDateTime &start, bool done, const QString &studentId,
                             const QString &name, bool signedIn)
    {
        // Ids start at 5000, a multiple of 40, so the titles repeat every 40 students: 5041 gives
        // 1, as does 5001.
        QJsonObject lesson = FakeLessonApi::single(start, 60, QStringLiteral("钢琴课 %1").arg(studentId.toInt() % 40));
        lesson.insert(QStringLiteral("states"), done ? 1 : 0);
        lesson.insert(QStringLiteral("lessonHour"), 1);
        const QString id = fakes.lessons.addLesson(fakes.lessons.defaultScheduleId(), lesson);
        // A lesson that is not done is stored as not signed in, whatever signedIn says.
        const QString stateId
            = fakes.lessons.addMemberState(id, FakeLessonApi::memberState(studentId, name, 0xFF3B82F6, done && signedIn));
        return id + u' ' + stateId;
    }

    // students must be above zero when lessons or payments are asked for, since both draw from
    // random.bounded(students).
    void fill(const LocalStore::Fakes &fakes, QRandomGenerator &random, const QDateTime &now) const
    {
        for (int i = 0; i < students; ++i)
            fakes.members.addStudent({QString::number(5000 + i), QStringLiteral("学员%1").arg(i), QRgb(0xFF3B82F6 + i), 40,
                                      double(random.bounded(40))});
        // Starts fall 1 to 700 days back, moved 7 to 19 hours forward, so the latest is five hours
        // before now and its 60 minutes are over.
        for (int i = 0; i < lessons; ++i) {
            const int student = int(random.bounded(students));
            addLesson(fakes, now.addDays(-1 - int(random.bounded(700))).addSecs(3600 * (7 + int(random.bounded(13)))), true,
                      QString::number(5000 + student), QStringLiteral("学员%1").arg(student), random.bounded(10) != 0);
        }
        for (int i = 0; i < payments; ++i)
            fakes.members.addPayment({0, QString::number(5000 + int(random.bounded(students))),
                                      now.addDays(-int(random.bounded(730))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                      10.0, 600.0, {}});
        for (int i = 0; i < leads; ++i)
            fakes.recruit.addLead({{QStringLiteral("name"), QStringLiteral("家长%1").arg(i)},
                                   {QStringLiteral("phone"), QStringLiteral("138%1").arg(10000000 + i)},
                                   {QStringLiteral("subject"), QStringLiteral("钢琴")},
                                   {QStringLiteral("status"), qint64(random.bounded(6))},
                                   {QStringLiteral("source"), 1},
                                   {QStringLiteral("createTime"), now.addDays(-int(random.bounded(365))).toMSecsSinceEpoch()}});
    }
};
