#include "fake_account_api.h"

#include "fake_device_api.h"
#include "test_service.h"

#include <QBuffer>

FakeAccountApi::FakeAccountApi(TestService &service, const FakeDeviceApi &devices)
    : m_service(service)
    , m_data(std::make_shared<Data>())
{
    m_data->account = demoAccount(avatarUrl());
    auto data = m_data;
    service.on(QStringLiteral("userInfo"), devices.signedIn([data](const TestService::Request &) {
        return TestService::envelope(data->account);
    }), QStringLiteral("POST"));
    service.on(QStringLiteral("files/avatar.png"), [data](const TestService::Request &) {
        ++data->avatarRequests;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        avatarImage().save(&buffer, "PNG");
        return TestService::raw(200, png, "image/png");
    }, QStringLiteral("GET"));
}

QString FakeAccountApi::avatarUrl(const QString &query) const
{
    return m_service.baseUrl() + QStringLiteral("files/avatar.png") + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

QImage FakeAccountApi::avatarImage()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x8B, 0x57));
    return image;
}

QJsonObject FakeAccountApi::demoAccount(const QString &avatarUrl)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("10001")},
                       {QStringLiteral("username"), QStringLiteral("林晓舟")},
                       {QStringLiteral("mobile"), QStringLiteral("13812345678")},
                       {QStringLiteral("createDate"), QStringLiteral("1700000000000")},
                       {QStringLiteral("avatar"), avatarUrl}};
}
