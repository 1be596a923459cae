#pragma once

#include "fake_member_api.h"
#include "fake_practice_api.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class FakeLessonApi;
class RecordChanges;

// The practice's figures follow its own records: the statistics' attendance comes from the
// students of the finished lessons (those of the others are the roster), the income from the
// students' payments and plans, and the students' list as the member fake answers it.
//
// Each row is made from its record and kept with what it was made from. A change notes the
// records it touched (every record of the parts its path reaches when it does not say which),
// and the next update remakes those rows alone; a student whose hour price moved has his
// attendance rows remade. Remade rows take their places; a lesson whose rows came, went or moved
// between lists has them taken out and put in where the timetable's order places them, beside
// its nearest neighbour in that list. A list is put together again from the kept rows only
// after a change that did not say what it changed. What comes out is what counting everything
// afresh gives.
class PracticeFigures {
public:
    // Counted afresh at the next update: a start.
    void reset();
    // What a request changed; sections are the store's parts its path may change
    // (LocalStore::sectionsOf), read when it did not track its changes.
    void note(const RecordChanges &changes, int sections);
    // Changed since the last update.
    bool stale() const { return m_stale; }
    void update(const FakeLessonApi &timetable, const FakeMemberApi &members, FakePracticeApi::Data &figures);

private:
    // A lesson's rows, in the attendances when it is finished, else in the roster.
    struct Attended {
        QJsonObject lesson;
        QList<QJsonObject> states;
        bool finished = false;
        QList<QJsonObject> rows;
        // Where its rows start in their list as last put together.
        qsizetype at = -1;
    };
    struct Paid {
        FakeMemberApi::Payment payment;
        QString name;
        QJsonObject row;
    };
    struct Plan {
        FakeMemberApi::Subscription plan;
        QString name;
        QJsonObject row;
    };
    struct Listed {
        FakeMemberApi::Student student;
        QJsonObject row;
        qsizetype at = -1;
    };

    // The students whose names moved; true when the list must be put together again.
    bool updateStudents(const FakeMemberApi &members, QSet<QString> &renamed);
    // The students whose payments moved.
    void updatePayments(const FakeMemberApi &members, const QSet<QString> &renamed, QSet<QString> &priced,
                        FakePracticeApi::Data &figures);
    void updatePlans(const FakeMemberApi &members, const QSet<QString> &renamed, FakePracticeApi::Data &figures);
    // The lessons of the students whose hour price moved.
    QSet<QString> updatePrices(const FakeMemberApi &members, const QSet<QString> &priced);
    void updateLessons(const FakeLessonApi &timetable, const QSet<QString> &repriced, FakePracticeApi::Data &figures);
    // Remakes a lesson's rows (gone: none); false when they no longer fit where they were.
    bool remake(const QString &lessonId, const std::optional<QJsonObject> &lesson, const QList<QJsonObject> &states);
    void forget(const QString &lessonId);
    // Puts a remade lesson's rows in their list where the timetable's order places them.
    void place(const FakeLessonApi &timetable, const QString &lessonId, FakePracticeApi::Data &figures);
    // Moves the start of every row of a list at or after from.
    void shift(bool finished, qsizetype from, qsizetype by);
    QString nameOf(const QString &memberId) const;

    bool m_stale = true;
    // Every record of the part to be looked at: at a start, or after a change that did not say
    // what it changed.
    bool m_allLessons = true;
    bool m_allMembers = true;
    QSet<QString> m_touchedLessons;
    QSet<QString> m_touchedStudents;
    QSet<qint64> m_touchedPayments;
    QSet<qint64> m_touchedPlans;

    QHash<QString, Attended> m_lessons;
    // The lessons holding a row of each student.
    QHash<QString, QSet<QString>> m_lessonsOf;
    // What an hour of a student's lessons is worth: the price of the hours bought, averaged.
    QHash<QString, double> m_prices;
    QHash<qint64, Paid> m_payments;
    // How many payments each student has.
    QHash<QString, int> m_paymentsOf;
    QHash<qint64, Plan> m_plans;
    // In the member fake's order.
    QMap<QString, Listed> m_students;
};
