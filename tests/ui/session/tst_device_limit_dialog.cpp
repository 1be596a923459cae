// The device-limit dialog during a sign-in, clicked as the user would.
#include "test_registry.h"
#include "core/service/device_session_service.h"
#include "ui/device/device_platform.h"
#include "ui_session_fixture.h"

#include <QScrollArea>

namespace {
const QString loginPath = QStringLiteral("/login");

// The fields are read as local time, so the subtitle checks hold in whatever time zone the machine
// uses. The year is fixed at 2024 and does not appear in the dialog's text: localMs(5, 1, 9, 5)
// reads there as 5月1日 9:05.
qint64 localMs(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

QJsonObject signInBody()
{
    QJsonObject body;
    DeviceUtil::appendTo(body);
    return body;
}
} // namespace

class TestDeviceLimitDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { f = std::make_unique<UiSessionFixture>(); }
    void cleanup() { f.reset(); }

    // Neither session is this machine's, and two already fill the limit of two, so the sign-in
    // stops at the dialog. The second has a last-use time of 0, for which the row shows the
    // platform alone.
    void choosingASessionSwitchesDevices()
    {
        f->api->addSession(QStringLiteral("办公室电脑"), QStringLiteral("windows"), localMs(5, 1, 9, 5));
        const QString phone = f->api->addSession(QStringLiteral("我的手机"), QStringLiteral("android"), 0);
        // The task is kept, not awaited: it ends once the dialog is answered, and waiting here
        // would block the click that answers it.
        auto pending = DeviceSessionService::login(loginPath, signInBody());
        QTRY_VERIFY(f->sheet());

        QCOMPARE(f->labelInSheet(QStringLiteral("deviceLimitTitle")), QStringLiteral("登录设备已达上限"));
        QCOMPARE(f->labelInSheet(QStringLiteral("deviceLimitHint")), QStringLiteral("用户最多同时登录 2 台设备，请选择一台退出："));
        auto *first = f->inSheet<QWidget>(QStringLiteral("deviceLimitRow0"));
        auto *second = f->inSheet<QWidget>(QStringLiteral("deviceLimitRow1"));
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("deviceName"))->text(), QStringLiteral("办公室电脑"));
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("deviceSubtitle"))->text(),
                 QStringLiteral("Windows · 最近使用 5月1日 9:05"));
        QCOMPARE(second->findChild<QLabel *>(QStringLiteral("deviceSubtitle"))->text(), QStringLiteral("Android"));

        // Holding the reply keeps the switch under way, so the closed dialog and the loading text
        // can be checked before it completes.
        f->api->holdNextReply(QStringLiteral("device/replaceLogin"));
        QTest::mouseClick(second, Qt::LeftButton);
        QTRY_COMPARE(f->service->heldCount(), 1);
        QVERIFY(!f->sheet());
        QCOMPARE(f->overlayWidget->loadingText(), QStringLiteral("正在切换设备..."));
        f->service->releaseHeld();

        const DeviceLoginAttempt attempt = TestEnv::await(std::move(pending));
        QVERIFY(!attempt.cancelled);
        QVERIFY(!f->overlayWidget->isLoading());
        QCOMPARE(f->token(), attempt.response->token.value());
        // The chosen phone is the session given up on the server.
        QVERIFY(!f->api->sessionOf(phone));
    }

    // A click beside the dialog does nothing; Escape declines as 暂不 does.
    void aClickBesideKeepsItEscapeDeclines()
    {
        // Eight sessions against a limit of eight still bring up the dialog, and they are enough
        // rows to reach the list's height of 320 and scroll.
        f->api->setMaxDevices(8);
        for (int i = 0; i < 8; ++i)
            f->api->addSession(QStringLiteral("设备%1").arg(i), QStringLiteral("ios"), localMs(3, 9, 14, 30));
        auto pending = DeviceSessionService::login(loginPath, signInBody());
        QTRY_VERIFY(f->sheet());
        QCOMPARE(f->inSheet<QScrollArea>(QStringLiteral("deviceLimitScroll"))->height(), 320);

        // The point lies in the sheet's top left corner, away from the panel with the rows.
        QTest::mouseClick(f->sheet(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f->sheet());
        QTest::keyClick(f->sheet(), Qt::Key_Escape);

        const DeviceLoginAttempt attempt = TestEnv::await(std::move(pending));
        QVERIFY(attempt.cancelled);
        QVERIFY(!f->sheet());
        // Declining stores no token, and the next check shows that no switch was ever requested.
        QCOMPARE(f->token(), QString());
        QCOMPARE(f->service->countOf(QStringLiteral("device/replaceLogin")), 0);
    }

    // Known names match whatever their case and get a fixed label. LINUX counts as a computer yet
    // keeps its text as given, while an unknown name does too and is not a computer.
    void platforms_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("computer");
        QTest::newRow("ios") << "iOS" << "iPhone/iPad" << false;
        QTest::newRow("macos") << "MacOS" << "macOS" << true;
        QTest::newRow("linux") << "LINUX" << "LINUX" << true;
        QTest::newRow("unknown") << "harmony" << "harmony" << false;
    }

    void platforms()
    {
        QFETCH(QString, platform);
        QTEST(DevicePlatform::label(platform), "label");
        QTEST(DevicePlatform::isComputer(platform), "computer");
    }

private:
    std::unique_ptr<UiSessionFixture> f;
};

KESTROVA_TEST_MAIN(TestDeviceLimitDialog)
#include "tst_device_limit_dialog.moc"
