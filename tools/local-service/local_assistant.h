#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

class FakeAiApi;
class FakeLessonApi;
class FakeMemberApi;
class TestService;

// The local service's assistant, reading a few plain rules off the tutor's message: a student's
// name with a day (今天, 明天, 后天, 周N) and a time (上午, 下午, 晚上 and N点 or N点半) makes a
// lesson draft to confirm; a student's remaining hours, this week's lessons and this month's
// finished lessons are answered from the practice; a single lesson marked done, a student on
// leave in it, the lesson cancelled or moved is an action to confirm; anything else is politely
// declined.
class LocalAssistant {
public:
    // Lesson actions are carried out through the service's own lesson paths.
    LocalAssistant(TestService &service, FakeAiApi &assistant, const FakeLessonApi &timetable,
                   const FakeMemberApi &members);

    // The reply data of a chat request's body, at the time now.
    QJsonObject reply(const QJsonObject &body, const QDateTime &now) const;

    // The start a message names (its day at 00:00 when it names no time); nothing when it names
    // neither a day nor a time.
    static std::optional<QDateTime> startIn(const QString &message, const QDateTime &now, bool *hasTime);

    // The reply data of a plain answer.
    static QJsonObject answer(const QString &message);
    // A series record, not one lesson.
    static bool isSeries(const QJsonObject &lesson);

private:
    QJsonObject draftReply(const QString &message, const QList<QJsonObject> &students, const QDateTime &now) const;
    QJsonObject remainingHours(const QJsonObject &student) const;
    QJsonObject weekLessons(const QDateTime &now) const;
    QJsonObject monthFinished(const QDateTime &now) const;
    QString lastTitleOf(const QString &memberId) const;
    // local_assistant_actions.cpp
    enum class ActionKind { complete, leave, cancel, reschedule };
    QJsonObject lessonAction(const QJsonObject &body, const QList<QJsonObject> &named, ActionKind kind,
                             const QDateTime &now) const;
    // Carries out a confirmed action through the lesson paths; the failed reply, if it failed.
    std::optional<QJsonObject> apply(const QJsonObject &action, const QString &token);
    std::optional<QJsonObject> call(const QString &path, const QJsonObject &body, const QString &token);

    TestService &m_service;
    FakeAiApi &m_assistant;
    const FakeLessonApi &m_timetable;
    const FakeMemberApi &m_members;
};
