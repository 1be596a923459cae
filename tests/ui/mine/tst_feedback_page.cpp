// The feedback page over "/FeedbackPage": choosing issue types, the text's limits, the checks
// in order and the submission to the loopback service, accepted, refused and failed.
#include "test_registry.h"
#include "test_env.h"
#include "core/app/clock.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/service/app_dialog_presenter.h"
#include "core/service/user_state_service.h"
#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "fake_account_api.h"
#include "session_fixture.h"
#include "ui/app/main_window.h"
#include "ui/dialog/app_dialog.h"
#include "ui/mine/feedback_logic.h"
#include "ui/mine/new_feedback_page.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The same path serves to script a reply and to count the requests sent, so both uses speak of one
// endpoint.
const QString feedbackPath = QStringLiteral("feedback/submit");
// Compared as a whole overlay event, so the "error:" kind stands in front of the text just as the
// fixture logs it.
const QString feedbackFailedToast = QStringLiteral("error:提交失败，请稍后再试");
} // namespace

// Qt Test runs init() before and cleanup() after each case and each data row, so a case starts
// with its own service, window and empty page stack. The cases then go the same way: openPage(),
// chooseTags(), fill(), a click on one of the two submit buttons, and a look at the overlay's
// events, the requests logged and the page itself. A slot ending in _data supplies the rows for
// the slot of the same name.
class TestFeedbackPage : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionFixture> f;
    // Built from f's service and api, so cleanup() releases it before f.
    std::unique_ptr<FakeAccountApi> account;
    std::unique_ptr<MainWindow> window;
    // Not deleted by the tests. The locator shares it through a pointer whose deleter does
    // nothing, and the pointer is of no use once the window has been reset.
    Navigator *navigator = nullptr;
    // Becomes null when the page is deleted, which lets a case ask about the page after it has
    // closed.
    QPointer<NewFeedbackPage> page;

    void openPage()
    {
        navigator->push(QStringLiteral("/FeedbackPage"));
        // Read straight after the push, so the new page has to be current by then. The cast gives
        // null if the route made another kind of page.
        page = qobject_cast<NewFeedbackPage *>(navigator->currentPage());
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Indexes are the chips' positions on the page and are clicked in the order given: {3, 0}
    // clicks the fourth chip, then the first. A click on a chosen chip un-chooses it.
    void chooseTags(const QList<int> &indexes)
    {
        for (int index : indexes)
            click(page->chips().at(index));
    }
    void fill(const QString &content, const QString &contact)
    {
        page->contentField()->setPlainText(content);
        page->contactField()->setText(contact);
    }
    // Collects in the order the chips stand on the page, while the logic's selectedTags() keeps
    // the order of choosing. The two lists can hold the same types and still differ.
    QStringList chosenOnScreen() const
    {
        QStringList chosen;
        for (QPushButton *chip : page->chips())
            if (chip->property("selected").toBool())
                chosen << chip->text();
        return chosen;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SessionFixture>();
        account = std::make_unique<FakeAccountApi>(*f->service, *f->api);
        f->setToken(f->api->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0));
        window = std::make_unique<MainWindow>();
        window->resize(960, 640);
        window->show();
        window->activateWindow();
        // A failed check here makes Qt Test skip the case, so no case runs against an inactive
        // window.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const RouteTable app = RouteGet::getPages();
        // The table has a blank home and the app's own factory for the feedback page. The page is
        // thus made exactly as the app makes it, while no other route can be opened by name. The
        // factory is read through find() without a null check, so the app must have the route
        // registered.
        RouteTable routes;
        routes.add(QStringLiteral("/home"), [](const QVariant &) { return new Page; });
        routes.add(QStringLiteral("/FeedbackPage"), app.find(QStringLiteral("/FeedbackPage"))->factory);
        navigator = new Navigator(routes, window->pageStack(), window.get());
        // Puts the home at the bottom of the stack, so that the feedback page is pushed over
        // something it can close back to.
        navigator->replaceAll(QStringLiteral("/home"));
        auto &locator = ServiceLocator::instance();
        // The empty deleter keeps the shared pointer from destroying the navigator when the
        // locator drops its entry.
        locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        locator.put(std::make_shared<UserStateService>(*f->storage, Clock::system()));
        AppDialog::install();
        // Last step of the set-up: the requests counted in a case are those made after this point.
        f->service->clearLog();
    }
    void cleanup()
    {
        // The login dialog's state is static and would outlive the case. The expired session case
        // ends with a click on cancel, and this waits until the dialog has really gone.
        QTRY_VERIFY(!PageRequest::isLoginDialogShowing());
        // The window goes first, so its pages are destroyed while the services in the locator and
        // the fixture are still there.
        window.reset();
        auto &locator = ServiceLocator::instance();
        locator.remove<RouteNavigator>();
        locator.remove<UserStateService>();
        locator.remove<AppDialogPresenter>();
        // Takes back the English strings one case installs, since the other cases compare Chinese
        // texts.
        updateGlobalL(nullptr);
        account.reset();
        f.reset();
    }

    void routeOpensThePageWithItsRegisteredController()
    {
        openPage();
        QVERIFY(page);
        // The page must use the very controller the locator hands out, not a second one with its
        // own state.
        QCOMPARE(locate<FeedbackLogic>(), page->logic());
        auto *title = page->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        QCOMPARE(title->text(), QStringLiteral("意见反馈"));
        QStringList chips;
        for (QPushButton *chip : page->chips())
            chips << chip->text();
        QCOMPARE(chips, (QStringList{QStringLiteral("功能建议"), QStringLiteral("界面优化"), QStringLiteral("操作问题"),
                                     QStringLiteral("程序错误"), QStringLiteral("其他问题")}));
        QCOMPARE(page->barSubmit()->text(), QStringLiteral("提交"));
        QCOMPARE(page->submitButton()->text(), QStringLiteral("提交反馈"));
        QCOMPARE(page->counter()->text(), QStringLiteral("0/500"));
        page->close();
        // Closing the page has to take its controller out of the locator as well; the wait allows
        // for that happening in a later turn of the event loop.
        QTRY_VERIFY(!locate<FeedbackLogic>());
    }

    void atMostThreeTypesInTheOrderChosen()
    {
        openPage();
        // Chosen out of page order on purpose, so that a list sorted by position would fail the
        // next comparison.
        chooseTags({3, 0, 1});
        const QStringList three{QStringLiteral("程序错误"), QStringLiteral("功能建议"), QStringLiteral("界面优化")};
        QCOMPARE(page->logic()->selectedTags(), three);
        // A fourth is refused without a word.
        chooseTags({4});
        QCOMPARE(page->logic()->selectedTags(), three);
        // No event of any kind: neither a toast nor an error tells of the refusal.
        QVERIFY(f->overlay->events.isEmpty());
        QCOMPARE(chosenOnScreen().size(), 3);
        QVERIFY(!page->chips().at(4)->property("selected").toBool());
        // Un-choosing frees a place.
        chooseTags({0, 4});
        QCOMPARE(page->logic()->selectedTags(),
                 (QStringList{QStringLiteral("程序错误"), QStringLiteral("界面优化"), QStringLiteral("其他问题")}));
        // The same three in page order: 1, 3, 4.
        QCOMPARE(chosenOnScreen(), (QStringList{QStringLiteral("界面优化"), QStringLiteral("程序错误"),
                                                QStringLiteral("其他问题")}));
    }

    void checksInOrderSendNothing_data()
    {
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no type before anything else") << false << QString() << QString() << QStringLiteral("请选择问题类型");
        // Trimming leaves nothing, so the text counts as missing, not as too short. The contact is
        // filled in to keep its check out of the result.
        QTest::newRow("white space only") << true << QStringLiteral(" \n\t ") << QStringLiteral("微信")
                                          << QStringLiteral("请输入反馈内容");
        // Nine characters remain of a longer raw text, one below the minimum of ten, so the length
        // is taken after trimming.
        QTest::newRow("nine after trimming") << true << QStringLiteral("  一二三四五六七八九 \n") << QString()
                                             << QStringLiteral("反馈内容至少10个字");
        // Exactly ten passes the length check, and the two spaces of the contact count as no
        // contact.
        QTest::newRow("ten, contact blank") << true << QStringLiteral("一二三四五六七八九十") << QStringLiteral("  ")
                                            << QStringLiteral("请留下您的联系方式");
        // Five emoji are ten UTF-16 units: long enough.
        QTest::newRow("emoji by units") << true << QStringLiteral("😀😀😀😀😀") << QString()
                                        << QStringLiteral("请留下您的联系方式");
    }
    void checksInOrderSendNothing()
    {
        QFETCH(bool, tagged);
        QFETCH(QString, content);
        QFETCH(QString, contact);
        QFETCH(QString, toast);
        openPage();
        if (tagged)
            chooseTags({1});
        fill(content, contact);
        click(page->submitButton());
        // The whole event list is compared: one toast for the first check that fails, with no
        // loading overlay before it and no second message after it.
        QTRY_COMPARE(f->overlay->events, QStringList{QStringLiteral("toast:") + toast});
        // Gives a request sent by mistake time to arrive before the count is taken.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(feedbackPath), 0);
        QCOMPARE(navigator->currentPage(), page.data());
    }

    void acceptedFeedbackIsSentTrimmedAndClosesThePage()
    {
        openPage();
        chooseTags({3, 0});
        fill(QStringLiteral("  \n第一行的问题描述\n  第二行 还有内容  \n"), QStringLiteral(" 微信 kq_01 "));
        click(page->barSubmit());
        // A closed page may already be deleted, so a null pointer counts as closed too.
        QTRY_VERIFY(!page || page->isClosed());
        QCOMPARE(account->data().feedback.size(), 1);
        // Both ends are trimmed, but the line break and the two spaces opening the second line
        // stay. The types are joined by a comma in the order chosen, 3 before 0. Comparing the
        // whole object also catches a field too many.
        QCOMPARE(account->data().feedback.first(),
                 (QJsonObject{{QStringLiteral("type"), QStringLiteral("程序错误,功能建议")},
                              {QStringLiteral("contactInfo"), QStringLiteral("微信 kq_01")},
                              {QStringLiteral("msg"), QStringLiteral("第一行的问题描述\n  第二行 还有内容")}}));
        QVERIFY(f->overlay->events.first().startsWith(QStringLiteral("loading:")));
        QCOMPARE(f->overlay->events.last(), QStringLiteral("success:提交成功"));
    }

    // The kinds differ in where the failure arises: 0 is a refusal by the account fake, 1 a
    // successful envelope with null data, 2 an error envelope with a message, 3 a bare HTTP error.
    // The helperErrors column lists the errors expected before the page's own failure text.
    void refusedOrFailedKeepsEverything_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("helperErrors");
        QTest::newRow("refused") << 0 << QStringList{};
        QTest::newRow("no data") << 1 << QStringList{};
        QTest::newRow("server error") << 2 << QStringList{QStringLiteral("服务繁忙")};
        QTest::newRow("http 500") << 3 << QStringList{};
    }
    void refusedOrFailedKeepsEverything()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, helperErrors);
        if (kind == 0)
            account->data().feedbackAccepted = false;
        else if (kind == 1)
            f->service->script(feedbackPath, TestService::envelope(QJsonValue::Null));
        else if (kind == 2)
            f->service->script(feedbackPath, TestService::failure(1, QStringLiteral("服务繁忙")));
        else {
            f->service->script(feedbackPath, TestService::raw(500, "busy"));
        }
        openPage();
        chooseTags({2, 4});
        fill(QStringLiteral("导出的表格打不开，请帮忙看看"), QStringLiteral("13800001111"));
        click(page->submitButton());
        QTRY_COMPARE(f->overlay->events.last(), feedbackFailedToast);
        // One request for one click: a failure is not retried behind the user's back.
        QCOMPARE(f->service->countOf(feedbackPath), 1);
        // The request helper spoke first; the failure text comes last and replaces it.
        QStringList errors = f->overlay->errors();
        // Drops the page's own failure text, leaving what the request helper said.
        errors.removeLast();
        // For the HTTP error just the number of messages is checked, not the wording, so the row's
        // empty helperErrors is not used.
        if (kind == 3)
            QCOMPARE(errors.size(), 1);
        else
            QCOMPARE(errors, helperErrors);
        QVERIFY(page && !page->isClosed());
        QCOMPARE(page->logic()->selectedTags(), (QStringList{QStringLiteral("操作问题"), QStringLiteral("其他问题")}));
        QCOMPARE(page->contentField()->toPlainText(), QStringLiteral("导出的表格打不开，请帮忙看看"));
        QCOMPARE(page->contactField()->text(), QStringLiteral("13800001111"));
    }

    void expiredSessionAsksToSignInThenSaysItFailed()
    {
        // Replaces the valid token from init() before the page opens, so the submission itself is
        // what meets the refused session.
        f->setToken(QStringLiteral("revoked-token"));
        openPage();
        chooseTags({0});
        fill(QStringLiteral("希望可以按周导出课表"), QStringLiteral("邮箱 a@b.cn"));
        click(page->submitButton());
        QTRY_VERIFY(PageRequest::isLoginDialogShowing());
        QTRY_COMPARE(f->overlay->events.last(), feedbackFailedToast);
        QVERIFY(page && !page->isClosed());
        QCOMPARE(page->contentField()->toPlainText(), QStringLiteral("希望可以按周导出课表"));
        auto *cancel = window->findChild<QPushButton *>(QStringLiteral("appDialogCancel"));
        QVERIFY(cancel);
        // Closes the dialog, which cleanup() waits for.
        click(cancel);
    }

    void englishInterfaceSendsEnglishTypes()
    {
        // Installed before the page is opened, so its chips are built with the English strings in
        // force.
        updateGlobalL(lookupAppLocalizations(QLocale(QLocale::English)));
        openPage();
        chooseTags({3, 0});
        fill(QStringLiteral("The export button does nothing"), QStringLiteral("me@example.com"));
        click(page->submitButton());
        QTRY_COMPARE(account->data().feedback.size(), 1);
        const QString sent = account->data().feedback.first().value(QStringLiteral("type")).toString();
        const auto en = L();
        // Expected from the strings in force, in the order chosen: chip 3 is the bug type, chip 0
        // the suggestion.
        QCOMPARE(sent, en->feedbackTagBug() + QLatin1Char(',') + en->feedbackTagSuggestion());
        QVERIFY(!sent.contains(QStringLiteral("程序错误")));
    }

    void textStopsAtFiveHundredCharactersAndFiveLines()
    {
        openPage();
        FeedbackContentField *field = page->contentField();
        // A family emoji is one character of five code points.
        const QString family = QStringLiteral("👨‍👩‍👧");
        QString long_;
        for (int i = 0; i < 400; ++i)
            long_ += family;
        field->setFocus();
        // Far beyond 500 code units, well within 500 characters.
        field->insertPlainText(long_);
        // Each family emoji takes 8 UTF-16 units, so 400 of them are 3200 units and still arrive
        // uncut.
        QCOMPARE(field->toPlainText(), long_);
        QCOMPARE(page->counter()->text(), QStringLiteral("400/500"));
        for (int i = 0; i < 101; ++i)
            long_ += family;
        // The text has grown to 501 emoji; mid() skips the 3200 units already in the field and
        // inserts the remaining 101. 100 of them fit and the last is dropped whole, not cut inside
        // its joined code points.
        field->insertPlainText(long_.mid(400 * family.size()));
        QCOMPARE(field->toPlainText(), long_.left(long_.size() - family.size()));
        QCOMPARE(page->counter()->text(), QStringLiteral("500/500"));
        QCOMPARE(page->logic()->contentText(), field->toPlainText());

        // Typing in front of a full text is refused; the text after the cursor stays whole.
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(0);
        field->setTextCursor(cursor);
        // Accepting "ab" and cutting the end to fit would also give a text within the limit, which
        // is why the next check compares the text and not its length.
        QTest::keyClicks(field, QStringLiteral("ab"));
        QCOMPARE(field->toPlainText(), long_.left(long_.size() - family.size()));

        // The field's height once the layout has followed the text.
        const auto settledHeight = [field](const QString &text) {
            field->setPlainText(text);
            // A height that does not settle within the time limit gives -1, which the ordering
            // check below turns into a failure.
            const bool settled
                = QTest::qWaitFor([field] { return field->height() == field->sizeHint().height(); },
                                  TestEnv::stateWaitMs);
            return settled ? field->height() : -1;
        };
        const int oneLine = settledHeight(QStringLiteral("一"));
        const int fourLines = settledHeight(QStringLiteral("一\n二\n三\n四"));
        const int fiveLines = settledHeight(QStringLiteral("一\n二\n三\n四\n五"));
        QVERIFY(oneLine > 0 && oneLine < fourLines && fourLines < fiveLines);
        // Eight lines are as high as five. The check above has shown fiveLines to be positive, so
        // two timeouts of -1 cannot pass as equal here.
        QCOMPARE(settledHeight(QStringLiteral("一\n二\n三\n四\n五\n六\n七\n八")), fiveLines);
        QCOMPARE(field->visibleLines(), FeedbackContentField::maximumLines);
    }
};

KESTROVA_TEST_MAIN(TestFeedbackPage)
#include "tst_feedback_page.moc"
