// The mobile-number change against the test service: the number step, the signed code
// request, the countdown, the code step, and what the information page shows afterwards.
#include "test_registry.h"
#include "ui/dialog/app_dialog.h"
#include "account_fixture.h"
#include "core/app/flavor.h"
#include "core/l10n/app_localizations.h"
#include "ui/mine/change_mobile_logic.h"
#include "ui/mine/change_mobile_page.h"
#include "ui/mine/user_info_page.h"
#include "ui/mine/user_info_row.h"
#include "ui/widgets/verify_code_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {
const QString sendCodePath = QStringLiteral("verifyCode/sendCode");
const QString changePath = QStringLiteral("user/changeMobile");
// Eleven characters, the length the field requires. The code step shows it as 139 0000 1111 and
// the information page as 139****1111.
const QString newNumber = QStringLiteral("13900001111");
} // namespace

// Each test starts on the number page, opened from the information page. Both pages are held by
// QPointer, which turns null when a page is deleted; the tests wait for !page as the sign that the
// change went through or the user left.
class TestChangeMobilePage : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;
    QPointer<UserInfoPage> info;
    QPointer<ChangeMobilePage> page;

    void openFromTheInfoPage()
    {
        info = f->openUserInfo<UserInfoPage>();
        QVERIFY(info);
        QTest::mouseClick(info->mobileRow(), Qt::LeftButton);
        // The single = is meant: each retry reads the current page again and stores it, until the
        // cast succeeds.
        QTRY_VERIFY(page = qobject_cast<ChangeMobilePage *>(f->navigator->currentPage()));
    }
    // Clears first, because key clicks add to the text already there and the field takes no more
    // than 11 characters.
    void typeNumber(const QString &number)
    {
        page->mobileField()->clear();
        QTest::keyClicks(page->mobileField(), number);
    }
    // The number typed and the first code sent: the code step shows.
    void reachCodeStep()
    {
        typeNumber(newNumber);
        QTest::mouseClick(page->getCodeButton(), Qt::LeftButton);
        QTRY_COMPARE(page->steps()->currentIndex(), 1);
    }
    // No button follows: typing the whole code is what sends the change.
    void typeCode(const QString &code)
    {
        QLineEdit *field = page->codeInput()->field();
        field->clear();
        QTest::keyClicks(field, code);
    }

private Q_SLOTS:
    void init()
    {
        if (Flavor::isGlobal())
            QSKIP("the global flavour has no mobile number row");
        // Ticks of 5 ms instead of 1000 bring the whole countdown down to about a third of a
        // second. Set before the page is opened, so its countdown starts with the short interval.
        ChangeMobileLogic::setTickIntervalForTesting(5);
        // A failed init skips cleanup: the last fixture goes before the next one registers its
        // services, or its end would remove the new ones.
        f.reset();
        f = std::make_unique<AccountFixture>();
        openFromTheInfoPage();
        // Drops the messages and requests made while signing in and opening the pages, so the
        // exact lists and counts below hold only what the test caused.
        f->overlay->events.clear();
        f->service->clearLog();
    }
    void cleanup()
    {
        // The interval is shared by the whole process, so the normal second is put back.
        ChangeMobileLogic::setTickIntervalForTesting(1000);
        f.reset();
    }

    void onlyElevenCharactersEnableTheCodeRequest()
    {
        QCOMPARE(page->steps()->currentIndex(), 0);
        QCOMPARE(page->mobileField()->maxLength(), 11);
        QVERIFY(!page->getCodeButton()->isEnabled());
        // Ten characters; the single key after it adds the eleventh and enables the button.
        typeNumber(QStringLiteral("1390000111"));
        QVERIFY(!page->getCodeButton()->isEnabled());
        QTest::keyClick(page->mobileField(), Qt::Key_1);
        QVERIFY(page->getCodeButton()->isEnabled());
        page->mobileField()->clear();
        QVERIFY(!page->getCodeButton()->isEnabled());
        // The server judges the characters.
        typeNumber(QStringLiteral("abcdefghijk"));
        QVERIFY(page->getCodeButton()->isEnabled());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("changeMobilePrefix"))->text(), QStringLiteral("+86 "));
    }

    void theNumberMovesAfterTheRightCode()
    {
        // Has to be set before the code is requested, since it decides the next code sent.
        f->sms->setNextCode(QStringLiteral("246810"));
        reachCodeStep();
        // The service checked the signature and decrypted the number.
        const QJsonObject request = f->service->lastBody(sendCodePath);
        QCOMPARE(request.value(QStringLiteral("scene")).toString(), QStringLiteral("changeMobile"));
        QCOMPARE(f->sms->sent().last().mobile, newNumber);
        QVERIFY(f->overlay->events.contains(QStringLiteral("success:验证码已发送!")));
        QCOMPARE(page->sentToLabel()->text(), QStringLiteral("验证码已发送至 139 0000 1111"));

        // A wrong code keeps the step; typing the right one sends again.
        typeCode(QStringLiteral("135790"));
        QTRY_COMPARE(f->overlay->errors(), QStringList{QStringLiteral("验证码错误或已过期")});
        QCOMPARE(page->steps()->currentIndex(), 1);
        typeCode(QStringLiteral("246810"));
        QTRY_VERIFY(!page);
        const QJsonObject change = f->service->lastBody(changePath);
        QCOMPARE(change.value(QStringLiteral("msgId")).toString(), QStringLiteral("sms-1"));
        QCOMPARE(change.value(QStringLiteral("verifyCode")).toString(), QStringLiteral("246810"));
        QVERIFY(f->overlay->events.contains(QStringLiteral("success:手机号换绑成功")));
        // One request for the wrong code and one for the right one. Both rest on the single code
        // sent, hence the id sms-1.
        QCOMPARE(f->service->countOf(changePath), 2);
        QCOMPARE(f->account->data().account.value(QStringLiteral("mobile")).toString(), newNumber);
        QCOMPARE(f->navigator->currentPage(), info.data());
        QCOMPARE(info->mobileRow()->shownValue(), QStringLiteral("139****1111"));
    }

    // 59 down to 0 a step apart, then the resend label on the 61st step.
    void countdownThenResend()
    {
        QStringList labels;
        // Connected before the code is requested, or the first label would be missed. The signal
        // can come without a new label, so repeats and empty texts are skipped. On an empty list
        // value(-1) gives an empty string, which lets the first label in.
        connect(page->logic(), &ChangeMobileLogic::changed, this, [&labels, this] {
            if (page && !page->logic()->resendText().isEmpty() && labels.value(labels.size() - 1) != page->logic()->resendText())
                labels << page->logic()->resendText();
        });
        reachCodeStep();
        QVERIFY(!page->resendButton()->isEnabled());
        QTRY_VERIFY(page->logic()->canResend());
        QStringList expected;
        for (int seconds = 59; seconds >= 0; --seconds)
            expected << L()->loginResendCountdown(seconds);
        expected << QStringLiteral("重新获取验证码");
        QCOMPARE(labels, expected);
        // The expected texts come from the same localization as the page's, so one is also
        // compared with a literal.
        QCOMPARE(expected.first(), QStringLiteral("59S后可重新发送"));
        QVERIFY(page->resendButton()->isEnabled());
        QVERIFY(!page->logic()->isTimerRunning());

        // A resend that fails keeps the earlier request id, and its code still works.
        const QString firstCode = f->sms->lastCode();
        f->service->script(sendCodePath, TestService::failure(1, QStringLiteral("发送太频繁")));
        QTest::mouseClick(page->resendButton(), Qt::LeftButton);
        QTRY_COMPARE(f->overlay->errors(), QStringList{QStringLiteral("发送太频繁")});
        QCOMPARE(page->logic()->requestId(), QStringLiteral("sms-1"));
        // A failed send doesn't start a new countdown, so the user can try again at once.
        QVERIFY(page->resendButton()->isEnabled());
        typeCode(firstCode);
        QTRY_VERIFY(!page);
        QCOMPARE(f->service->lastBody(changePath).value(QStringLiteral("msgId")).toString(), QStringLiteral("sms-1"));
    }

    void leavingStopsTheCountdown()
    {
        reachCodeStep();
        // Watched separately from the page, to see that the logic is deleted too and doesn't live
        // on with its timer.
        QPointer<ChangeMobileLogic> logic = page->logic();
        QVERIFY(logic->isTimerRunning());
        int ticks = 0;
        connect(logic, &ChangeMobileLogic::changed, this, [&ticks] { ++ticks; });
        // The typed number would go: leaving asks first.
        AppDialog::setNextAnswerForTesting(true);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!page);
        QCOMPARE(AppDialog::shownForTesting().constLast().title, QStringLiteral("放弃已填写的内容？"));
        AppDialog::resetForTesting();
        QTRY_VERIFY(!logic);
        const int seen = ticks;
        // 60 ms is twelve ticks at 5 ms, so a countdown still running would have raised the count.
        QTest::qWait(60);
        QCOMPARE(ticks, seen);
        QCOMPARE(f->navigator->currentPage(), info.data());
    }

    void aNumberThatCannotBeEncryptedIsNeverSent()
    {
        // Calls the tab's logic directly, because the page won't request a code without eleven
        // characters. Code and request id are filled in, which leaves the empty number as the
        // reason for the refusal; the call gives false and no request goes out.
        QVERIFY(!TestEnv::await(f->logic()->changeMobile(QString(), QStringLiteral("123456"), QStringLiteral("sms-1"))));
        QCOMPARE(f->overlay->errors(), QStringList{QStringLiteral("未知错误")});
        QCOMPARE(f->service->countOf(changePath), 0);
    }
};

KESTROVA_TEST_MAIN(TestChangeMobilePage)
#include "tst_change_mobile_page.moc"
