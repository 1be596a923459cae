#pragma once

#include "test_service.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <variant>

class FakeDeviceApi;

// The SMS side of signing in on the test service: "verifyCode/sendCode" decrypts the number
// with the test private key, checks the key id and the signature, and issues a code that it
// prints to the console; "/login" then signs a device in only with that number's code. Codes
// asked for with the "scene" "changeMobile" serve only the mobile-number change
// (mobileChangeCheck), and sign-in codes only the sign-in.
class FakeSmsApi {
public:
    struct SentCode {
        QString mobile;
        QString requestId;
        QString code;
        QString scene;
    };

    FakeSmsApi(TestService &service, FakeDeviceApi &devices);

    // The next code issued, instead of a random one.
    void setNextCode(const QString &code) { m_nextCode = code; }
    QList<SentCode> sent() const { return m_sent; }
    QString lastCode() const { return m_sent.isEmpty() ? QString() : m_sent.last().code; }

    // A "mobileEncrypted" value opened with the test private key; empty when it cannot be.
    static QByteArray decryptMobile(const QString &base64);

    // For FakeAccountApi::setMobileCheck: the number whose change code a request carries.
    std::function<std::variant<QString, TestService::Reply>(const TestService::Request &)> mobileChangeCheck();

private:
    TestService::Reply sendCode(const TestService::Request &request);
    std::optional<TestService::Reply> checkLogin(const TestService::Request &request);
    // The number whose newest code of the scene the request carries; the code is used up.
    std::variant<QString, TestService::Reply> checkCode(const TestService::Request &request, bool change);
    std::optional<QString> mobileOf(const QJsonObject &body) const;

    QList<SentCode> m_sent;
    QString m_nextCode;
    int m_nextRequest = 1;
};
