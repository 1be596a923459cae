/*
 * Imitates the account endpoints on the loopback service, with one shared Data record behind them.
 * The constructor registers the routes: the POST ones go through the device fake's signedIn
 * wrapper, while the two picture routes answer GET without it. Handlers share ownership of the
 * record, so what a test changes through data() shows in the next reply. Some handlers also hold
 * plain pointers to this object or the device fake, so both must outlive the last request.
 */
#include "fake_account_api.h"

#include "fake_device_api.h"
#include "fake_member_api.h"
#include "fake_note_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QPainter>
#include <QJsonDocument>

FakeAccountApi::FakeAccountApi(TestService &service, FakeDeviceApi &devices)
    : m_service(service)
    , m_devices(devices)
    , m_data(std::make_shared<Data>())
{
    m_data->account = demoAccount(avatarUrl());
    auto data = m_data;
    const QString post = QStringLiteral("POST");
    service.on(QStringLiteral("userInfo"), devices.signedIn([data](const TestService::Request &) {
        return TestService::envelope(data->account);
    }), post);
    service.on(QStringLiteral("user/updateUsername"), devices.signedIn([data](const TestService::Request &request) {
        const QString name = request.json().toObject().value(QStringLiteral("username")).toString().trimmed();
        // Counted after trimming and in UTF-16 units: 20 Chinese characters pass, while 11 emoji
        // outside the basic plane count as 22 and are refused. A value that isn't a string reads
        // as empty and is refused too.
        if (name.isEmpty() || name.size() > 20)
            return TestService::failure(1, QStringLiteral("昵称不合法"));
        data->account.insert(QStringLiteral("username"), name);
        return TestService::envelope(data->account);
    }), post);
    service.on(QStringLiteral("user/uploadAvatar"), devices.signedIn([this, data](const TestService::Request &request) {
        const QByteArray picture = FakeNoteApi::formFields(request).value(QStringLiteral("file"));
        // Bytes that don't decode leave the stored picture, the counter and the address as they
        // were.
        if (QImage::fromData(picture).isNull())
            return TestService::failure(1, QStringLiteral("请上传图片"));
        data->uploadedAvatar = picture;
        // A new address for each picture: the client keeps pictures by their address.
        const QString address = m_service.baseUrl() + QStringLiteral("files/avatar-%1.png").arg(++data->avatarUploads);
        data->account.insert(QStringLiteral("avatar"), address);
        return TestService::envelope(QJsonObject{{QStringLiteral("avatarUrl"), address}});
    }), post);
    service.on(QStringLiteral("user/unbindWeChat"), devices.signedIn([data](const TestService::Request &) {
        data->account.remove(QStringLiteral("openId"));
        return TestService::envelope(true);
    }), post);
    // The handler shares the holder, not its present content, so a check given to setMobileCheck
    // after construction still takes effect.
    auto check = m_mobileCheck;
    service.on(QStringLiteral("user/changeMobile"), devices.signedIn([data, check](const TestService::Request &request) {
        if (!*check)
            return TestService::failure(1, QStringLiteral("暂不支持换绑手机号"));
        const auto verified = (*check)(request);
        // A refusal from the check is passed on as it is, and the number stays unchanged.
        if (const auto *refused = std::get_if<TestService::Reply>(&verified))
            return *refused;
        data->account.insert(QStringLiteral("mobile"), std::get<QString>(verified));
        return TestService::envelope(data->account);
    }), post);
    service.on(QStringLiteral("feedback/submit"), devices.signedIn([data](const TestService::Request &request) {
        // Kept before answering, so a body is recorded even when feedbackAccepted is false.
        data->feedback.append(request.json().toObject());
        return TestService::envelope(data->feedbackAccepted);
    }), post);
    FakeDeviceApi *sessions = &devices;
    service.on(QStringLiteral("logout"), devices.signedIn([sessions](const TestService::Request &request) {
        sessions->revoke(request.header(QStringLiteral("token")));
        return TestService::envelope(true);
    }), post);
    // The account of the token only; a body naming another account is refused.
    service.on(QStringLiteral("cancel"), devices.signedIn([sessions, data](const TestService::Request &request) {
        const QJsonValue named = request.json().toObject().value(QStringLiteral("userId"));
        // Compared by JSON type too: the number 10001 doesn't match the stored string "10001" and
        // is refused.
        if (!named.isNull() && named != data->account.value(QStringLiteral("id")))
            return TestService::failure(1, QStringLiteral("只能注销当前登录的账号"));
        data->deleted = true;
        sessions->revoke(request.header(QStringLiteral("token")));
        return TestService::envelope(QJsonValue::Null);
    }), post);
    service.on(QStringLiteral("user/exportPersonalData"), devices.signedIn([this](const TestService::Request &request) {
        const QByteArray body = personalDataReply(request.header(QStringLiteral("token")));
        // Sent raw, since a QJsonObject would sort the keys and lose the order written by hand.
        return TestService::raw(200, body, "application/json; charset=utf-8");
    }), post);
    service.onPrefix(QStringLiteral("files/avatar-"), [data](const TestService::Request &request) {
        ++data->avatarRequests;
        // Only the newest upload is served: after two, avatar-2.png answers and avatar-1.png gives
        // 404. Before the first the counter is 0, so the empty-picture test is what turns
        // avatar-0.png away.
        if (request.path != QStringLiteral("files/avatar-%1.png").arg(data->avatarUploads) || data->uploadedAvatar.isEmpty())
            return TestService::raw(404, "no such picture");
        return TestService::raw(200, data->uploadedAvatar, "image/jpeg");
    }, QStringLiteral("GET"));
    service.on(QStringLiteral("files/avatar.png"), [data](const TestService::Request &) {
        ++data->avatarRequests;
        // This fixed address also serves the latest upload once there is one; the drawn portrait
        // is the default.
        if (!data->uploadedAvatar.isEmpty())
            return TestService::raw(200, data->uploadedAvatar, "image/jpeg");
        return TestService::raw(200, TestService::png(avatarImage()), "image/png");
    }, QStringLiteral("GET"));
}

QString FakeAccountApi::avatarUrl(const QString &query) const
{
    return m_service.baseUrl() + QStringLiteral("files/avatar.png") + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

QImage FakeAccountApi::avatarImage()
{
    // A portrait, not a plain fill: a picture that loaded reads as one.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0xDC, 0xEB, 0xE1));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2E, 0x8B, 0x57));
    painter.drawEllipse(QRectF(21, 10, 22, 22));
    // Reaches down to y = 80 in an image 64 pixels high, so the lower part is cut off and the rest
    // reads as shoulders.
    painter.drawEllipse(QRectF(8, 36, 48, 44));
    painter.end();
    return image;
}

QJsonObject FakeAccountApi::demoAccount(const QString &avatarUrl)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("10001")},
                       {QStringLiteral("username"), QStringLiteral("林晓舟")},
                       {QStringLiteral("mobile"), QStringLiteral("13812345678")},
                       {QStringLiteral("createDate"), QStringLiteral("1700000000000")},
                       {QStringLiteral("avatar"), avatarUrl},
                       {QStringLiteral("openId"), QStringLiteral("wx-openid-10001")}};
}

QByteArray FakeAccountApi::personalDataReply(const QString &token) const
{
    // Written by hand: the order of the keys is part of what is tested.
    auto text = [](const QJsonValue &value) {
        // QJsonDocument takes an array or object, not a bare value, so the value is wrapped and
        // the brackets are cut off: ["a"] becomes "a"] and then "a", with any quotes inside it
        // escaped.
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    };
    const QJsonObject &account = m_data->account;
    QByteArray devices;
    for (const FakeDeviceApi::Session &session : m_devices.sessions()) {
        if (session.legacy)
            continue;
        // The C locale keeps the text the same under any system language; the time is in the
        // machine's local zone.
        const QString lastActive = QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(session.lastActiveTime),
                                                         QStringLiteral("yyyy-MM-dd HH:mm"));
        // The comma depends on what has been written, not on the loop's position, so a skipped
        // legacy session leaves no stray one. Only the asking session also gets userToken.
        devices += QByteArray(devices.isEmpty() ? "" : ",") + "{\"name\":" + text(session.deviceName)
                   + ",\"lastActive\":" + text(lastActive) + ",\"accessToken\":" + text(session.token)
                   + (session.token == token ? ",\"userToken\":" + text(token) : QByteArray()) + '}';
    }
    // Looked up at each export, so setMembers may be called after construction.
    const qsizetype students = *m_members ? (*m_members)->students().size() : 0;
    return "{\"code\":0,\"msg\":\"success\",\"data\":{"
           "\"userId\":" + text(account.value(QStringLiteral("id")))
           + ",\"username\":" + text(account.value(QStringLiteral("username")))
           + ",\"mobile\":" + text(account.value(QStringLiteral("mobile")))
           + ",\"password_hash\":\"$2b$10$abcdefghijklmnopqrstuv\""
           ",\"createDate\":" + text(account.value(QStringLiteral("createDate")))
           + ",\"devices\":[" + devices + "]"
           ",\"students\":{\"count\":" + QByteArray::number(students) + "}}}";
}
