#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <memory>

class FakeDeviceApi;
class TestService;

// The account's profile: "userInfo" answers the account record for a live session's token
// (10020 for any other), and "files/avatar.png" serves its avatar picture.
class FakeAccountApi {
public:
    struct Data {
        // The record as the server writes it; tests edit it between calls.
        QJsonObject account;
        int avatarRequests = 0;
    };

    FakeAccountApi(TestService &service, const FakeDeviceApi &devices);

    Data &data() { return *m_data; }
    // The avatar's address on this service, with a query that the client's cache ignores.
    QString avatarUrl(const QString &query = QStringLiteral("v=1")) const;
    // The picture served: 64 x 64, a solid colour.
    static QImage avatarImage();
    static QJsonObject demoAccount(const QString &avatarUrl);

private:
    TestService &m_service;
    std::shared_ptr<Data> m_data;
};
