// Inviting a student to bind WeChat from the student page, over the loopback service: the
// code and link rules, copying either, the rename guide, one invitation at a time, and
// undoing the binding.
#include "test_registry.h"
#include "member_screen_fixture.h"
#include "core/app/app_clipboard.h"
#include "core/app/deployment_settings.h"
#include "core/app/mine_prefs.h"
#include "core/app/flavor.h"
#include "ui/app/placeholder_page.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_invite_actions.h"
#include "ui/member/member_invite_button.h"
#include "ui/member/member_invite_code.h"
#include "ui/member/member_invite_link.h"

#include <QMimeData>
#include <stdexcept>

using namespace Qt::StringLiterals;
using TestEnv::await;

// Exercises inviting a student to bind WeChat and undoing the binding, through the button on the
// student page and through the rules for codes and links. A typical test seeds a student, opens
// the page, picks a row of the invitation sheet and then compares toasts, requests and copied
// text. The clipboard and the dialogs are replaced by process-wide test hooks: copied text is
// collected in a list, and a dialog takes an answer that must be set before the click that raises
// it. Both hooks are set up before a test and cleared after it.
class TestMemberInvite : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MemberScreenFixture> f;
    QPointer<MemberDetailPage> page;
    // Texts that reached the clipboard hook, oldest first. A failing copy throws before it
    // appends, so the list stays empty.
    QStringList copied;
    // Read by the hook at the moment of copying, so a test can switch it on after init() has
    // installed the hook.
    bool clipboardFails = false;

    // The record handed to the page says nothing about a binding. The bound state reaches the
    // button through the loaded detail, which is why the helper waits for loading to end.
    void open(bool bound = false)
    {
        FakeMemberApi::Student student{u"7"_s, u"王小明"_s, 0xFF4CAF50, 10, 2};
        student.bound = bound;
        f->members->addStudent(student);
        auto member = std::make_shared<Member>(u"王小明"_s);
        member->id = u"7"_s;
        page = MemberDetailPage::open(member);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading());
    }
    QString lastEvent() const { return f->overlay->events.isEmpty() ? QString() : f->overlay->events.constLast(); }
    QString lastError() const { return f->overlay->errors().isEmpty() ? QString() : f->overlay->errors().constLast(); }
    MemberInviteButton *button() const { return page->inviteButton(); }
    // Opens the invitation sheet and clicks the row with the given object name. The invitation
    // runs on after the return, so callers poll for its result.
    void choose(const QString &row)
    {
        QTest::mouseClick(button(), Qt::LeftButton);
        ModalSheet *sheet = nullptr;
        // The assignment is repeated on each poll, so the pointer is set as soon as the sheet is
        // up. The inner parentheses keep it a single expression.
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        QWidget *action = sheet->panel()->findChild<QWidget *>(row);
        QVERIFY(action);
        QTest::mouseClick(action, Qt::LeftButton);
    }
    // Stores a nickname ending in 5678, the last four digits of the stored mobile number. That
    // match is what makes the rename guide appear.
    void setDefaultNickname()
    {
        await(f->storage->setString(FramePrefs::userName, u"用户5678"_s));
        await(f->storage->setString(MinePrefs::mobile, u"13800005678"_s));
    }

private Q_SLOTS:
    void init()
    {
        // Skips before anything is built, so in other flavours there is neither a fixture nor a
        // clipboard hook.
        if (!Flavor::isChina())
            QSKIP("invitations exist in the china flavour only");
        f = std::make_unique<MemberScreenFixture>();
        AppDialog::resetForTesting();
        copied.clear();
        clipboardFails = false;
        AppClipboard::setHandlerForTesting([this](std::unique_ptr<QMimeData> data) {
            // Stands in for a clipboard that cannot be written. The invitation code has to turn
            // the exception into an error toast and end its busy state.
            if (clipboardFails)
                throw std::runtime_error("clipboard busy");
            copied << data->text();
        });
    }
    void cleanup()
    {
        // The page is destroyed while the fixture it works with still exists.
        delete page;
        f.reset();
        // The hook captures this object, so it is dropped here and does not outlive the test.
        AppClipboard::setHandlerForTesting({});
        AppDialog::resetForTesting();
    }

    // A bare text counts as a code when, once trimmed, it has 6 to 64 ASCII letters or digits;
    // five and sixty-five characters fall just outside. For a text with a "code" parameter, only
    // that parameter's value is judged by the same rule.
    void extractsTheCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        const QString longest = QString(64, u'a');
        QTest::newRow("padded six") << u"  AB12cd \n"_s << u"AB12cd"_s;
        QTest::newRow("five") << u"AB12c"_s << QString();
        QTest::newRow("sixty-four") << longest << longest;
        QTest::newRow("sixty-five") << longest + u"b"_s << QString();
        QTest::newRow("hyphen") << u"AB-123"_s << QString();
        QTest::newRow("chinese") << u"学员AB1234"_s << QString();
        QTest::newRow("code of a URL") << u"https://example.org/invite?x=1&code=Q7K2M9"_s << u"Q7K2M9"_s;
        QTest::newRow("code of any scheme") << u"weixin://bind?code=ABC123"_s << u"ABC123"_s;
        // The parameter is decoded before it is trimmed, so the encoded spaces around the code
        // disappear.
        QTest::newRow("encoded code") << u"https://example.org/i?code=%20ABC123%20"_s << u"ABC123"_s;
        // The id would pass as a code by itself, but a link is only searched for its "code"
        // parameter.
        QTest::newRow("link without code") << u"https://example.org/invite?id=ABC123"_s << QString();
        // The parameter's "12" is too short, and the text before the question mark is not tried
        // instead, so there is no code.
        QTest::newRow("the parameter wins") << u"ABC123?code=12"_s << QString();
        QTest::newRow("blank") << u"   "_s << QString();
    }
    void extractsTheCode()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        // An absent code is compared as an empty string. The two can't be confused, since an
        // accepted code has at least six characters.
        QCOMPARE(extractMemberInviteCode(text).value_or(QString()), code);
    }

    void acceptsOnlyOfficialLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("accepted");
        // The rows use the first two hosts of the settings, so the list must hold at least two.
        const QStringList hosts = DeploymentSettings::wechatUrlLinkHosts();
        QTest::newRow("first host") << u"https://%1/AbC123"_s.arg(hosts[0]) << true;
        QTest::newRow("second host, spaces") << u"  https://%1/x  "_s.arg(hosts[1]) << true;
        // Scheme and host are compared without regard to case.
        QTest::newRow("upper case") << u"HTTPS://%1/AbC123"_s.arg(hosts[0].toUpper()) << true;
        QTest::newRow("http") << u"http://%1/AbC123"_s.arg(hosts[0]) << false;
        // An accepted link needs something after the slash; a bare host, with or without the
        // slash, leads to no invitation.
        QTest::newRow("only a slash") << u"https://%1/"_s.arg(hosts[0]) << false;
        QTest::newRow("no path") << u"https://%1"_s.arg(hosts[0]) << false;
        // The host must match exactly: neither an extra label in front of an official host nor a
        // longer name beginning with one will do.
        QTest::newRow("subdomain") << u"https://evil.%1/AbC123"_s.arg(hosts[0]) << false;
        QTest::newRow("host as a prefix") << u"https://%1.evil.com/AbC123"_s.arg(hosts[0]) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void acceptsOnlyOfficialLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, accepted);
        QCOMPARE(isOfficialWechatMiniProgramUrlLink(link), accepted);
    }

    void copiesACode_data()
    {
        QTest::addColumn<bool>("asUrl");
        QTest::newRow("bare") << false;
        QTest::newRow("in a URL") << true;
    }
    void copiesACode()
    {
        QFETCH(bool, asUrl);
        // The service may answer with the code itself or with a URL that contains it. In both
        // cases the clipboard must receive the bare code.
        f->members->setInviteCodeAsUrl(asUrl);
        open();
        QCOMPARE(button()->text(), u"邀请绑定"_s);
        choose(u"memberInviteCopyCode"_s);
        QTRY_COMPARE(lastEvent(), u"success:邀请码已复制，7 天内有效"_s);
        QCOMPARE(f->overlay->events.constFirst(), u"loading:生成邀请码..."_s);
        QCOMPARE(copied, QStringList{f->members->inviteCodeOf(u"7"_s)});
        QCOMPARE(f->service->requestsTo(u"invite/generate"_s).constFirst().query.queryItemValue(u"memberId"_s),
                 u"7"_s);
    }

    // Three ways to fail: "ABC" is too short to be a code, the service refuses with a message of
    // its own, which is shown as it is, and the clipboard throws after a valid code has arrived.
    void codeFailures_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<bool>("clipboardFails");
        QTest::addColumn<QString>("error");
        QTest::newRow("no valid code") << TestService::envelope(u"ABC"_s) << false << u"生成邀请码失败"_s;
        QTest::newRow("refused") << TestService::failure(1, u"学员不存在"_s) << false << u"学员不存在"_s;
        QTest::newRow("clipboard") << TestService::envelope(u"ABC123"_s) << true << u"复制邀请码失败，请稍后重试"_s;
    }
    void codeFailures()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(bool, clipboardFails);
        QFETCH(QString, error);
        open();
        // The fetched variable hides the member of the same name, and the hook reads the member.
        this->clipboardFails = clipboardFails;
        f->service->script(u"invite/generate"_s, reply);
        choose(u"memberInviteCopyCode"_s);
        // Compares the full list, so each failure must be reported exactly once.
        QTRY_COMPARE(f->overlay->errors(), QStringList{error});
        QVERIFY(copied.isEmpty());
        // A failure must release the guard, or no further invitation could be started from this
        // page.
        QVERIFY(!button()->actions()->isBusy());
    }

    // The second of two quick invitations does nothing, whichever way it goes.
    void oneInvitationAtATime()
    {
        open();
        TestService::Reply held = TestService::envelope(u"ABC123"_s);
        held.hold = true;
        f->service->script(u"invite/generate"_s, held);
        MemberInviteActions *actions = button()->actions();
        actions->generateAndCopyInviteCode();
        // Waits until the first request has arrived, so that the next two calls surely fall while
        // it is unanswered.
        QTRY_COMPARE(f->service->countOf(u"invite/generate"_s), 1);
        // Called on the actions object, past the button and the sheet, so the guard is tested
        // where it is kept. It covers codes and links together.
        actions->generateAndCopyInviteCode();
        actions->generateAndCopyInviteUrlLink();
        f->service->releaseHeld();
        QTRY_COMPARE(copied, QStringList{u"ABC123"_s});
        // Leaves time for a request wrongly started by the later calls to show up in the counts.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(u"invite/generate"_s), 1);
        QCOMPARE(f->service->countOf(u"invite/generateUrlLink"_s), 0);
    }

    void copiesALink()
    {
        open();
        choose(u"memberInviteCopyLink"_s);
        QTRY_COMPARE(lastEvent(), u"success:关联邀请已复制，请粘贴到微信发送给学员"_s);
        QCOMPARE(copied.size(), 1);
        QVERIFY(isOfficialWechatMiniProgramUrlLink(copied[0]));
        // A name of the tutor's own choosing asks nothing.
        QVERIFY(AppDialog::shownForTesting().isEmpty());
    }

    void linkFailures_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<bool>("clipboardFails");
        QTest::addColumn<QStringList>("errors");
        const QString host = DeploymentSettings::wechatUrlLinkHosts().constFirst();
        QTest::newRow("empty") << TestService::envelope(u" "_s) << false << QStringList{u"生成邀请码失败"_s};
        // A refused link reports twice, first the service's message and then the general one,
        // whereas a refused code reports only the service's message.
        QTest::newRow("refused") << TestService::failure(1, u"学员不存在"_s) << false
                                 << QStringList{u"学员不存在"_s, u"生成邀请码失败"_s};
        // The service's answer is held to the same link rule as above: plain http or a foreign
        // host is reported as invalid and is not copied.
        QTest::newRow("http") << TestService::envelope(u"http://%1/abc"_s.arg(host)) << false
                              << QStringList{u"生成的微信邀请链接无效，请稍后重试"_s};
        QTest::newRow("other host") << TestService::envelope(u"https://example.org/abc"_s) << false
                                    << QStringList{u"生成的微信邀请链接无效，请稍后重试"_s};
        QTest::newRow("clipboard") << TestService::envelope(u"https://%1/abc"_s.arg(host)) << true
                                   << QStringList{u"操作失败，请稍后再试"_s};
    }
    void linkFailures()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(bool, clipboardFails);
        QFETCH(QStringList, errors);
        open();
        this->clipboardFails = clipboardFails;
        f->service->script(u"invite/generateUrlLink"_s, reply);
        choose(u"memberInviteCopyLink"_s);
        // The order matters as well as the number of messages.
        QTRY_COMPARE(f->overlay->errors(), errors);
        QVERIFY(copied.isEmpty());
        QVERIFY(!button()->actions()->isBusy());
    }

    // "用户" and the mobile's last four digits: the guide asks first. Later goes on, going to
    // edit waits for the account page, and closing the guide stops.
    void renameGuideBeforeALink()
    {
        setDefaultNickname();
        open();
        // False is the guide's cancel button, "稍后": the link is made with the nickname as it
        // stands.
        AppDialog::setNextAnswerForTesting(false);
        choose(u"memberInviteCopyLink"_s);
        QTRY_COMPARE(copied.size(), 1);
        QCOMPARE(AppDialog::shownForTesting().size(), 1);
        const AppDialogRequest guide = AppDialog::shownForTesting().constFirst();
        QCOMPARE(guide.title, u"建议修改昵称"_s);
        QVERIFY(guide.content.startsWith(u"你当前昵称是「用户5678」"_s));
        QCOMPARE(guide.cancelText, u"稍后"_s);
        QCOMPARE(guide.confirmText, u"去修改"_s);
        // A click beside the guide must not close it.
        QVERIFY(!guide.barrierDismissible);

        // No answer at all, as when the guide is closed without a choice. The request count stays
        // at the 1 left by the first round.
        AppDialog::setNextAnswerForTesting(std::nullopt);
        choose(u"memberInviteCopyLink"_s);
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 2);
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(u"invite/generateUrlLink"_s), 1);
        QCOMPARE(copied.size(), 1);

        // True is the confirm button, "去修改", which opens the account page and leaves the
        // invitation waiting.
        AppDialog::setNextAnswerForTesting(true);
        choose(u"memberInviteCopyLink"_s);
        PlaceholderPage *account = nullptr;
        QTRY_VERIFY((account = f->window->findChild<PlaceholderPage *>()));
        QCOMPARE(account->property("routeName").toString(), u"/userInfoPage"_s);
        QTest::qWait(50);
        // Still 1 while the account page is open, so the link has not been requested yet.
        QCOMPARE(f->service->countOf(u"invite/generateUrlLink"_s), 1);
        // Closing the page resumes the invitation. The stored nickname is still the default one,
        // so coming back is enough and a changed name is not required.
        account->close();
        QTRY_COMPARE(copied.size(), 2);
    }

    void otherNamesAskNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("own name") << u"王老师"_s;
        // Has the default form, but 1234 does not match the mobile's 5678, so it counts as a
        // chosen name.
        QTest::newRow("other digits") << u"用户1234"_s;
        QTest::newRow("empty") << QString();
    }
    void otherNamesAskNothing()
    {
        QFETCH(QString, name);
        await(f->storage->setString(FramePrefs::userName, name));
        await(f->storage->setString(MinePrefs::mobile, u"13800005678"_s));
        open();
        // True means that the invitation may go on. No answer was set for a dialog, because none
        // may be shown.
        QVERIFY(await(button()->actions()->prepareInviterName()));
        QVERIFY(AppDialog::shownForTesting().isEmpty());
    }

    void unbinds()
    {
        open(/*bound=*/true);
        QCOMPARE(button()->text(), u"已绑定"_s);
        // The first click is declined in the dialog, so no request may leave the page.
        AppDialog::setNextAnswerForTesting(false);
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(AppDialog::shownForTesting()[0].confirmText, u"解除绑定"_s);
        QCOMPARE(f->service->countOf(u"member/unbindWechat"_s), 0);

        f->service->script(u"member/unbindWechat"_s, TestService::failure(500, u"系统繁忙"_s));
        AppDialog::setNextAnswerForTesting(true);
        QTest::mouseClick(button(), Qt::LeftButton);
        // The toast carries the page's own text and not the service's "系统繁忙", and the button keeps
        // showing the binding.
        QTRY_COMPARE(f->overlay->errors(), QStringList{u"解绑失败"_s});
        QCOMPARE(button()->text(), u"已绑定"_s);

        // The scripted failure served one request only, so this third attempt is answered by the
        // fake service and changes its student.
        AppDialog::setNextAnswerForTesting(true);
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(lastEvent(), u"success:已解绑微信"_s);
        QCOMPARE(button()->text(), u"邀请绑定"_s);
        QCOMPARE(f->service->lastBody(u"member/unbindWechat"_s), (QJsonObject{{u"memberId"_s, u"7"_s}}));
        // Checks the service's own student too, so the new button text is backed by a real change
        // there.
        QVERIFY(!f->members->student(u"7"_s)->bound);
        // The next detail load decides again.
        f->members->student(u"7"_s)->bound = true;
        // The student was bound again behind the page's back, and the reload must replace the
        // unbound state the page had set for itself.
        QVERIFY(await(page->loadDetail()));
        QCOMPARE(button()->text(), u"已绑定"_s);
    }
};

KESTROVA_TEST_MAIN(TestMemberInvite)
#include "tst_member_invite.moc"
