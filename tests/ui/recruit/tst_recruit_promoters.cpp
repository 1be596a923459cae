// The promoters of an activity against the test service: the cards and their figures, both
// layouts, a non-recruiting activity, adding and editing (a failed save keeps what was typed),
// disabling and enabling, and generating a code before the promoter's poster.
#include "test_registry.h"
#include "core/service/recruit_api_service.h"
#include "recruit_fixture.h"
#include "ui/dialog/app_dialog.h"
#include "ui/recruit/recruit_activity_poster_page.h"
#include "ui/recruit/recruit_promoter_card.h"
#include "ui/recruit/recruit_promoter_editor.h"
#include "ui/recruit/recruit_promoter_page.h"
#include "ui/widgets/elided_label.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Runs the promoter page against a scripted test service and checks both sides: the cards and
// dialogs on the screen, and the requests the service received. A test registers an activity, adds
// promoters to it, pushes the page and waits for its load; then it works through card menus, the
// editor sheet and confirmation dialogs. Overlay messages are read from a list of recorded events.
// Counting requests before and after a step shows whether the page reloaded its list.
class TestRecruitPromoters : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitFixture> fx;
    QPointer<RecruitPromoterPage> page;
    // Set by activityOf() and used by addPromoter(), so an activity must exist before promoters
    // are added.
    QString activityId;
    const QString listPath = QStringLiteral("recruit/promoter/list");

    // The activity goes into the service first and is read back from there, so the page gets it
    // with the id the service gave it. Status 1 is the recruiting case in these tests and 2 the
    // one that is not.
    RecruitActivity activityOf(int status)
    {
        activityId = fx->recruit->addActivity({{QStringLiteral("title"), QStringLiteral("暑期钢琴体验课")},
                                               {QStringLiteral("status"), status}});
        return RecruitActivity::fromJson(fx->recruit->activity(activityId));
    }
    // Opens on an activity without promoters. Tests that need cards at the first load call
    // activityOf() and addPromoter() first and then push the page themselves.
    void openPage(int status = 1)
    {
        page = new RecruitPromoterPage(activityOf(status));
        fx->navigator->pushPage(page);
        QTRY_VERIFY(!page->isLoading());
    }
    // The name is inserted after the extra fields are copied, so it wins over a promoterName among
    // them.
    QString addPromoter(const QString &name, const QJsonObject &extra = {}, const QJsonObject &stats = {})
    {
        QJsonObject promoter = extra;
        promoter.insert(u"promoterName", name);
        return fx->recruit->addPromoter(activityId, promoter, stats);
    }
    QList<RecruitPromoterCard *> cards() const { return page->findChildren<RecruitPromoterCard *>(); }
    // Compares the full text, because an elided label may paint a shortened name. An empty string
    // finds the promoter without a name, and null means that no card matches.
    RecruitPromoterCard *cardOf(const QString &name) const
    {
        for (RecruitPromoterCard *card : cards())
            if (card->findChild<ElidedLabel *>(QStringLiteral("recruitPromoterName"))->fullText() == name)
                return card;
        return nullptr;
    }
    static QString textIn(QWidget *parent, const char *name)
    {
        auto *label = parent->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    static QStringList tagsOf(RecruitPromoterCard *card)
    {
        QStringList tags;
        for (QLabel *tag : card->findChildren<QLabel *>(QStringLiteral("recruitPromoterTag")))
            tags << tag->text();
        return tags;
    }
    // A card without a menu gives an empty list.
    static QStringList menuOf(RecruitPromoterCard *card)
    {
        QStringList entries;
        if (card->actionsMenu())
            for (QAction *action : card->actionsMenu()->actions())
                entries << action->text();
        return entries;
    }
    // Fires the action directly without opening the menu. The card must have a menu; an entry that
    // is not there triggers nothing, and the caller's next wait then fails.
    static void trigger(RecruitPromoterCard *card, const QString &entry)
    {
        for (QAction *action : card->actionsMenu()->actions())
            if (action->text() == entry)
                action->trigger();
    }
    // Null while no sheet is up or while the sheet holds some other panel, so tests wait on it
    // both for the first opening and for the return after a failed save.
    RecruitPromoterEditor *editor() const
    {
        return fx->sheet() ? qobject_cast<RecruitPromoterEditor *>(fx->sheet()->panel()) : nullptr;
    }
    QStringList editorValues() const
    {
        return {editor()->findChild<QLineEdit *>(QStringLiteral("recruitPromoterNameField"))->text(),
                editor()->findChild<QLineEdit *>(QStringLiteral("recruitPromoterPhoneField"))->text(),
                editor()->findChild<QPlainTextEdit *>(QStringLiteral("recruitPromoterRemarkField"))->toPlainText()};
    }
    // Replaces all three values, so an empty argument leaves its field empty. The phone is sent
    // key by key, while the name and the remark are put in as whole texts.
    void fillEditor(const QString &name, const QString &phone, const QString &remark)
    {
        auto *nameField = editor()->findChild<QLineEdit *>(QStringLiteral("recruitPromoterNameField"));
        nameField->clear();
        nameField->insert(name);
        auto *phoneField = editor()->findChild<QLineEdit *>(QStringLiteral("recruitPromoterPhoneField"));
        phoneField->clear();
        QTest::keyClicks(phoneField, phone);
        editor()->findChild<QPlainTextEdit *>(QStringLiteral("recruitPromoterRemarkField"))->setPlainText(remark);
    }
    void pressSave() { recruitClick(editor()->findChild<QPushButton *>(QStringLiteral("recruitPromoterEditorOk"))); }

private Q_SLOTS:
    void init() { fx = std::make_unique<RecruitFixture>(); }
    void cleanup()
    {
        // The prepared answers and the list of shown dialogs are reached through static functions
        // and do not belong to the fixture. Resetting them keeps one test's dialogs out of the
        // next one's count.
        AppDialog::resetForTesting();
        fx.reset();
        QVERIFY(!page);
    }

    void cardFigures_data()
    {
        QTest::addColumn<QJsonObject>("stats");
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("rates");
        // Three of the four figures are missing from the JSON and must read 0. Zero counts keep
        // their tags, except the loss tag, which is left out at 0.
        QTest::newRow("missing counts read 0, no loss tag")
            << QJsonObject{{QStringLiteral("scanCount"), 12}, {QStringLiteral("lostCount"), 0}}
            << QStringList{u"12"_s, u"0"_s, u"0"_s, u"0"_s}
            << QStringList{u"有效 0"_s, u"跟进 0"_s, u"预约 0"_s, u"试听 0"_s, u"报名 0"_s} << "留资率 0% · 报名转化率 0%";
        // The scan count comes as the text "30" and must read like a number. Two losses add the
        // sixth tag. A rate is cut to one decimal, 12.34 to 12.3%, and a whole 40 shows no
        // decimal.
        QTest::newRow("texts, a loss, one decimal")
            << QJsonObject{{QStringLiteral("scanCount"), QStringLiteral("30")}, {QStringLiteral("shareVisitCount"), 4},
                           {QStringLiteral("visitorCount"), 25}, {QStringLiteral("leadCount"), 7},
                           {QStringLiteral("validLeadCount"), 6}, {QStringLiteral("followingCount"), 3},
                           {QStringLiteral("trialBookedCount"), 2}, {QStringLiteral("trialCount"), 1},
                           {QStringLiteral("enrolledCount"), 1}, {QStringLiteral("lostCount"), 2},
                           {QStringLiteral("leadRate"), 12.34}, {QStringLiteral("enrollmentRate"), 40}}
            << QStringList{u"30"_s, u"4"_s, u"25"_s, u"7"_s}
            << QStringList{u"有效 6"_s, u"跟进 3"_s, u"预约 2"_s, u"试听 1"_s, u"报名 1"_s, u"流失 2"_s} << "留资率 12.3% · 报名转化率 40%";
    }
    void cardFigures()
    {
        QFETCH(QJsonObject, stats);
        QFETCH(QStringList, figures);
        QFETCH(QStringList, tags);
        QFETCH(QString, rates);
        activityOf(1);
        addPromoter(QStringLiteral("小李"), {}, stats);
        page = new RecruitPromoterPage(RecruitActivity::fromJson(fx->recruit->activity(activityId)));
        fx->navigator->pushPage(page);
        QTRY_COMPARE(cards().size(), 1);
        RecruitPromoterCard *card = cards().first();
        QStringList shown;
        // The keys stand in the same order as the figures column of the data rows.
        for (const char *key : {"scanCount", "shareVisitCount", "visitorCount", "leadCount"})
            shown << textIn(card, qPrintable(QStringLiteral("recruitPromoterFigure_") + QLatin1String(key)));
        QCOMPARE(shown, figures);
        QCOMPARE(tagsOf(card), tags);
        QCOMPARE(textIn(card, "recruitPromoterRates"), rates);
    }

    // Seven promoters are added: one without a name, one with every detail, one disabled and four
    // plain ones. The odd number leaves a half-filled last row in the wide layout.
    void cardFacesAndLayouts()
    {
        activityOf(1);
        addPromoter(QString());
        addPromoter(QStringLiteral("公园地推1组"), {{QStringLiteral("promoterPhone"), QStringLiteral("13900001111")},
                                                    {QStringLiteral("promoterRemark"), QStringLiteral("负责周末推广")},
                                                    {QStringLiteral("qrCodeUrl"), fx->recruit->fileUrl(QStringLiteral("c1"))}});
        addPromoter(QStringLiteral("已停用的"), {{QStringLiteral("status"), 0}});
        for (int i = 0; i < 4; ++i)
            addPromoter(QStringLiteral("推广员%1").arg(i));
        page = new RecruitPromoterPage(RecruitActivity::fromJson(fx->recruit->activity(activityId)));
        fx->navigator->pushPage(page);
        QTRY_COMPARE(cards().size(), 7);

        // An empty name shows "推"; no phone and no remark leave their lines out.
        RecruitPromoterCard *unnamed = cardOf(QString());
        QCOMPARE(textIn(unnamed, "recruitPromoterAvatar"), QStringLiteral("推"));
        QVERIFY(!unnamed->findChild<QLabel *>(QStringLiteral("recruitPromoterPhone")));
        QVERIFY(!unnamed->findChild<QLabel *>(QStringLiteral("recruitPromoterRemark")));
        // The button text follows the code address: without one it offers to generate, with one it
        // offers to show.
        QCOMPARE(unnamed->codeButton()->text(), QStringLiteral("生成二维码"));
        RecruitPromoterCard *full = cardOf(QStringLiteral("公园地推1组"));
        QCOMPARE(textIn(full, "recruitPromoterAvatar"), QStringLiteral("公"));
        QCOMPARE(textIn(full, "recruitPromoterPhone"), QStringLiteral("13900001111"));
        QCOMPARE(textIn(full, "recruitPromoterRemark"), QStringLiteral("负责周末推广"));
        QCOMPARE(textIn(full, "recruitPromoterState"), QStringLiteral("推广中"));
        QCOMPARE(full->codeButton()->text(), QStringLiteral("查看二维码"));
        QCOMPARE(textIn(cardOf(QStringLiteral("已停用的")), "recruitPromoterState"), QStringLiteral("已停用"));
        // The second entry follows the promoter's state, so an active one can be disabled and a
        // disabled one enabled.
        QCOMPARE(menuOf(full), (QStringList{u"编辑资料"_s, u"停用推广员"_s}));
        QCOMPARE(menuOf(cardOf(QStringLiteral("已停用的"))), (QStringList{u"编辑资料"_s, u"启用推广员"_s}));

        // Wide: seven cards in four rows, the last with an empty right half.
        QVERIFY(page->isWideLayout());
        auto *grid = page->findChild<QWidget *>(QStringLiteral("recruit_promoter_wide_grid"));
        QVERIFY(grid);
        // The first row carries the grid's own object name and the others share a second one, so
        // both lookups are needed: one plus three rows make four.
        QList<QWidget *> rows{grid};
        rows << page->findChildren<QWidget *>(QStringLiteral("recruitPromoterRow"));
        QCOMPARE(rows.size(), 4);
        QWidget *last = rows.last();
        QCOMPARE(last->findChildren<RecruitPromoterCard *>().size(), 1);
        RecruitPromoterCard *lone = last->findChildren<RecruitPromoterCard *>().first();
        // The lone card must not stretch over the empty half. With a row 801 wide the bound is 801
        // / 2 + 1 = 401, so the card may be at most 400.
        QVERIFY(lone->width() < last->width() / 2 + 1);
        QCOMPARE(lone->x(), 0);

        // Narrow: one card a row.
        fx->window->resize(760, 700);
        QTRY_VERIFY(!page->isWideLayout());
        QTRY_VERIFY(!page->findChild<QWidget *>(QStringLiteral("recruit_promoter_wide_grid")));
        // Waits for exactly seven, so cards left over from the wide layout would be counted too
        // and keep the check from passing.
        QTRY_COMPARE(cards().size(), 7);
        // In the narrow layout the first and the last card sit in one container, whereas the wide
        // rows above each hold their own cards.
        QCOMPARE(cards().first()->parentWidget(), cards().last()->parentWidget());
    }

    void statesAndRefresh()
    {
        // Empty, with the way to the first promoter.
        openPage();
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("recruitPromoterEmpty")));
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("recruitPromoterEmptyAdd")));
        QCOMPARE(textIn(page, "recruitPromoterIntroTitle"), QStringLiteral("暑期钢琴体验课"));
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("recruitPromoterWarning")));

        // A failed load shows the server's message and keeps the list; retry reads it again.
        addPromoter(QStringLiteral("小李"));
        // Scripted for the next list request; later unscripted requests get the service's real
        // list again.
        fx->f->service->script(listPath, TestService::failure(500, QStringLiteral("推广服务维护中")));
        recruitClick(page->findChild<QPushButton *>(QStringLiteral("recruitPromoterRefresh")));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(textIn(page, "recruitPromoterErrorText"), QStringLiteral("推广服务维护中"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("recruitPromoterError"))->isVisible());
        // A failure without a message gives the fixed text.
        fx->f->service->script(listPath, TestService::failure(500, QString()));
        page->load();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(textIn(page, "recruitPromoterErrorText"), QStringLiteral("操作失败，请稍后重试"));
        TestService::Reply slow = TestService::envelope(QJsonArray());
        // The reply is held back until releaseHeld(), which keeps the page loading long enough to
        // look at the progress ring.
        slow.hold = true;
        fx->f->service->script(listPath, slow);
        recruitClick(page->findChild<QPushButton *>(QStringLiteral("recruitPromoterErrorRetry")));
        // The refresh shows the progress ring until the reply arrives.
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("recruitPromoterSpinner"))->isVisible());
        // A held count of 1 shows that the request has reached the service, so the ring is checked
        // again while the page is truly waiting for the reply.
        QTRY_COMPARE(fx->f->service->heldCount(listPath), 1);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("recruitPromoterSpinner"))->isVisible());
        fx->f->service->releaseHeld(listPath);
        QTRY_VERIFY(!page->isLoading());
        // The held reply was an empty list, so one more unscripted load is needed before the
        // promoter added above appears.
        page->load();
        QTRY_COMPARE(cards().size(), 1);
    }

    void aNonRecruitingActivityOnlyReads()
    {
        activityOf(2);
        const QString active = addPromoter(QStringLiteral("推广中的"));
        addPromoter(QStringLiteral("已停用的"), {{QStringLiteral("status"), 0}});
        page = new RecruitPromoterPage(RecruitActivity::fromJson(fx->recruit->activity(activityId)));
        fx->navigator->pushPage(page);
        QTRY_COMPARE(cards().size(), 2);
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("recruitPromoterAdd")));
        QCOMPARE(textIn(page, "recruitPromoterWarning"), QStringLiteral("当前活动不在招生中，只能查看历史推广数据。"));
        // Enabling and editing are not offered outside recruiting, so a disabled promoter has
        // nothing left for a menu.
        QVERIFY(!cardOf(QStringLiteral("已停用的"))->findChild<QPushButton *>(QStringLiteral("recruitPromoterMenuButton")));
        QCOMPARE(menuOf(cardOf(QStringLiteral("推广中的"))), QStringList{u"停用推广员"_s});
        // The code is still generated.
        recruitClick(cardOf(QStringLiteral("推广中的"))->codeButton());
        QTRY_VERIFY(qobject_cast<RecruitActivityPosterPage *>(fx->navigator->currentPage()));
        // The active promoter was added first, so first() is the one whose code was just generated
        // and stored by the service.
        QVERIFY(!fx->recruit->promoters().first().value(u"qrCodeUrl").toString().isEmpty());
        Q_UNUSED(active);
        // The poster lies on top and is closed first; the second close below then reaches the
        // promoter page itself.
        fx->navigator->currentPage()->close();

        // An empty list offers no add button either.
        fx->navigator->currentPage()->close();
        // The old page must be gone before openPage() assigns the pointer again. openPage() also
        // registers a second activity, which has no promoters, and that gives the empty list.
        QTRY_VERIFY(!page);
        openPage(2);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("recruitPromoterEmpty")));
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("recruitPromoterEmptyAdd")));
    }

    void addingAPromoter()
    {
        openPage();
        recruitClick(page->findChild<QPushButton *>(QStringLiteral("recruitPromoterAdd")));
        QTRY_VERIFY(editor());
        QCOMPARE(textIn(editor(), "recruitPromoterEditorTitle"), QStringLiteral("添加推广员"));
        QTRY_VERIFY(editor()->nameField()->hasFocus());
        // A pasted remark past the limit is cut to it.
        auto *remark = editor()->findChild<QPlainTextEdit *>(QStringLiteral("recruitPromoterRemarkField"));
        // Five characters over the limit, set in one go as a paste would do, so the cut has to
        // work on whole texts and not just on single keys.
        remark->setPlainText(QString(RecruitPromoterEditor::remarkLimit + 5, QLatin1Char('a')));
        QCOMPARE(remark->toPlainText().size(), RecruitPromoterEditor::remarkLimit);

        // Blanks only: said, and the dialog stays.
        QTest::keyClicks(editor()->nameField(), QStringLiteral("   "));
        pressSave();
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("toast:请填写推广员名称")));
        QVERIFY(editor());
        // The blank name is stopped before a request is made.
        QCOMPARE(fx->f->service->countOf(QStringLiteral("recruit/promoter/save")), 0);

        // Phone and remark may stay empty; the reply has no code yet.
        fillEditor(QStringLiteral("  小王 "), QString(), QString());
        // Counted just before the save, so that exactly one reload can be shown after it.
        const int loads = fx->f->service->countOf(listPath);
        pressSave();
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("success:推广员已保存，二维码可稍后重试生成")));
        QVERIFY(fx->f->overlay->events.contains(QStringLiteral("loading:添加推广员...")));
        const QJsonObject body = fx->f->service->lastBody(QStringLiteral("recruit/promoter/save"));
        // The blanks around the typed name are gone in the request.
        QCOMPARE(body.value(u"name").toString(), QStringLiteral("小王"));
        QCOMPARE(body.value(u"phone").toString(), QString());
        QCOMPARE(body.value(u"remark").toString(), QString());
        QCOMPARE(body.value(u"activityId").toString(), activityId);
        // Without an id the save creates a promoter; editing sends the id of the existing one.
        QVERIFY(!body.contains(u"id"));
        QTRY_COMPARE(fx->f->service->countOf(listPath), loads + 1);
        QTRY_COMPARE(cards().size(), 1);
        QCOMPARE(cards().first()->codeButton()->text(), QStringLiteral("生成二维码"));
    }

    void aFailedSaveKeepsWhatWasTyped()
    {
        activityOf(1);
        const QString id = addPromoter(QStringLiteral("小李"), {{QStringLiteral("qrCodeUrl"), fx->recruit->fileUrl(QStringLiteral("c1"))}});
        page = new RecruitPromoterPage(RecruitActivity::fromJson(fx->recruit->activity(activityId)));
        fx->navigator->pushPage(page);
        QTRY_COMPARE(cards().size(), 1);
        trigger(cards().first(), QStringLiteral("编辑资料"));
        QTRY_VERIFY(editor());
        QCOMPARE(textIn(editor(), "recruitPromoterEditorTitle"), QStringLiteral("编辑推广员"));
        QCOMPARE(editorValues(), (QStringList{u"小李"_s, u""_s, u""_s}));

        fillEditor(QStringLiteral("李老师"), QStringLiteral("13900002222"), QStringLiteral("周末商场"));
        // Only the next save fails. The second pressSave() below meets the normal service and goes
        // through.
        fx->f->service->script(QStringLiteral("recruit/promoter/save"), TestService::failure(500, QStringLiteral("名称重复")));
        const int loads = fx->f->service->countOf(listPath);
        pressSave();
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("名称重复")));
        QVERIFY(fx->f->overlay->events.contains(QStringLiteral("loading:保存中...")));
        // The dialog comes back with what was typed.
        QTRY_VERIFY(editor());
        QCOMPARE(editorValues(), (QStringList{u"李老师"_s, u"13900002222"_s, u"周末商场"_s}));
        // A failed save changes nothing on the server, so the list is not read again.
        QCOMPARE(fx->f->service->countOf(listPath), loads);

        // Nothing is typed again before this second save, so it proves that the restored values
        // are really used and not merely shown.
        pressSave();
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("success:推广员已更新")));
        QCOMPARE(fx->f->service->lastBody(QStringLiteral("recruit/promoter/save")).value(u"id").toString(), id);
        QTRY_COMPARE(fx->f->service->countOf(listPath), loads + 1);
        QTRY_VERIFY(cardOf(QStringLiteral("李老师")));
        QCOMPARE(textIn(cardOf(QStringLiteral("李老师")), "recruitPromoterRemark"), QStringLiteral("周末商场"));

        // Cancelling after a failure gives up without a second request.
        trigger(cardOf(QStringLiteral("李老师")), QStringLiteral("编辑资料"));
        QTRY_VERIFY(editor());
        recruitClick(editor()->findChild<QPushButton *>(QStringLiteral("recruitPromoterEditorCancel")));
        QTRY_VERIFY(!fx->sheet());
    }

    void disablingAndEnabling()
    {
        activityOf(1);
        const QString id = addPromoter(QStringLiteral("小李"));
        page = new RecruitPromoterPage(RecruitActivity::fromJson(fx->recruit->activity(activityId)));
        fx->navigator->pushPage(page);
        QTRY_COMPARE(cards().size(), 1);
        const QString statusPath = QStringLiteral("recruit/promoter/status");

        // Dismissed: nothing sent.
        AppDialog::setNextAnswerForTesting(std::nullopt);
        // No answer at all, as when the dialog is dismissed, must count as a refusal.
        trigger(cards().first(), QStringLiteral("停用推广员"));
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        const AppDialogRequest asked = AppDialog::shownForTesting().first();
        QCOMPARE(asked.title, QStringLiteral("停用推广员"));
        QCOMPARE(asked.content, QStringLiteral("停用后，该推广员的旧二维码和分享卡片将不再产生新访问或线索，历史数据仍会保留。"));
        QCOMPARE(asked.confirmText.value_or(QString()), QStringLiteral("确认停用"));
        // Waits before checking that nothing was sent, since a request on its way would otherwise
        // be missed.
        QTest::qWait(100);
        QCOMPARE(fx->f->service->countOf(statusPath), 0);

        AppDialog::setNextAnswerForTesting(true);
        trigger(cards().first(), QStringLiteral("停用推广员"));
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("success:推广员已停用")));
        // The whole body is compared, so an extra field would fail the test as well.
        QCOMPARE(fx->f->service->lastBody(statusPath),
                 (QJsonObject{{QStringLiteral("promoterId"), id}, {QStringLiteral("status"), 0}}));
        // The loading indicator must be closed again once the change has succeeded.
        QVERIFY(fx->f->overlay->loadings() == 0);
        // Waiting for the new state also makes sure that the next trigger() finds a card whose
        // menu offers enabling. The cards are looked up anew each time because a reload may
        // replace them.
        QTRY_COMPARE(textIn(cards().first(), "recruitPromoterState"), QStringLiteral("已停用"));

        AppDialog::setNextAnswerForTesting(true);
        trigger(cards().first(), QStringLiteral("启用推广员"));
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("success:推广员已启用")));
        QCOMPARE(AppDialog::shownForTesting().last().title, QStringLiteral("启用推广员"));
        QCOMPARE(AppDialog::shownForTesting().last().content, QStringLiteral("启用后，该推广员原来的二维码可以继续使用。"));
        QCOMPARE(fx->f->service->lastBody(statusPath).value(u"status").toInt(), 1);
        QTRY_COMPARE(textIn(cards().first(), "recruitPromoterState"), QStringLiteral("推广中"));

        // A failure says so and reloads nothing.
        fx->f->service->script(statusPath, TestService::failure(500, QStringLiteral("不能停用")));
        AppDialog::setNextAnswerForTesting(true);
        const int loads = fx->f->service->countOf(listPath);
        trigger(cards().first(), QStringLiteral("停用推广员"));
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("不能停用")));
        QTest::qWait(100);
        QCOMPARE(fx->f->service->countOf(listPath), loads);
    }

    void generatingACodeOpensThePoster()
    {
        activityOf(1);
        const QString id = addPromoter(QStringLiteral("小王"), {}, {{QStringLiteral("scanCount"), 3}});
        page = new RecruitPromoterPage(RecruitActivity::fromJson(fx->recruit->activity(activityId)));
        fx->navigator->pushPage(page);
        QTRY_COMPARE(cards().size(), 1);
        const QString codePath = QStringLiteral("recruit/promoter/qrcode");

        // A failure opens nothing.
        fx->f->service->script(codePath, TestService::failure(500, QStringLiteral("生成失败")));
        recruitClick(cards().first()->codeButton());
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("生成失败")));
        QTest::qWait(100);
        // The promoter page is still the current one, so no poster was pushed for the failed
        // request.
        QCOMPARE(fx->navigator->currentPage(), page.data());

        // Taken after the failed attempt, this count must stay the same through generating the
        // code, showing the poster and coming back.
        const int loads = fx->f->service->countOf(listPath);
        recruitClick(cards().first()->codeButton());
        QTRY_VERIFY(qobject_cast<RecruitActivityPosterPage *>(fx->navigator->currentPage()));
        QVERIFY(fx->f->overlay->events.contains(QStringLiteral("loading:生成专属二维码...")));
        QCOMPARE(fx->f->service->lastBody(codePath), (QJsonObject{{QStringLiteral("promoterId"), id}}));
        auto *poster = qobject_cast<RecruitActivityPosterPage *>(fx->navigator->currentPage());
        QCOMPARE(poster->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("小王的推广码"));
        // The card shows its code at once; nothing is reloaded, then or after the poster.
        QCOMPARE(cards().first()->codeButton()->text(), QStringLiteral("查看二维码"));
        poster->close();
        QTRY_COMPARE(fx->navigator->currentPage(), page.data());
        QTest::qWait(100);
        QCOMPARE(fx->f->service->countOf(listPath), loads);

        // With a code the poster opens without a request.
        recruitClick(cards().first()->codeButton());
        QTRY_VERIFY(qobject_cast<RecruitActivityPosterPage *>(fx->navigator->currentPage()));
        // The two requests are the failed one and the successful one; the third click added none.
        QCOMPARE(fx->f->service->countOf(codePath), 2);
    }
};

KESTROVA_TEST_MAIN(TestRecruitPromoters)
#include "tst_recruit_promoters.moc"
