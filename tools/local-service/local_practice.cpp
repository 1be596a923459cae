#include "local_practice.h"

#include "core/app/clock.h"
#include "demo_practice.h"
#include "kept_answers.h"

#include "core/http/read_paths.h"

#include <QDateTime>
#include <algorithm>

LocalPractice::LocalPractice(Kind kind, const QString &folder, const QString &accountId, const QString &mobile,
                             const Clock &clock)
    : LocalPractice(kind, folder, accountId, mobile, clock, true)
{
}

LocalPractice::LocalPractice(FormsSource, const QString &accountId, const QString &mobile)
    : LocalPractice(Kind::demo, QString(), accountId, mobile, Clock::system(), false)
{
}

const StoredForms &LocalPractice::storedForms()
{
    static const StoredForms forms = [] {
        LocalPractice demo(FormsSource{}, QStringLiteral("10001"), QString::fromLatin1(DemoPractice::mobile));
        return LocalStore::formsOf(demo.fakes(), demo.m_service.baseUrl());
    }();
    return forms;
}

LocalPractice::LocalPractice(Kind kind, const QString &folder, const QString &accountId, const QString &mobile,
                             const Clock &clock, bool serve)
    : m_store(folder, serve ? &storedForms() : nullptr)
    , m_devices(m_service)
    , m_sms(m_service, m_devices)
    , m_google(m_service)
    , m_config(m_service)
    , m_account(m_service, m_devices)
    , m_practice(m_service, m_devices)
    , m_timetable(m_service, m_devices)
    , m_assistant(m_service, m_devices, Clock::system(), &m_timetable, &m_practice)
    , m_members(m_service, m_devices)
    , m_localAssistant(m_service, m_assistant, m_timetable, m_members)
    , m_notes(m_service, m_devices)
    , m_recruit(m_service, m_devices)
    , m_studentLessons(m_service, m_devices, m_timetable)
{
    // Its own port only serves the addresses of its files; the API goes through the gateway.
    if (serve)
        m_service.start(0);
    m_service.keptAnswers().setClock(&clock);
    // The assistant's entry on the timetable, an empty configuration and no newer build.
    m_config.data().variants.append(FakeConfigApi::assignment(QStringLiteral("ai_schedule_entry"), QStringLiteral("variant_a")));
    m_account.setMobileCheck(m_sms.mobileChangeCheck());
    // The global flavour's Google sign-in (the demo account's, which answers requests naming no
    // number): the browser comes straight back signed in.
    const FakeGoogleIdentity::Profile google{QStringLiteral("google-") + accountId, QStringLiteral("Demo Tutor"),
                                             QStringLiteral("demo@kestrova.app"), {}};
    m_google.setClaims(google);
    m_google.setUserInfo(google);
    m_devices.setGoogleTokenCheck([this](const QString &token) { return m_google.verify(token); });
    m_account.data().account = FakeAccountApi::demoAccount(m_account.avatarUrl());
    if (kind == Kind::demo) {
        DemoPractice::fill({m_devices, m_practice, m_timetable, m_members, m_notes, m_recruit, m_studentLessons}, clock);
    } else {
        m_devices.setTokenPrefix(QStringLiteral("u%1-").arg(accountId));
        m_practice.data() = {};
        m_account.data().account.insert(QStringLiteral("username"), QString());
        // A new account has no WeChat bound yet.
        m_account.data().account.remove(QStringLiteral("openId"));
        m_account.data().account.insert(QStringLiteral("createDate"), QString::number(QDateTime::currentMSecsSinceEpoch()));
    }
    m_account.data().account.insert(QStringLiteral("id"), accountId);
    m_account.data().account.insert(QStringLiteral("mobile"), mobile);
    m_timetable.setMembers(&m_members);
    m_timetable.setChanges(&m_changes);
    m_members.setChanges(&m_changes);
    m_notes.setChanges(&m_changes);
    m_studentLessons.setChanges(&m_changes);
    m_practice.connectMembers(m_members);
    m_recruit.setMembers(&m_members);
    m_account.setMembers(&m_members);
}

LocalPractice::~LocalPractice() = default;

QString LocalPractice::accountId() const
{
    return m_account.data().account.value(u"id").toString();
}

QString LocalPractice::mobile() const
{
    return m_account.data().account.value(u"mobile").toString();
}

bool LocalPractice::ownsToken(const QString &token) const
{
    return m_devices.owns(token);
}

LocalStore::Fakes LocalPractice::fakes()
{
    return {m_devices,        m_account,   m_config,          m_practice, m_timetable, m_members, m_notes, m_recruit,
            m_studentLessons, m_assistant, m_service.keptAnswers()};
}

LocalStore::Loaded LocalPractice::open(bool fresh, QString *message)
{
    const LocalStore::Loaded loaded = fresh ? LocalStore::Loaded::nothing
                                            : m_store.load(fakes(), m_service.baseUrl(), message);
    if (loaded == LocalStore::Loaded::refused)
        return loaded;
    if (loaded != LocalStore::Loaded::restored)
        m_store.dropMedia();
    // Counted when first read.
    m_figures.reset();
    // What the database held is what the fakes now hold: nothing to compare or store.
    if ((loaded != LocalStore::Loaded::restored || m_store.importing())
        && m_store.save(fakes(), m_service.baseUrl()) != LocalStore::Saved::written) {
        // What the load said stays: it may name where a practice set aside went.
        *message += (message->isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("cannot write %1").arg(m_store.databaseFile());
        return LocalStore::Loaded::refused;
    }
    return loaded;
}

LocalStore::Saved LocalPractice::change(const std::function<void(const LocalStore::Fakes &)> &work)
{
    const LocalStore::Fakes all = fakes();
    work(all);
    // It says nothing of what it changed.
    m_figures.note(RecordChanges(), LocalStore::allSections);
    const LocalStore::Saved saved = m_store.save(all, m_service.baseUrl());
    if (saved == LocalStore::Saved::refused)
        m_store.undo(all);
    return saved;
}

void LocalPractice::updateFigures()
{
    m_figures.update(m_timetable, m_members, m_practice.data());
}

bool LocalPractice::isRead(const TestService::Request &request)
{
    return request.method == QLatin1String("GET") || ReadPaths::contains(QUrl(u'/' + request.path));
}

bool LocalPractice::readsFigures(const QString &path)
{
    // The student list and the booking count answer from the students and the bookings themselves.
    static const QStringList prefixes{QStringLiteral("statistics/"), QStringLiteral("memberSubscription/income"),
                                      QStringLiteral("ai/")};
    return std::any_of(prefixes.cbegin(), prefixes.cend(), [&path](const QString &prefix) { return path.startsWith(prefix); });
}

TestService::Reply LocalPractice::answer(const TestService::Request &request)
{
    // Brought up to date with what the changes since touched, when next read.
    if (m_figures.stale() && readsFigures(request.path))
        updateFigures();
    KeptAnswers &kept = m_service.keptAnswers();
    const QString key = KeptAnswers::keyOf(request);
    const bool seen = kept.has(key);
    m_changes.begin();
    TestService::Reply reply = m_service.answer(request);
    // A read changes nothing: nothing to compare or store.
    if (isRead(request)) {
        if (!key.isEmpty() && !seen && kept.has(key))
            kept.forget(key);
        return reply;
    }
    const QString keptNow = !key.isEmpty() && !seen && kept.has(key) ? key : QString();
    const int sections = LocalStore::sectionsOf(request.path);
    switch (m_store.save(fakes(), m_service.baseUrl(), keptNow, sections, &m_changes)) {
    case LocalStore::Saved::written:
        // Stored as it stands; otherwise the practice is as last stored, which the figures follow.
        m_figures.note(m_changes, sections);
        return reply;
    case LocalStore::Saved::unchanged:
        // Reads go by POST with keys too: only a change's answer is worth keeping.
        if (!keptNow.isEmpty())
            kept.forget(keptNow);
        return reply;
    case LocalStore::Saved::refused:
        // Stored, the next start would leave it out: refused here, the field named.
        if (!keptNow.isEmpty())
            kept.forget(keptNow);
        m_store.undo(fakes());
        return TestService::failure(400, QStringLiteral("参数类型错误：%1").arg(m_store.refusedField()));
    case LocalStore::Saved::failed:
        break;
    }
    // Acknowledged only once stored: what could not be kept is not kept in memory either.
    if (!keptNow.isEmpty())
        kept.forget(keptNow);
    m_store.undo(fakes());
    return TestService::failure(500, QStringLiteral("保存失败，请稍后重试"));
}
