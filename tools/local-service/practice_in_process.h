#pragma once

#include "demo_practice.h"
#include "local_practice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

// The demo practice run in the caller's process on a clock of its own, called as the gateway
// calls it, signed in as the demo device: for tests and benchmarks of the service itself.
class PracticeInProcess {
public:
    PracticeInProcess(QString folder, const Clock &clock = Clock::system())
        : m_folder(std::move(folder))
        , m_clock(clock)
    {
    }

    // Opens it on the folder, as a start of the service does; false when it could not.
    bool start()
    {
        m_practice.reset();
        m_practice = std::make_unique<LocalPractice>(LocalPractice::Kind::demo, m_folder, QStringLiteral("10001"),
                                                     QString::fromLatin1(DemoPractice::mobile), m_clock);
        m_message.clear();
        if (m_practice->open(false, &m_message) == LocalStore::Loaded::refused)
            return false;
        const QJsonObject devices = LocalStore::readStored(m_folder).value(u"devices").toObject();
        m_token = devices.value(u"sessions").toArray().first().toObject().value(u"token").toString();
        return !m_token.isEmpty();
    }
    // Ends it, as a stop of the service does.
    void stop() { m_practice.reset(); }
    LocalPractice &practice() { return *m_practice; }
    // What the last start reported, as the service prints it on its console.
    QString message() const { return m_message; }

    // Sets the tutor's name under the key: the reply's code.
    int rename(const QString &name, const QString &key)
    {
        TestService::Request request = post(QStringLiteral("user/updateUsername"));
        request.headers.insert(QStringLiteral("idempotency-key"), u'"' + key + u'"');
        request.body = QJsonDocument(QJsonObject{{QStringLiteral("username"), name}}).toJson(QJsonDocument::Compact);
        return QJsonDocument::fromJson(m_practice->answer(request).body).object().value(u"code").toInt(-1);
    }
    // A call of the path with the body (and the key, when given): the reply's envelope.
    QJsonObject call(const QString &path, const QJsonObject &body, const QString &key = {})
    {
        TestService::Request request = post(path);
        if (!key.isEmpty())
            request.headers.insert(QStringLiteral("idempotency-key"), u'"' + key + u'"');
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        return QJsonDocument::fromJson(m_practice->answer(request).body).object();
    }
    // The tutor's name as the account's read answers it.
    QString name()
    {
        const TestService::Reply reply = m_practice->answer(post(QStringLiteral("userInfo")));
        return QJsonDocument::fromJson(reply.body).object().value(u"data").toObject().value(u"username").toString();
    }

private:
    TestService::Request post(const QString &path) const
    {
        TestService::Request request;
        request.method = QStringLiteral("POST");
        request.path = path;
        request.headers = {{QStringLiteral("token"), m_token},
                           {QStringLiteral("content-type"), QStringLiteral("application/json")}};
        return request;
    }

    QString m_folder;
    const Clock &m_clock;
    std::unique_ptr<LocalPractice> m_practice;
    QString m_token;
    QString m_message;
};
