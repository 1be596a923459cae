#pragma once

#include "test_service.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>

class Clock;
class FakeDeviceApi;
class FakeLessonApi;
class FakePracticeApi;

// The assistant's side of the test service, for a live session's token:
// - "ai/v2/chat": the first rule whose message (exact or pattern) and optional picked
//   student, picked lesson and open draft fit the request answers with its reply data;
//   otherwise {"type": "answer", "message": defaultAnswer}. A draft or lesson action in a
//   reply joins the registries below.
// - PATCH "ai/v2/schedule-drafts/<id>" {version, updates}: applies the updates, raises the
//   version and recomputes "missingFields" and "canConfirm". POST ".../<id>/confirm":
//   "CONFIRMED" with a lesson id (the lesson stored through the lesson fake when one is
//   given). Unknown id 4301, lapsed 4302, stale version 4303 with {"latestDraft"}.
// - POST "ai/v2/lesson-actions/<id>/confirm" {version}: "CONFIRMED", "lessonState" "1";
//   lapsed, stale or unknown give the action's configured code (4305 by default).
// The id in a path is read as the service decoded it. Delays and forced codes go through
// TestService::script; students come from the practice fake's data.
class FakeAiApi {
public:
    struct ChatRule {
        std::optional<QString> message;
        std::optional<QRegularExpression> pattern;
        std::optional<QString> selectedMemberId;
        std::optional<QString> selectedLessonId;
        std::optional<QString> activeDraftId;
        QJsonObject reply;
    };

    FakeAiApi(TestService &service, const FakeDeviceApi &devices, const Clock &clock,
              FakeLessonApi *lessons = nullptr, FakePracticeApi *practice = nullptr);

    void addChatRule(ChatRule rule) { m_rules.append(std::move(rule)); }
    // Asked for the reply data when no rule fits the chat request's body; nothing gives the
    // default answer.
    using Understanding = std::function<std::optional<QJsonObject>(const QJsonObject &body)>;
    void setUnderstanding(Understanding understanding) { m_understanding = std::move(understanding); }
    QString defaultAnswer = QStringLiteral("好的");
    // Asked to carry out a lesson action being confirmed (the stored action, the confirm
    // request); a reply given refuses the confirm with it.
    using ActionApplier = std::function<std::optional<TestService::Reply>(const QJsonObject &action,
                                                                          const TestService::Request &request)>;
    void setActionApplier(ActionApplier applier) { m_actionApplier = std::move(applier); }
    // The next number of the ids it gives, for a service that outlives its process.
    int nextId() const { return m_nextId; }
    void setNextId(int nextId) { m_nextId = nextId; }
    // Recomputes "missingFields", "canConfirm" and "endTime" of a draft from its fields.
    static void recompute(QJsonObject &draft);

    // A draft in the registry; "draftId", "version" (1) and "status" ("DRAFT") are filled
    // in when missing. Gives the id.
    QString addDraft(QJsonObject draft);
    std::optional<QJsonObject> draft(const QString &draftId) const;
    // A lesson action; "actionId", "version" and "status" as for drafts.
    QString addAction(QJsonObject action, int lapsedCode = 4305);
    std::optional<QJsonObject> action(const QString &actionId) const;

    // A student as the replies carry it.
    static QJsonObject member(const QString &id, const QString &name);

private:
    TestService::Reply chat(const TestService::Request &request);
    TestService::Reply draftCall(const TestService::Request &request);
    TestService::Reply actionCall(const TestService::Request &request);
    void remember(const QJsonObject &reply);
    bool lapsed(const QJsonObject &record) const;
    QJsonObject memberById(const QJsonObject &draft, const QString &id) const;

    const Clock &m_clock;
    FakeLessonApi *m_lessons;
    FakePracticeApi *m_practice;
    QList<ChatRule> m_rules;
    Understanding m_understanding;
    ActionApplier m_actionApplier;
    QHash<QString, QJsonObject> m_drafts;
    QHash<QString, QJsonObject> m_actions;
    QHash<QString, int> m_lapsedCodes;
    int m_nextId = 1;
};
