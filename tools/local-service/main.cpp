// Runs the loopback test service standalone so the app can be tried by hand.
#include "fake_account_api.h"
#include "fake_config_api.h"
#include "fake_device_api.h"
#include "fake_practice_api.h"
#include "fake_sms_api.h"
#include "test_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on"),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    parser.addOption(portOption);
    parser.process(app);

    TestService service;
    if (!service.start(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    // A demo account already signed in on a phone, so a sign-in here takes the second place.
    FakeDeviceApi devices(service);
    devices.addSession(QStringLiteral("演示手机"), QStringLiteral("ios"), QDateTime::currentMSecsSinceEpoch());
    // Any number signs in to the demo account; its SMS code is printed below.
    FakeSmsApi sms(service, devices);
    // No experiments, an empty configuration and no newer build.
    FakeConfigApi config(service);
    // The demo account's profile and avatar, its students, pending bookings and this month.
    FakeAccountApi account(service, devices);
    FakePracticeApi practice(service, devices);
    practice.data() = FakePracticeApi::demo();
    QTextStream(stdout) << "local service at " << service.baseUrl() << Qt::endl;
    return app.exec();
}
