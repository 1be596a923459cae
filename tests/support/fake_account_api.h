#pragma once

#include "test_service.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

class FakeDeviceApi;
class FakeMemberApi;

// The account's profile: "userInfo" answers the account record for a live session's token
// (10020 for any other), and "files/avatar.png" serves its avatar picture. The account's own
// changes: "cancel" (the token's account; a body naming another is refused),
// "user/exportPersonalData" (the account, its signed-in devices and its number of students),
// "user/updateUsername", "user/uploadAvatar" (a multipart picture, served afterwards
// under a new address of its own, "files/avatar-<n>.png"), "user/unbindWeChat", "user/changeMobile" (once a check for the
// SMS code is set) and "/logout", which revokes the session's token. "feedback/submit" keeps
// each body and answers the flag of feedbackAccepted.
class FakeAccountApi {
public:
    struct Data {
        // The record as the server writes it; tests edit it between calls.
        QJsonObject account;
        int avatarRequests = 0;
        // The last picture uploaded, as sent, and how many were: its address's number.
        QByteArray uploadedAvatar;
        int avatarUploads = 0;
        // Set by "cancel", which also revokes the token; a later sign-in starts afresh.
        bool deleted = false;
        // The feedback bodies received, in order.
        QList<QJsonObject> feedback;
        bool feedbackAccepted = true;
    };
    // The number a "user/changeMobile" request proved it received a code for, or the refusal.
    using MobileCheck = std::function<std::variant<QString, TestService::Reply>(const TestService::Request &)>;

    FakeAccountApi(TestService &service, FakeDeviceApi &devices);

    Data &data() { return *m_data; }
    const Data &data() const { return *m_data; }
    void setMobileCheck(MobileCheck check) { *m_mobileCheck = std::move(check); }
    // The avatar's address on this service, with a query that the client's cache ignores.
    QString avatarUrl(const QString &query = QStringLiteral("v=1")) const;
    // The picture served: 64 x 64, a solid colour.
    static QImage avatarImage();
    static QJsonObject demoAccount(const QString &avatarUrl);
    // Whose students the export counts; none: it counts none.
    void setMembers(const FakeMemberApi *members) { *m_members = members; }
    // The "user/exportPersonalData" reply, written by hand in a fixed key order: the account,
    // its devices (each with its session's token) and the practice's figures, with secrets at
    // two depths and the asking session's own token among them.
    QByteArray personalDataReply(const QString &token) const;

private:
    TestService &m_service;
    const FakeDeviceApi &m_devices;
    std::shared_ptr<const FakeMemberApi *> m_members = std::make_shared<const FakeMemberApi *>(nullptr);
    std::shared_ptr<Data> m_data;
    std::shared_ptr<MobileCheck> m_mobileCheck = std::make_shared<MobileCheck>();
};
