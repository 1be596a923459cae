#pragma once

#include "fake_account_api.h"
#include "fake_ai_api.h"
#include "fake_config_api.h"
#include "fake_device_api.h"
#include "fake_google_identity.h"
#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "fake_note_api.h"
#include "fake_practice_api.h"
#include "fake_recruit_api.h"
#include "fake_sms_api.h"
#include "fake_student_lesson_api.h"
#include "local_assistant.h"
#include "local_store.h"
#include "practice_figures.h"
#include "record_changes.h"
#include "test_service.h"

#include "core/app/clock.h"

#include <QString>
#include <functional>

// One account of the local service: its own test service (listening on a port of its own only
// for the addresses of its files), the fakes holding its practice, and the store keeping them
// in its folder. Requests reach it through the gateway's answer().
class LocalPractice {
public:
    enum class Kind { demo, empty };
    // An account with the demo practice or an empty one, for the mobile number; false from
    // isListening() when its service could not listen. The clock dates the kept answers.
    LocalPractice(Kind kind, const QString &folder, const QString &accountId, const QString &mobile,
                  const Clock &clock = Clock::system());
    // The type of each value the service writes in its store, taken from the demo practice: what
    // every account's writes and starts are checked against.
    static const StoredForms &storedForms();
    ~LocalPractice();

    bool isListening() const { return m_service.port() != 0; }
    QString accountId() const;
    QString mobile() const;
    // Whether the token (a session's, a legacy one or a pending sign-in's) is this account's.
    bool ownsToken(const QString &token) const;

    // Reads the stored state (fresh: the data it was built with replaces it); refused when a
    // stored state can neither be read nor be moved aside, with the reason in *message.
    LocalStore::Loaded open(bool fresh, QString *message);
    LocalStore &store() { return m_store; }
    const KeptAnswers &keptAnswers() { return m_service.keptAnswers(); }

    // Answers the request and stores what it changed; a change that cannot be stored is undone
    // and answered with an error. A read (GET, or a read sent by POST) is answered alone.
    TestService::Reply answer(const TestService::Request &request);
    static bool isRead(const TestService::Request &request);
    // Whether the path answers from the practice's figures (statistics, the assistant's students).
    static bool readsFigures(const QString &path);
    // Changes the practice by hand, as a request would (for seeding a benchmark's practice),
    // and stores the change.
    LocalStore::Saved change(const std::function<void(const LocalStore::Fakes &)> &work);

private:
    // A practice that neither listens nor checks its store: the source of the forms.
    struct FormsSource {};
    LocalPractice(FormsSource, const QString &accountId, const QString &mobile);
    LocalPractice(Kind kind, const QString &folder, const QString &accountId, const QString &mobile, const Clock &clock,
                  bool serve);
    LocalStore::Fakes fakes();
    void updateFigures();

    // Brought up to date with what changed before a request that reads them.
    PracticeFigures m_figures;
    // What the request being answered changed, as the fakes note it.
    RecordChanges m_changes;
    TestService m_service;
    LocalStore m_store;
    FakeDeviceApi m_devices;
    FakeSmsApi m_sms;
    FakeGoogleIdentity m_google;
    FakeConfigApi m_config;
    FakeAccountApi m_account;
    FakePracticeApi m_practice;
    FakeLessonApi m_timetable;
    FakeAiApi m_assistant;
    FakeMemberApi m_members;
    LocalAssistant m_localAssistant;
    FakeNoteApi m_notes;
    FakeRecruitApi m_recruit;
    FakeStudentLessonApi m_studentLessons;
};
