// The activity list against the test service: its states, tabs and search, the cards and
// their figures, the actions sheet, ending and taking down, publishing before the poster, and
// the latest load deciding.
#include "test_registry.h"
#include "core/service/recruit_api_service.h"
#include "recruit_fixture.h"
#include "ui/dialog/app_dialog.h"
#include "ui/recruit/recruit_activity_card.h"
#include "ui/recruit/recruit_activity_list_logic.h"
#include "ui/recruit/recruit_activity_list_page.h"
#include "ui/recruit/recruit_activity_poster_page.h"
#include "ui/recruit/recruit_home_page.h"
#include "ui/recruit/recruit_promoter_page.h"
#include "ui/recruit/recruit_teacher_profile_page.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Fields in extra are copied over the two base fields. QJsonObject::insert replaces the value of a
// key that is already there, so an extra "status" would win over the argument.
QJsonObject activityJson(const QString &title, int status, const QJsonObject &extra = {})
{
    QJsonObject json{{QStringLiteral("title"), title}, {QStringLiteral("status"), status}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}
} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for data-driven tests
// around each row. No activity, request count or scripted reply therefore carries over, and a test
// may compare loads() with absolute numbers such as 1 and 2. The helpers work on the current page,
// so openList() has to come before them. Activities are normally added through fx->recruit first,
// so that the first load already sees them.
class TestRecruitActivityList : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitFixture> fx;
    // A QPointer turns null when its page is destroyed, which is what cleanup() checks. A raw
    // pointer would keep the old address.
    QPointer<RecruitActivityListPage> page;

    void openList()
    {
        // The page is not deleted here. cleanup() expects it to be gone once the fixture is
        // destroyed.
        page = new RecruitActivityListPage;
        fx->navigator->pushPage(page);
        // Returns only after the first load has ended, so a caller can look at cards or the empty
        // state at once. A timeout here leaves openList() but not the calling test, which runs on
        // already marked as failed.
        QTRY_VERIFY(!page->logic()->isLoading());
    }
    template <class T = QWidget>
    T *find(const QString &name) const
    {
        // Searches the page's whole widget tree by object name and gives null when nothing
        // matches, so a test can use it to check that a state is absent.
        return page->findChild<T *>(name);
    }
    QString text(const QString &name) const
    {
        auto *label = find<QLabel>(name);
        if (auto *clamped = qobject_cast<RecruitClampedLabel *>(label))
            return clamped->fullText();
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Looked up afresh on each call, as cards come and go with reloads, filters and scrolling. The
    // result holds the cards made so far, which can be fewer than the activities in the list.
    QList<RecruitActivityCard *> cards() const { return page->findChildren<RecruitActivityCard *>(); }
    QStringList cardTitles() const
    {
        // Titles keep the order in which findChildren returns the cards, and the tests compare
        // that with the expected display order.
        QStringList titles;
        for (RecruitActivityCard *card : cards())
            titles << card->summary().activity.title;
        return titles;
    }
    RecruitActivityCard *cardOf(const QString &title) const
    {
        // The first card with the title wins, so activities that a test looks up this way need
        // distinct titles. Null means that no such card exists at the moment.
        for (RecruitActivityCard *card : cards())
            if (card->summary().activity.title == title)
                return card;
        return nullptr;
    }
    // The name is "all" or a status number, as in recruitTab_1. The button is dereferenced
    // unchecked, so the tabs must be on show; the empty list has none.
    QString tabText(const char *name) const { return find<QPushButton>(QStringLiteral("recruitTab_") + QLatin1String(name))->text(); }
    // The open actions menu of a card.
    static QMenu *actionsMenu()
    {
        // The menu is a window of its own, so it is sought among the top-level widgets and not
        // below the page. The visibility test skips a closed menu that has not been deleted yet.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("recruitActionsMenu") && top->isVisible())
                return qobject_cast<QMenu *>(top);
        return nullptr;
    }
    // Opens a card's menu and picks the action.
    void choose(const QString &title, const QString &key)
    {
        // The card must exist when this is called, since cardOf() is dereferenced directly. The
        // menu may open a little later, hence the wait before its action is looked up.
        recruitClick(cardOf(title)->findChild<QWidget *>(QStringLiteral("recruitCardMore")));
        QTRY_VERIFY(actionsMenu());
        auto *action = actionsMenu()->findChild<QAction *>(QStringLiteral("recruitAction_") + key);
        // A key that this status doesn't offer fails here, with the key as the message. The return
        // leaves only choose(), so the calling test still goes on to its next line.
        QVERIFY2(action, qPrintable(key));
        action->trigger();
    }
    static QStringList menuActions()
    {
        QStringList keys;
        // "recruitAction_" is 14 characters long, so "recruitAction_edit" becomes "edit". An
        // action without an object name, such as a plain separator, would add an empty key and
        // show up as an extra space in the joined list.
        for (QAction *action : actionsMenu()->actions())
            keys << action->objectName().mid(14);
        return keys;
    }
    // Counts the list requests the test service has seen in this test. Most tests note the value
    // before an action and compare the difference, so earlier loads don't matter.
    int loads() const { return fx->f->service->countOf(RecruitApiService::activityListPath); }

private Q_SLOTS:
    void init() { fx = std::make_unique<RecruitFixture>(); }
    void cleanup()
    {
        // The prepared answer and the record of shown dialogs are reached through static functions
        // and not through the fixture, so resetting the fixture alone would not clear them for the
        // next test.
        AppDialog::resetForTesting();
        fx.reset();
        // Must follow the reset: a page that outlives its fixture is reported here. Tests that
        // never open the list pass too, as the pointer was never set.
        QVERIFY(!page);
    }

    void theHomeOpensTheList()
    {
        auto *home = new RecruitHomePage;
        fx->navigator->pushPage(home);
        // The entry may appear only after the home page has been pushed, so the click waits for
        // it.
        QTRY_VERIFY(home->findChild<QWidget *>(QStringLiteral("recruit_activity_list_entry")));
        recruitClick(home->findChild<QWidget *>(QStringLiteral("recruit_activity_list_entry")));
        // Over the home's first-visit prompt, which is still open: on top of it.
        QTRY_VERIFY(qobject_cast<RecruitActivityListPage *>(fx->navigator->topPage()));
    }

    void statesInOrder()
    {
        // Empty: no tabs, the way to the first activity.
        openList();
        QVERIFY(find(QStringLiteral("recruitListEmpty")));
        QVERIFY(!find(QStringLiteral("recruitListTabs")));
        recruitClick(find(QStringLiteral("recruitEmptyCreate")));
        QTRY_COMPARE(fx->placeholderTitle(), QStringLiteral("创建招生活动"));
        // Left without saving: nothing changed, nothing to reload.
        fx->navigator->currentPage()->close();
        // Waits until the list is the current page again, so that the count below is read after
        // the return and not while the other page is closing.
        QTRY_COMPARE(fx->navigator->currentPage(), page.data());
        QCOMPARE(loads(), 1);
        recruitClick(find(QStringLiteral("recruitEmptyCreate")));
        QTRY_COMPARE(fx->placeholderTitle(), QStringLiteral("创建招生活动"));
        // close(true) tells the list that something was saved, and the count goes from 1 to 2. The
        // plain close() above left it at 1.
        fx->navigator->currentPage()->close(true);
        QTRY_COMPARE(loads(), 2);
        QTRY_VERIFY(!page->logic()->isLoading());

        // Error, with the server's message, then its reload.
        fx->recruit->addActivity(activityJson(QStringLiteral("春季钢琴"), 1));
        // The scripted failure answers one request only. The retry further down gets the normal
        // reply with the activity just added, which is how the list recovers.
        fx->f->service->script(RecruitApiService::activityListPath, TestService::failure(500, QStringLiteral("活动服务维护中")));
        page->reload();
        QTRY_VERIFY(find(QStringLiteral("recruitListError")));
        QCOMPARE(text(QStringLiteral("recruitListStateText")), QStringLiteral("活动服务维护中"));
        // An error replaces the content, so no cards may remain beside the message.
        QVERIFY(cards().isEmpty());
        recruitClick(find(QStringLiteral("recruitListRetry")));
        QTRY_COMPARE(cardTitles(), QStringList{QStringLiteral("春季钢琴")});

        // A failure that is not the server's (a time no date can hold) has the general text.
        fx->f->service->script(RecruitApiService::activityListPath,
                               TestService::raw(200, R"({"code":0,"data":[{"activity":{"createDate":9e15}}]})"));
        // The reply has status 200 and code 0, so the service itself reports success and supplies
        // no message. The failure arises only when createDate is read, and the page has to fall
        // back on its own text.
        page->reload();
        QTRY_VERIFY(find(QStringLiteral("recruitListError")));
        QCOMPARE(text(QStringLiteral("recruitListStateText")), QStringLiteral("加载失败，请稍后重试"));
    }

    void tabsSearchAndNoResult()
    {
        // The word "piano" is the category here and only a price note in 暑期声乐, so a search for it
        // shows which fields are looked at. The statuses 1, 0, 2 and 1 give the tab counts 2, 1, 1
        // and 0 below.
        fx->recruit->addActivity(activityJson(QStringLiteral("春季钢琴"), 1, {{QStringLiteral("category"), QStringLiteral("piano")}}));
        fx->recruit->addActivity(activityJson(QStringLiteral("美术体验"), 0, {{QStringLiteral("targetAudience"), QStringLiteral("小学生")}}));
        fx->recruit->addActivity(activityJson(QStringLiteral("暑期声乐"), 2, {{QStringLiteral("priceNote"), QStringLiteral("piano")}}));
        fx->recruit->addActivity(activityJson(QStringLiteral("舞蹈"), 1));
        openList();
        // The server's order (its newest first), unsorted.
        QCOMPARE(cardTitles(), (QStringList{QStringLiteral("舞蹈"), QStringLiteral("暑期声乐"), QStringLiteral("美术体验"), QStringLiteral("春季钢琴")}));
        QCOMPARE(tabText("all"), QStringLiteral("全部 4"));
        QCOMPARE(tabText("1"), QStringLiteral("招生中 2"));
        QCOMPARE(tabText("0"), QStringLiteral("草稿 1"));
        QCOMPARE(tabText("2"), QStringLiteral("已结束 1"));
        QCOMPARE(tabText("3"), QStringLiteral("已下架 0"));

        // Capitals and blanks around the query find the category; a price note is not searched.
        recruitClick(find(QStringLiteral("recruitListSearchAction")));
        QVERIFY(page->isSearching());
        auto *field = find<QLineEdit>(QStringLiteral("recruitListSearchField"));
        // Opening the search has to put the cursor in the field, so the user can type without
        // another click.
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->placeholderText(), QStringLiteral("搜索活动名称"));
        QCOMPARE(find<QPushButton>(QStringLiteral("recruitListSearchAction"))->toolTip(), QStringLiteral("关闭搜索"));
        QTest::keyClicks(field, QStringLiteral("  PIANO "));
        QTRY_COMPARE(cardTitles(), QStringList{QStringLiteral("春季钢琴")});
        // Tab counts come from the whole list and not from the search: one card is left, yet 全部
        // still says 4.
        QCOMPARE(tabText("all"), QStringLiteral("全部 4"));
        // Part of a word is enough, and the audience is searched too: 小学 finds the activity for
        // 小学生, whose title doesn't contain it.
        field->setText(QStringLiteral("小学"));
        QTRY_COMPARE(cardTitles(), QStringList{QStringLiteral("美术体验")});

        // The tab keeps the search; none left is the no-result state.
        recruitClick(find(QStringLiteral("recruitTab_1")));
        // Tab and search apply together. The only match for 小学 is a draft, so the 招生中 tab has
        // nothing to show although its count stays at 2.
        QTRY_VERIFY(find(QStringLiteral("recruitListNoResult")));
        QVERIFY(cards().isEmpty());
        QCOMPARE(field->text(), QStringLiteral("小学"));
        QCOMPARE(tabText("1"), QStringLiteral("招生中 2"));
        recruitClick(find(QStringLiteral("recruitClearFilters")));
        QTRY_COMPARE(cards().size(), 4);
        // Clearing the filters empties the text and goes back to the 全部 tab, but leaves the search
        // field open for the next query.
        QVERIFY(page->isSearching());
        QVERIFY(field->text().isEmpty());
        QVERIFY(find<QPushButton>(QStringLiteral("recruitTab_all"))->isChecked());

        // A tab alone; closing the search clears the text but keeps the tab.
        recruitClick(find(QStringLiteral("recruitTab_1")));
        QTRY_COMPARE(cardTitles(), (QStringList{QStringLiteral("舞蹈"), QStringLiteral("春季钢琴")}));
        field->setText(QStringLiteral("舞"));
        // Two activities are 招生中 and only one of them contains 舞, so the result again needs both
        // conditions.
        QTRY_COMPARE(cardTitles(), QStringList{QStringLiteral("舞蹈")});
        recruitClick(find(QStringLiteral("recruitListSearchAction")));
        QVERIFY(!page->isSearching());
        QVERIFY(field->text().isEmpty());
        QTRY_COMPARE(cardTitles(), (QStringList{QStringLiteral("舞蹈"), QStringLiteral("春季钢琴")}));
        QVERIFY(find<QPushButton>(QStringLiteral("recruitTab_1"))->isChecked());
    }

    void numberRules_data()
    {
        // Each row gives one JSON value and what it becomes when read as a count and as a rate.
        // The two readings differ on purpose, so a change to one must not be carried over to the
        // other unchecked.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("rate");
        // A count drops the fraction while a rate is rounded to one decimal, with no trailing
        // ".0". So 66.66 further down is 66 as a count but 66.7 as a rate, and 50 stays "50".
        QTest::newRow("12.345") << QJsonValue(12.345) << qint64(12) << "12.3";
        QTest::newRow("50") << QJsonValue(50) << qint64(50) << "50";
        QTest::newRow("66.66") << QJsonValue(66.66) << qint64(66) << "66.7";
        // Text is stricter for counts: "7.5" is not a whole number and gives 0, although the
        // number 12.345 gives 12. As a rate the same text is accepted.
        QTest::newRow("text 7.5") << QJsonValue(QStringLiteral("7.5")) << qint64(0) << "7.5";
        QTest::newRow("text 12") << QJsonValue(QStringLiteral("12")) << qint64(12) << "12";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0) << "0";
        QTest::newRow("text") << QJsonValue(QStringLiteral("多")) << qint64(0) << "0";
    }
    void numberRules()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, count);
        QFETCH(QString, rate);
        QJsonObject stats;
        // For the "missing" row the object stays empty, so the functions meet an absent key and
        // not a null value.
        if (!value.isUndefined())
            stats.insert(QStringLiteral("k"), value);
        QCOMPARE(RecruitActivityListLogic::number(stats, QStringLiteral("k")), count);
        QCOMPARE(RecruitActivityListLogic::rate(stats, QStringLiteral("k")), rate);
    }

    void cardShowsItsFiguresAndDates()
    {
        // Numbers and texts are mixed to take the rules above through to the card: the visitor
        // count "12.5" shows as 0, the lead count 12.5 as 12. Keys left out, such as those for
        // follow-ups and trials, must read as 0.
        const QJsonObject stats{{QStringLiteral("visitCount"), 1234},       {QStringLiteral("visitorCount"), QStringLiteral("12.5")},
                                {QStringLiteral("leadCount"), 12.5},        {QStringLiteral("enrolledCount"), 1234567},
                                {QStringLiteral("scanCount"), 1234},        {QStringLiteral("leadRate"), 12.345},
                                {QStringLiteral("enrollmentRate"), QStringLiteral("7.5")}, {QStringLiteral("validLeadCount"), 3}};
        fx->recruit->addActivity(activityJson(QStringLiteral("春季钢琴"), 1,
                                              {{QStringLiteral("category"), QStringLiteral(" Piano ")},
                                               {QStringLiteral("targetAudience"), QStringLiteral("Kids")},
                                               {QStringLiteral("signupDeadline"), QStringLiteral("2026-03-05 18:00:00")}}),
                                 stats);
        // Has no title, an update date and a deadline. With the next activity, which has only the
        // deadline, it shows which date an ended card prefers.
        fx->recruit->addActivity(activityJson(QString(), 2, {{QStringLiteral("updateDate"), QStringLiteral("2026-04-01 10:00:00")},
                                                            {QStringLiteral("signupDeadline"), QStringLiteral("2026-03-05 18:00:00")}}),
                                 {{QStringLiteral("enrolledCount"), 8}});
        fx->recruit->addActivity(activityJson(QStringLiteral("已结束无更新"), 2, {{QStringLiteral("signupDeadline"), QStringLiteral("2026-03-05 18:00:00")}}));
        fx->recruit->addActivity(activityJson(QStringLiteral("无截止"), 1));
        openList();
        RecruitActivityCard *piano = cardOf(QStringLiteral("春季钢琴"));
        auto in = [](QWidget *card, const char *name) {
            auto *label = card->findChild<QLabel *>(QLatin1String(name));
            if (auto *clamped = qobject_cast<RecruitClampedLabel *>(label))
                return clamped->fullText();
            return label ? label->text() : QStringLiteral("<none>");
        };
        // The blanks around the category are trimmed before it is joined to the audience, but its
        // capitals are kept.
        QCOMPARE(in(piano, "recruitCardSubtitle"), QStringLiteral("Piano · Kids"));
        QCOMPARE(in(piano, "recruitCardDate"), QStringLiteral("截止 2026-03-05"));
        QCOMPARE(in(piano, "recruitStat_visitCount"), QStringLiteral("1,234"));
        QCOMPARE(in(piano, "recruitStat_visitorCount"), QStringLiteral("0"));
        QCOMPARE(in(piano, "recruitStat_leadCount"), QStringLiteral("12"));
        QCOMPARE(in(piano, "recruitStat_enrolledCount"), QStringLiteral("1,234,567"));
        QCOMPARE(piano->findChild<QPushButton *>(QStringLiteral("recruitCardPoster"))->text(), QStringLiteral("分享海报"));
        // The funnel is not created until the details are opened, so its absence is checked before
        // the click.
        QVERIFY(!piano->findChild<QWidget *>(QStringLiteral("recruitCardFunnel")));

        // The details open, and stay open across a reload.
        recruitClick(piano->findChild<QWidget *>(QStringLiteral("recruitCardDetails")));
        // The card is looked up again on each try, because opening the details may replace it and
        // leave the earlier pointer dangling.
        QTRY_VERIFY(cardOf(QStringLiteral("春季钢琴")) && cardOf(QStringLiteral("春季钢琴"))->findChild<QWidget *>(QStringLiteral("recruitCardFunnel")));
        page->reload();
        QTRY_VERIFY(!page->logic()->isLoading());
        QTRY_VERIFY(cardOf(QStringLiteral("春季钢琴")));
        // A reload may build new cards, so the pointer from before it must not be used any more.
        piano = cardOf(QStringLiteral("春季钢琴"));
        QVERIFY(piano->findChild<QWidget *>(QStringLiteral("recruitCardFunnel")));
        QCOMPARE(piano->findChild<QPushButton *>(QStringLiteral("recruitCardDetails"))->text(), QStringLiteral("收起数据"));
        // The funnel writes its counts without separators, 1234, where the figure above it on the
        // card has 1,234. Keys that the server didn't send appear as 0 and are not left out.
        QCOMPARE(in(piano, "recruitFunnelFirst"),
                 QStringLiteral("扫码 1234 · 分享回流 0 · 跟进 0 · 预约试听 0 · 已试听 0 · 流失 0"));
        // The rates follow the same rule as in numberRules(): 12.345 becomes 12.3, and the text
        // "7.5" is taken as it is.
        QCOMPARE(in(piano, "recruitFunnelSecond"), QStringLiteral("有效线索 3 · 留资率 12.3% · 报名转化率 7.5%"));

        RecruitActivityCard *ended = cardOf(QString());
        QCOMPARE(in(ended, "recruitCardTitle"), QStringLiteral("未命名活动"));
        // An ended card prefers the update date, 2026-04-01, to the deadline of 2026-03-05. The
        // activity without an update date, checked below, falls back on its deadline.
        QCOMPARE(in(ended, "recruitCardDate"), QStringLiteral("结束 2026-04-01"));
        QCOMPARE(in(ended, "recruitCardEnrolledTotal"), QStringLiteral("共8人报名"));
        QCOMPARE(in(ended, "recruitCardBadge"), QStringLiteral("已结束"));
        // The graphics effect on the cover is what sets an ended card's picture apart. Only its
        // presence is checked, not its kind.
        QVERIFY(ended->findChild<QWidget *>(QStringLiteral("recruitCardCover"))->graphicsEffect());
        QVERIFY(!ended->findChild<QWidget *>(QStringLiteral("recruitCardPoster")));
        QCOMPARE(in(cardOf(QStringLiteral("已结束无更新")), "recruitCardDate"), QStringLiteral("结束 2026-03-05"));
        // No deadline: no date line at all, rather than a bare "截止".
        QVERIFY(!cardOf(QStringLiteral("无截止"))->findChild<QLabel *>(QStringLiteral("recruitCardDate")));

        // The ended footer and a click on the card open the lead list, which reloads on return.
        const int before = loads();
        recruitClick(ended->findChild<QWidget *>(QStringLiteral("recruitCardEndedFooter")));
        QTRY_COMPARE(fx->placeholderTitle(), QStringLiteral("招生线索"));
        fx->navigator->currentPage()->close();
        // The plain close() is enough here: coming back from the leads reloads regardless, unlike
        // leaving the create page unsaved.
        QTRY_COMPARE(loads(), before + 1);
    }

    void sheetTilesFollowTheStatus()
    {
        fx->recruit->addActivity(activityJson(QStringLiteral("草稿"), 0));
        fx->recruit->addActivity(activityJson(QStringLiteral("招生"), 1));
        fx->recruit->addActivity(activityJson(QStringLiteral("下架"), 3));
        openList();
        // For each status, the expected actions in menu order and the wording of the poster
        // action. The texts are UTF-8 literals, hence fromUtf8 where they are compared.
        const struct {
            const char *title;
            const char *tiles;
            const char *poster;
        } cases[] = {
            {"草稿", "edit leads poster", "发布活动"},
            {"招生", "edit leads promoters poster end offline", "分享海报"},
            {"下架", "edit leads promoters poster", "重新发布"},
        };
        for (const auto &c : cases) {
            QWidget *more = cardOf(QString::fromUtf8(c.title))->findChild<QWidget *>(QStringLiteral("recruitCardMore"));
            recruitClick(more);
            QTRY_VERIFY(actionsMenu());
            // A menu at its button, not a sheet over the window.
            QVERIFY(!fx->sheet());
            // A top-level window's geometry is in screen coordinates, so the button's lower right
            // corner is mapped to the screen before the two are compared.
            const QRect menu = actionsMenu()->geometry();
            QPoint below = more->mapToGlobal(QPoint(more->width(), more->height()));
            // Kept on the screen, which may be narrower than the test's window.
            below.setX(qMin(below.x(), more->screen()->availableGeometry().right() + 1));
            // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the
            // edge: a menu at 100 that is 200 wide has right() 299 and its edge at 300. Two pixels
            // of difference are allowed.
            QVERIFY2(qAbs(menu.top() - below.y()) <= 2 && qAbs(menu.right() + 1 - below.x()) <= 2,
                     qPrintable(QStringLiteral("menu at %1,%2 for a button corner at %3,%4")
                                    .arg(menu.right()).arg(menu.top()).arg(below.x()).arg(below.y())));
            QCOMPARE(menuActions().join(QLatin1Char(' ')), QLatin1String(c.tiles));
            QCOMPARE(actionsMenu()->findChild<QAction *>(QStringLiteral("recruitAction_poster"))->text(), QString::fromUtf8(c.poster));
            // The menu has to be gone before the next round, or actionsMenu() could return this
            // one for the next card.
            QTest::keyClick(actionsMenu(), Qt::Key_Escape);
            QTRY_VERIFY(!actionsMenu());
        }
        // Tiles open their pages, and the list reloads after them.
        const int before = loads();
        choose(QStringLiteral("招生"), QStringLiteral("promoters"));
        QTRY_VERIFY(qobject_cast<RecruitPromoterPage *>(fx->navigator->currentPage()));
        fx->navigator->currentPage()->close();
        QTRY_COMPARE(loads(), before + 1);
        choose(QStringLiteral("招生"), QStringLiteral("edit"));
        QTRY_COMPARE(fx->placeholderTitle(), QStringLiteral("编辑招生活动"));
        fx->navigator->currentPage()->close();
        QTRY_COMPARE(fx->navigator->currentPage(), page.data());
        recruitClick(find(QStringLiteral("recruitListProfileAction")));
        QTRY_VERIFY(qobject_cast<RecruitTeacherProfilePage *>(fx->navigator->currentPage()));
        fx->navigator->currentPage()->close();
        QTRY_COMPARE(fx->navigator->currentPage(), page.data());
    }

    void endingAndTakingDown_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("toast");
        // Both rows run the same steps. They differ in the action key, in the status expected
        // afterwards, 2 or 3, and in the wording.
        QTest::newRow("end") << "end" << 2 << "结束活动" << "结束后，扫码仍能查看活动，但不能继续预约。" << "活动已结束";
        QTest::newRow("offline") << "offline" << 3 << "下架活动" << "下架后，已分享的二维码将暂时无法查看活动。" << "活动已下架";
    }
    void endingAndTakingDown()
    {
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, toast);
        const QString id = fx->recruit->addActivity(activityJson(QStringLiteral("招生"), 1));
        openList();
        const QString statusPath = QStringLiteral("recruit/activity/status");

        // Cancelled: nothing sent.
        AppDialog::setNextAnswerForTesting(false);
        choose(QStringLiteral("招生"), key);
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(AppDialog::shownForTesting().first().title, title);
        QCOMPARE(AppDialog::shownForTesting().first().content, content);
        // That nothing was sent can't be waited for as a condition, so a request made by mistake
        // is given 100 ms to show up.
        QTest::qWait(100);
        QCOMPARE(fx->f->service->countOf(statusPath), 0);

        // Confirmed: sent, said, and read back by the reload.
        AppDialog::setNextAnswerForTesting(true);
        const int before = loads();
        choose(QStringLiteral("招生"), key);
        QTRY_COMPARE(fx->f->service->countOf(statusPath), 1);
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("success:") + toast));
        QTRY_COMPARE(loads(), before + 1);
        // Checks the service's own record first, then the card. The second shows that the reload
        // brought the new status to the page.
        QCOMPARE(fx->recruit->activity(id).value(u"status").toInt(), status);
        QTRY_COMPARE(cardOf(QStringLiteral("招生"))->summary().activity.status, qint64(status));

        // A failure says so and reloads nothing.
        fx->recruit->addActivity(activityJson(QStringLiteral("另一个"), 1));
        // The first activity is no longer 招生中 after the step above, so a second one is needed
        // whose menu still offers the action. The page must load it before its card can be used.
        page->reload();
        QTRY_VERIFY(cardOf(QStringLiteral("另一个")));
        fx->f->service->script(statusPath, TestService::failure(500, QStringLiteral("不能修改")));
        AppDialog::setNextAnswerForTesting(true);
        const int after = loads();
        choose(QStringLiteral("另一个"), key);
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("不能修改")));
        QTest::qWait(100);
        QCOMPARE(loads(), after);
    }

    void posterOpening()
    {
        const QString shared = fx->recruit->addActivity(activityJson(QStringLiteral("有码"), 1));
        const QString noCode = fx->recruit->addActivity(activityJson(QStringLiteral("无码"), 1));
        fx->recruit->addActivity(activityJson(QStringLiteral("草稿"), 0));
        // A code from an earlier publish.
        TestEnv::await(RecruitApiService::instance().publishActivity(shared));
        openList();
        const QString publishPath = QStringLiteral("recruit/activity/publish");
        // The publish during the setup is already counted, so the checks below compare with this
        // number and not with 0.
        const int published = fx->f->service->countOf(publishPath);

        // With a code the poster opens at once, and nothing reloads after it.
        int before = loads();
        recruitClick(cardOf(QStringLiteral("有码"))->findChild<QWidget *>(QStringLiteral("recruitCardPoster")));
        QTRY_VERIFY(fx->navigator->currentPage() != page.data());
        QCOMPARE(fx->f->service->countOf(publishPath), published);
        fx->navigator->currentPage()->close();
        QTRY_COMPARE(fx->navigator->currentPage(), page.data());
        QTest::qWait(100);
        QCOMPARE(loads(), before);

        // Without a code it publishes first, then reloads when the poster closes.
        recruitClick(cardOf(QStringLiteral("无码"))->findChild<QWidget *>(QStringLiteral("recruitCardPoster")));
        QTRY_VERIFY(fx->navigator->currentPage() != page.data());
        // Exactly one publish must have gone out by the time the poster is on show.
        QCOMPARE(fx->f->service->countOf(publishPath), published + 1);
        QVERIFY(fx->f->overlay->events.contains(QStringLiteral("loading:发布并生成小程序码...")));
        QVERIFY(fx->recruit->activity(noCode).value(u"share").toObject().value(u"qrCodeUrl").toString().size() > 0);
        fx->navigator->currentPage()->close();
        // The count noted before the first poster still holds, because that one caused no load.
        // One more is therefore the reload after this poster.
        QTRY_COMPARE(loads(), before + 1);

        // A failed publish says so and opens nothing.
        fx->f->service->script(publishPath, TestService::failure(500, QStringLiteral("发布失败")));
        before = loads();
        recruitClick(cardOf(QStringLiteral("草稿"))->findChild<QWidget *>(QStringLiteral("recruitCardPoster")));
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("发布失败")));
        QTest::qWait(100);
        // The list must still be the current page: a failed publish leaves no code to show, so no
        // poster may open.
        QCOMPARE(fx->navigator->currentPage(), page.data());
        QCOMPARE(loads(), before);
    }

    // The demo's ended activity was published once: 查看海报 shows its poster as it is, and
    // neither publishes it again nor brings it back to 招生中.
    void anEndedActivityShowsItsPosterAndStaysEnded()
    {
        fx->recruit->addDemo();
        openList();
        const QString title = QStringLiteral("春季舞蹈集训");
        QTRY_VERIFY(cardOf(title));
        const QString id = cardOf(title)->summary().activity.id;
        const QString publishPath = QStringLiteral("recruit/activity/publish");
        // Goes through the menu, since an ended card has no poster button of its own.
        choose(title, QStringLiteral("poster"));
        QTRY_VERIFY(qobject_cast<RecruitActivityPosterPage *>(fx->navigator->currentPage()));
        // Zero can be compared directly, because adding the demo data sends no publish request.
        QCOMPARE(fx->f->service->countOf(publishPath), 0);
        QCOMPARE(fx->recruit->activity(id).value(u"status").toInt(), 2);
        const int before = loads();
        fx->navigator->currentPage()->close();
        QTRY_COMPARE(fx->navigator->currentPage(), page.data());
        QCOMPARE(loads(), before);
        QCOMPARE(cardOf(title)->summary().activity.status, qint64(2));
    }

    void theLatestLoadDecides()
    {
        fx->recruit->addActivity(activityJson(QStringLiteral("第一个"), 1));
        openList();
        // The held reply is an empty list. If it were applied when it arrives late, the card would
        // vanish, which makes the mistake visible.
        TestService::Reply held = TestService::envelope(QJsonArray());
        held.hold = true;
        fx->f->service->script(RecruitApiService::activityListPath, held);
        page->reload();
        // The first request must be the one that is held before the second starts. Otherwise the
        // second could take the scripted reply and the order would be reversed.
        QTRY_COMPARE(fx->f->service->heldCount(), 1);
        page->reload();
        QTRY_VERIFY(!page->logic()->isLoading());
        // By now the second load has ended with the real list. The older reply arrives only here
        // and has to be dropped.
        fx->f->service->releaseHeld();
        QTest::qWait(200);
        QCOMPARE(cardTitles(), QStringList{QStringLiteral("第一个")});
    }

    void layoutsAndCardsMadeAsTheyShow()
    {
        for (int i = 0; i < 30; ++i)
            fx->recruit->addActivity(activityJson(QStringLiteral("活动 %1").arg(i), 1));
        openList();
        QVERIFY(page->isWideLayout());
        QCOMPARE(find<QPushButton>(QStringLiteral("recruitListCreate"))->text(), QStringLiteral("创建活动"));
        // Cards are made as they come into view, so a part of the 30 is expected. The even number
        // checked below shows that whole rows of two are made.
        const int made = int(cards().size());
        QVERIFY2(made >= 2 && made < 30, qPrintable(QString::number(made)));
        QCOMPARE(made % 2, 0);
        // Two a row: the first two share a line.
        QCOMPARE(cards().at(0)->mapTo(page, QPoint()).y(), cards().at(1)->mapTo(page, QPoint()).y());
        QScrollBar *bar = page->findChild<QScrollArea *>()->verticalScrollBar();
        // The scroll range is known only after the layout has run. Setting the value earlier would
        // leave the bar at 0 and no further cards would be made.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(cards().size() > made);

        fx->window->resize(600, 760);
        // At a width of 600 the page changes to one card a row and the create button loses its
        // text. The resize takes effect later, so the change is waited for.
        QTRY_VERIFY(!page->isWideLayout());
        QVERIFY(find<QPushButton>(QStringLiteral("recruitListCreate"))->text().isEmpty());
        // Guards the two at() calls below, which need two cards. In the narrow layout these must
        // lie on different lines.
        QVERIFY(cards().size() >= 2);
        QVERIFY(cards().at(0)->mapTo(page, QPoint()).y() != cards().at(1)->mapTo(page, QPoint()).y());
        recruitClick(find(QStringLiteral("recruitListCreate")));
        QTRY_COMPARE(fx->placeholderTitle(), QStringLiteral("创建招生活动"));
        fx->navigator->currentPage()->close();
    }
};

// The class has Q_OBJECT but is declared in a .cpp file, so the moc output has to be included here
// for its meta-object and slots to be compiled in.
KESTROVA_TEST_MAIN(TestRecruitActivityList)
#include "tst_recruit_activity_list.moc"
