// The lead list against the test service: title, counts and filter, its states, the cards,
// the two-column grid, calling a lead, converting one into a student (and retrying a failed
// conversion without a second student), and the latest load deciding.
#include "test_registry.h"
#include "short_answer_limit.h"
#include "core/http/unsettled_writes.h"
#include "core/l10n/app_localizations.h"
#include "core/app/app_clipboard.h"
#include "core/app/link_opener.h"
#include "recruit_lead_fixture.h"
#include "ui/member/add_member_page.h"
#include "ui/recruit/recruit_activity_card.h"
#include "ui/recruit/recruit_activity_list_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/color_contrast.h"
#include "ui/widgets/elided_label.h"


#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

// Runs the recruit lead list page in a real window against a scriptable test service, and checks
// what the user sees beside what the service was asked and now holds. Each test starts from a new
// fixture, normally adds its leads before opening the page, acts through clicks or reload(), then
// waits with QTRY macros because loading, card building and repainting finish in later event-loop
// turns. Links and copied text go to two lists through process-wide handlers that must be taken
// off after each test. The conversion tests follow one path: the card's button, the add-student
// form, the student's add, then the convert request, with failures and lost answers put in
// between.
class TestRecruitLeadList : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitLeadFixture> t;
    // Filled by the handlers init() installs, so a test reads here what would otherwise have gone
    // to the system's dialler or clipboard.
    QList<QUrl> opened;
    QStringList copied;

    // Null whenever the page on top is not the form, so it serves both to wait for the form and to
    // prove that none was opened.
    AddMemberPage *memberForm() const { return qobject_cast<AddMemberPage *>(t->fx->navigator->currentPage()); }
    // Counts requests that reached the service, failed ones included: a refused conversion and its
    // retry make 2.
    int converts() const { return t->fx->f->service->countOf(QStringLiteral("recruit/lead/convert")); }
    // A failed wait in here returns from this helper only, not from the calling test, so callers
    // follow it with a wait of their own on what the click should bring.
    void clickConvert(const QString &name)
    {
        QTRY_VERIFY(t->cardOf(name));
        recruitClick(t->in(t->cardOf(name), "recruitLeadConvert"));
    }

private Q_SLOTS:
    void init()
    {
        // A new fixture for each test and each data row, so no lead, scripted reply or request
        // count carries over from the one before.
        t = std::make_unique<RecruitLeadFixture>();
        opened.clear();
        copied.clear();
        // Returning true reports the link as opened. The lambda holds this, so it may not outlive
        // the test object.
        LinkOpener::setHandlerForTesting([this](const QUrl &url) {
            opened << url;
            return true;
        });
        AppClipboard::setHandlerForTesting([this](std::unique_ptr<QMimeData> data) { copied << data->text(); });
    }
    void cleanup()
    {
        // The handlers are static and would stay in place for later code; they go before the
        // fixture does, so nothing is recorded while the window is torn down.
        LinkOpener::setHandlerForTesting({});
        LinkOpener::setSchemeHandlerQueryForTesting({});
        AppClipboard::setHandlerForTesting({});
        t.reset();
    }

    void countsFilterAndStates()
    {
        // Status 9 is one the app does not know, which makes the counts uneven: 1 waiting and 2 in
        // progress add up to 3, while the total is 4.
        t->addLead(QStringLiteral("甲"), 0);
        t->addLead(QStringLiteral("乙"), 4);
        t->addLead(QStringLiteral("丙"), 4);
        t->addLead(QStringLiteral("丁"), 9);
        t->open();
        QCOMPARE(t->textIn(t->page, "appBarTitle"), QStringLiteral("招生线索"));
        QCOMPARE(t->subtitle(), QStringLiteral("共 4 条线索"));
        // Opened without an activity, the list asks for everything with an empty query;
        // activityListOpensItsOwnLeads() checks the other case.
        QVERIFY(t->fx->f->service->requestsTo(RecruitApiService::leadListPath).constLast().query.isEmpty());
        // The chips are looked up by status code, and the codes do not run in the order of the
        // stages: 0, 4, 5, 1, 2, 3.
        const QStringList chips{t->chip(QStringLiteral("all")), t->chip(QStringLiteral("0")), t->chip(QStringLiteral("4")),
                                t->chip(QStringLiteral("5")), t->chip(QStringLiteral("1")), t->chip(QStringLiteral("2")),
                                t->chip(QStringLiteral("3"))};
        // The unknown status counts only under 全部.
        QCOMPARE(chips, (QStringList{QStringLiteral("全部 4"), QStringLiteral("待联系 1"), QStringLiteral("跟进中 2"),
                                     QStringLiteral("已预约试听 0"), QStringLiteral("已试听 0"), QStringLiteral("已报名 0"),
                                     QStringLiteral("已流失 0")}));
        // The latest lead comes first: added as 甲, 乙, 丙, 丁, they are listed the other way round.
        // Other tests rely on this to place a card at the top or the end.
        QCOMPARE(t->names(), (QStringList{QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")}));
        QCOMPARE(t->textIn(t->cardOf(QStringLiteral("丁")), "recruitLeadStatusBadge"), QStringLiteral("未知"));
        // An unknown status still gets a fixed pair of colours. These values are the light look's,
        // so the test needs that look to be on.
        QCOMPARE(RecruitLeadListLogic::statusColor(9), QColor::fromRgb(0x2563EB));
        QCOMPARE(RecruitLeadListLogic::statusSoftColor(9), QColor::fromRgb(0xEAF0FE));

        recruitClick(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadFilter_4")));
        // Filtering keeps the order of the whole list, so 丙 still stands before 乙.
        QTRY_COMPARE(t->names(), (QStringList{QStringLiteral("丙"), QStringLiteral("乙")}));
        // A filter without a match shows the empty view; the subtitle counts every lead.
        recruitClick(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadFilter_3")));
        QTRY_VERIFY(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsEmpty")));
        QCOMPARE(t->textIn(t->page, "recruitLeadsStateText"), QStringLiteral("暂无线索"));
        QCOMPARE(t->subtitle(), QStringLiteral("共 4 条线索"));

        // The filter survives a reload; a failed reload keeps the counts of the last success.
        t->fx->recruit->addLead({{QStringLiteral("name"), QStringLiteral("戊")}, {QStringLiteral("status"), 3}});
        t->page->reload();
        // The filter is still on status 3, so of the five leads now held only the new one shows.
        QTRY_COMPARE(t->names(), QStringList{QStringLiteral("戊")});
        // A scripted reply answers one request; the load after it gets the service's real data
        // again, which is what lets the retry further down succeed.
        t->fx->f->service->script(RecruitApiService::leadListPath, TestService::failure(500, QStringLiteral("线索服务维护中")));
        recruitClick(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsRefresh")));
        QTRY_VERIFY(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsError")));
        QCOMPARE(t->textIn(t->page, "recruitLeadsStateText"), QStringLiteral("线索服务维护中"));
        // Five is the four leads from the start plus 戊, the count of the last load that worked,
        // although the error view now fills the list.
        QCOMPARE(t->subtitle(), QStringLiteral("共 5 条线索"));
        QCOMPARE(t->chip(QStringLiteral("3")), QStringLiteral("已流失 1"));
        // A failed load leaves adding possible; only a load under way disables the button, as
        // onlyTheLatestLoadApplies() shows.
        QVERIFY(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsAdd"))->isEnabled());
        // Not the server's failure (a date no time can hold): the general text.
        t->fx->f->service->script(RecruitApiService::leadListPath,
                                  TestService::raw(200, R"({"code":0,"data":[{"name":"x","nextFollowDate":9e15}]})"));
        t->page->reload();
        // The reply carries code 0 and no message, so there is no text of the server's to show and
        // the failure comes from reading the data.
        QTRY_COMPARE(t->textIn(t->page, "recruitLeadsStateText"), QStringLiteral("操作失败，请稍后重试"));
        recruitClick(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsRetry")));
        QTRY_COMPARE(t->names(), QStringList{QStringLiteral("戊")});
        // The error view goes and the card shows in its place.
        QTRY_VERIFY(!t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsError")));
        QTRY_VERIFY(t->cardOf(QStringLiteral("戊"))->isVisible());
    }

    // The cards' looks come from the list: each status's badge in its colours, the tags on the
    // look's second surface, after a switch of look too.
    void badgesAndTagsInTheirColours()
    {
        // The six known statuses and 9 for an unknown one, so the fallback colours go through the
        // same checks as the others.
        const QList<qint64> statuses{0, 4, 5, 1, 2, 3, 9};
        for (const qint64 status : statuses)
            t->addLead(QStringLiteral("状态%1").arg(status), int(status), {{QStringLiteral("grade"), QStringLiteral("三年级")}});
        t->open();
        // A point of the ground inside the rounded box, clear of the text.
        const auto ground = [](QWidget *widget) {
            // The grabbed image is in device pixels. Half its width is the middle at any scale,
            // and a row equal to the pixel ratio lies one logical pixel below the top: row 1 at
            // scale 1, row 2 at scale 2.
            const QImage image = widget->grab().toImage();
            return image.pixelColor(image.width() / 2, int(widget->devicePixelRatioF()));
        };
        for (const qint64 status : statuses) {
            const QString name = QStringLiteral("状态%1").arg(status);
            QTRY_VERIFY2(t->cardOf(name), qPrintable(name));
            QWidget *badge = t->in(t->cardOf(name), "recruitLeadStatusBadge");
            QCOMPARE(ground(badge), RecruitLeadListLogic::statusSoftColor(status));
            // The text colour is read from the palette, since pixels of drawn text are blended
            // with the ground at their edges.
            QCOMPARE(badge->palette().color(QPalette::WindowText), RecruitLeadListLogic::statusColor(status));
        }
        QWidget *tag = t->in(t->cardOf(QStringLiteral("状态0")), "recruitLeadTag");
        QCOMPARE(ground(tag), AppThemeColors::current().surface2);
        AppTheme::apply(*qApp, true);
        // The expected colour is asked for again after the switch, so this compares with the dark
        // look's surface; the wait gives the existing tag time to take it on.
        QTRY_COMPARE(ground(tag), AppThemeColors::current().surface2);
        // On the dark look a badge is a faint tint of its colour, not the light look's glare,
        // and its text stays readable on it.
        for (const qint64 status : statuses) {
            QWidget *badge = t->in(t->cardOf(QStringLiteral("状态%1").arg(status)), "recruitLeadStatusBadge");
            QTRY_COMPARE(ground(badge), RecruitLeadListLogic::statusSoftColor(status));
            // Checks the drawn pixel itself, because the comparison above would also hold if
            // statusSoftColor() went on returning a light tint in the dark look.
            QVERIFY2(ColorContrast::luminance(ground(badge)) < 0.1, qPrintable(QString::number(status)));
            // 4.5 to 1 is the WCAG AA minimum contrast for text of normal size.
            QVERIFY(ColorContrast::ratio(badge->palette().color(QPalette::WindowText), ground(badge)) >= 4.5);
        }
        // The look belongs to the whole application, so it is put back for the tests that compare
        // with light colours.
        AppTheme::apply(*qApp, false);
    }

    void activityListOpensItsOwnLeads()
    {
        const QString piano = t->fx->recruit->addActivity({{QStringLiteral("title"), QStringLiteral("钢琴体验课")}, {QStringLiteral("status"), 1}});
        const QString other = t->fx->recruit->addActivity({{QStringLiteral("title"), QStringLiteral("美术")}, {QStringLiteral("status"), 1}});
        // One lead for each activity: only the first may show, so a list that ignored the activity
        // would show two names.
        t->addLead(QStringLiteral("钢琴家长"), 0, {{QStringLiteral("activityId"), piano}});
        t->addLead(QStringLiteral("美术家长"), 0, {{QStringLiteral("activityId"), other}});
        auto *list = new RecruitActivityListPage;
        t->fx->navigator->pushPage(list);
        RecruitActivityCard *card = nullptr;
        // The macro runs the lambda again on every poll until the card exists, and the assignment
        // inside the condition keeps the pointer it found.
        QTRY_VERIFY(card = [&]() -> RecruitActivityCard * {
            for (auto *c : list->findChildren<RecruitActivityCard *>())
                if (c->summary().activity.id == piano)
                    return c;
            return nullptr;
        }());
        recruitClick(card);
        QTRY_VERIFY(qobject_cast<RecruitLeadListPage *>(t->fx->navigator->currentPage()));
        // The page was opened by the card and not by t->open(), so the fixture is pointed at it
        // before names() and the other helpers are used.
        t->page = qobject_cast<RecruitLeadListPage *>(t->fx->navigator->currentPage());
        QTRY_VERIFY(!t->page->logic()->isLoading());
        QCOMPARE(t->textIn(t->page, "appBarTitle"), QStringLiteral("钢琴体验课"));
        QCOMPARE(t->names(), QStringList{QStringLiteral("钢琴家长")});
        // Checks the request as well as the cards: the activity's id has to travel in the query.
        QCOMPARE(t->fx->f->service->requestsTo(RecruitApiService::leadListPath).constLast().query.queryItemValue(QStringLiteral("activityId")),
                 piano);
    }

    void cardLines_data()
    {
        // The tags are expected in the order shown; the two flags say whether the call and convert
        // buttons exist on the card at all.
        QTest::addColumn<QJsonObject>("lead");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("convert");
        const auto row = [](std::initializer_list<QPair<QString, QJsonValue>> fields) {
            // Each row's lead has the same name, by which cardLines() finds its card.
            QJsonObject lead{{QStringLiteral("name"), QStringLiteral("小林")}};
            for (const auto &field : fields)
                lead.insert(field.first, field.second);
            return lead;
        };
        // The same referrerName field reads differently by source: with source 1 it is the
        // promoter, and without a source, as in the next row, it is the person who recommended.
        QTest::newRow("scanned, promoter")
            << row({{QStringLiteral("grade"), QStringLiteral("三年级")}, {QStringLiteral("subject"), QStringLiteral("钢琴")},
                    {QStringLiteral("source"), 1}, {QStringLiteral("referrerName"), QStringLiteral("张老师")},
                    {QStringLiteral("phone"), QStringLiteral("13800001111")}, {QStringLiteral("status"), 0}})
            << QStringList{QStringLiteral("三年级"), QStringLiteral("钢琴"), QStringLiteral("活动扫码"), QStringLiteral("推广来源：张老师")}
            << true << true;
        // A lost lead, status 3, can still be converted; without a phone there is no call button.
        QTest::newRow("by hand, referrer") << row({{QStringLiteral("referrerName"), QStringLiteral("王妈妈")}, {QStringLiteral("status"), 3}})
                                           << QStringList{QStringLiteral("推荐人：王妈妈")} << false << true;
        // Status 2 is the enrolled one and the only status in these rows that takes the convert
        // button away. With no grade, subject, source or referrer there are no tags.
        QTest::newRow("enrolled") << row({{QStringLiteral("status"), 2}, {QStringLiteral("phone"), QStringLiteral("1")}})
                                  << QStringList() << true << false;
        QTest::newRow("unknown status") << row({{QStringLiteral("status"), 7}, {QStringLiteral("source"), 1}})
                                        << QStringList{QStringLiteral("活动扫码")} << false << true;
    }
    void cardLines()
    {
        QFETCH(QJsonObject, lead);
        QFETCH(QStringList, tags);
        QFETCH(bool, phone);
        QFETCH(bool, convert);
        t->fx->recruit->addLead(lead);
        t->open();
        RecruitLeadCard *card = t->cardOf(QStringLiteral("小林"));
        QVERIFY(card);
        QStringList shown;
        for (QLabel *tag : card->findChildren<QLabel *>(QStringLiteral("recruitLeadTag")))
            shown << tag->text();
        // Compares the whole list, so a missing, extra or misplaced tag fails.
        QCOMPARE(shown, tags);
        // A null from in() means the button was not made, which is how an action that does not
        // apply is told apart here.
        QCOMPARE(bool(t->in(card, "recruitLeadPhone")), phone);
        QCOMPARE(bool(t->in(card, "recruitLeadConvert")), convert);
        QVERIFY(t->in(card, "recruitLeadFollow"));
    }

    void fullCardAndWideGrid()
    {
        // Added first, so it is listed last and becomes the odd third card in the wide grid below.
        t->addLead(QStringLiteral("一"), 0,
                   {{QStringLiteral("intendedTime"), QStringLiteral("周末上午")}, {QStringLiteral("remark"), QStringLiteral("想学流行钢琴")},
                    {QStringLiteral("nextFollowDate"), QDateTime(QDate(2026, 3, 5), QTime(9, 0)).toMSecsSinceEpoch()}});
        t->addLead(QStringLiteral("二"), 4);
        t->addLead(QStringLiteral("三"), 5);
        t->open();
        RecruitLeadCard *one = t->cardOf(QStringLiteral("一"));
        QCOMPARE(t->textIn(one, "recruitLeadNextFollow"), QStringLiteral("下次跟进 2026-03-05"));
        // The label may shorten what it draws to fit its width, so the full text is compared and
        // not the visible one.
        QCOMPARE(t->in<ElidedLabel>(one, "recruitLeadIntended")->fullText(), QStringLiteral("意向时间：周末上午"));
        QCOMPARE(t->in<RecruitClampedLabel>(one, "recruitLeadRemark")->fullText(), QStringLiteral("想学流行钢琴"));

        // Wide: two cards a row, the odd last one on the left half.
        auto *grid = t->page->findChild<QWidget *>(QStringLiteral("recruit_lead_wide_grid"));
        QVERIFY(grid);
        // Direct children only, so that just the grid's own lines are counted: three cards make
        // one full line and one with a single card.
        const QList<QWidget *> rows = grid->findChildren<QWidget *>(QStringLiteral("recruitLeadRow"), Qt::FindDirectChildrenOnly);
        QCOMPARE(rows.size(), 2);
        RecruitLeadCard *last = t->cardOf(QStringLiteral("一"));
        QCOMPARE(last->parentWidget(), rows[1]);
        // The lone card must be as wide as one in a full line; one pixel is allowed for the
        // rounding when a line is split in two.
        QVERIFY(std::abs(last->width() - t->cardOf(QStringLiteral("三"))->width()) <= 1);
        // A lone card stretched over the whole line would fail here.
        QVERIFY(last->width() < rows[1]->width() / 2);

        // Narrow: one card a row.
        t->fx->window->resize(700, 760);
        // The layout follows the new window size only once the resize has been handled, so the old
        // grid may still stand for a moment.
        QTRY_VERIFY(!t->page->isWideLayout());
        QTRY_VERIFY(t->page->findChild<QWidget *>(QStringLiteral("recruit_lead_list")));
        QVERIFY(!t->page->findChild<QWidget *>(QStringLiteral("recruit_lead_wide_grid")));
        QTRY_COMPARE(t->cards().size(), 3);
        QCOMPARE(t->page->findChildren<QWidget *>(QStringLiteral("recruitLeadRow")).size(), 3);
    }

    void aReloadDeepInALongListKeepsThePlace()
    {
        // The names are padded to three digits, 学员000 to 学员119. Every third lead has status 0,
        // which gives 40 of those and 80 with status 4.
        for (int i = 0; i < 120; ++i)
            t->addLead(QStringLiteral("学员%1").arg(i, 3, 10, QLatin1Char('0')), i % 3 == 0 ? 0 : 4);
        t->open();
        QScrollArea *scroll = t->listScroll();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        // The list must be several views long, or the middle of its range would not be a place
        // that a reload could lose.
        QTRY_VERIFY2(bar->maximum() > 3 * scroll->viewport()->height(), qPrintable(QString::number(bar->maximum())));
        // Only part of the 120 leads have card widgets at one time, while the scroll range covers
        // them all.
        QVERIFY2(t->cards().size() < 40, qPrintable(QString::number(t->cards().size())));
        bar->setValue(bar->maximum() / 2);
        QWidget *viewport = scroll->viewport();
        // Looks from the middle of the view downwards in steps of 4 pixels, so a gap between lines
        // does not count as no card. A quarter of the width falls in the left column, and the
        // climb through the parents leads from a label or button to its card.
        const auto nameAtMiddle = [&]() -> QString {
            for (int y = viewport->height() / 2; y < viewport->height(); y += 4) {
                QWidget *at = viewport->childAt(viewport->width() / 4, y);
                while (at && !qobject_cast<RecruitLeadCard *>(at))
                    at = at->parentWidget();
                if (at)
                    return static_cast<RecruitLeadCard *>(at)->lead().name;
            }
            return {};
        };
        // After the jump the cards at this place may still be on their way, so the name is read
        // only once there is one.
        QTRY_VERIFY(!nameAtMiddle().isEmpty());
        const QString shown = nameAtMiddle();
        const int value = bar->value();

        const int loads = t->leadLoads();
        t->page->reload();
        // Waits for the request to arrive first; looking at isLoading() alone could pass before
        // the reload had begun.
        QTRY_COMPARE(t->leadLoads(), loads + 1);
        QTRY_VERIFY(!t->page->logic()->isLoading());
        QTRY_VERIFY(!nameAtMiddle().isEmpty());
        // Compared without waiting: by the time cards show again, the bar must already stand where
        // it was.
        QCOMPARE(bar->value(), value);
        QCOMPARE(nameAtMiddle(), shown);
        // The reload must not leave cards behind or make them for the whole list.
        QVERIFY(t->cards().size() < 40);
    }

    // The view's lines come a few a turn: a card at the far end still shows when scrolled to,
    // and Tab walks on card after card through the lines made on the way.
    void aCardFarDownIsReachedByScrollingAndByTab()
    {
        for (int i = 0; i < 40; ++i)
            t->addLead(QStringLiteral("线索%1").arg(i, 2, 10, QLatin1Char('0')), 0);
        t->fx->window->resize(700, 760);
        t->open();
        // The order comes from the page's own logic, so the card positions below are indexes into
        // what the list shows.
        QStringList order;
        for (const RecruitLead &lead : t->page->logic()->filtered())
            order << lead.name;
        QScrollBar *bar = t->listScroll()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 3 * t->listScroll()->viewport()->height());
        bar->setValue(bar->maximum());
        QTRY_VERIFY(t->cardOf(order.constLast()) && t->cardOf(order.constLast())->isVisible());
        QWidget *viewport = t->listScroll()->viewport();
        // isVisible() is also true for a widget scrolled out of sight, so the card's rectangle is
        // compared with the view's.
        QVERIFY(viewport->rect().intersects(QRect(t->cardOf(order.constLast())->mapTo(viewport, QPoint(0, 0)),
                                                  t->cardOf(order.constLast())->size())));

        bar->setValue(0);
        QTRY_VERIFY(t->cardOf(order.constFirst()));
        t->cardOf(order.constFirst())->setFocus(Qt::TabFocusReason);
        // Climbs from the focused widget to the card round it and gives that card's place in the
        // order, or -1 when the focus is outside the cards.
        const auto focusedCard = [&order]() -> int {
            for (QWidget *at = QApplication::focusWidget(); at; at = at->parentWidget())
                if (auto *card = qobject_cast<RecruitLeadCard *>(at))
                    return int(order.indexOf(card->lead().name));
            return -1;
        };
        int at = 0;
        // A card can take several presses, one for each thing in it that takes the focus. The
        // limit of 200 allows about five for each of the 40 cards and keeps a stuck focus from
        // looping for ever.
        for (int press = 0; press < 200 && at < order.size() - 1; ++press) {
            // The line after the focused one is there before Tab goes on to it.
            QTRY_VERIFY(t->cardOf(order.at(std::min(at + 1, int(order.size()) - 1))));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const int now = focusedCard();
            // The focus may stay within the card or go to the next one. Skipping a card, going
            // back or leaving the cards, which gives -1, fails at the press where it happens.
            QVERIFY2(now == at || now == at + 1, qPrintable(QStringLiteral("press %1: card %2 after %3").arg(press).arg(now).arg(at)));
            at = now;
        }
        QCOMPARE(at, int(order.size()) - 1);
    }

    // A reload makes again only the cards of lines whose leads read differently now; the rest
    // keep their widgets.
    void aReloadKeepsTheCardsThatReadTheSame()
    {
        t->addLead(QStringLiteral("甲"), 0);
        t->addLead(QStringLiteral("乙"), 0);
        const QString changed = t->addLead(QStringLiteral("丙"), 0);
        t->open();
        QTRY_VERIFY(t->cardOf(QStringLiteral("甲")) && t->cardOf(QStringLiteral("丙")));
        // A QPointer turns null when its widget is deleted, so it tells a card that was kept from
        // one that was made anew.
        const QPointer<RecruitLeadCard> kept = t->cardOf(QStringLiteral("甲"));
        const QPointer<RecruitLeadCard> before = t->cardOf(QStringLiteral("丙"));
        // Starts from the lead as the service holds it, so that the remark is the only field the
        // update changes.
        RecruitLead lead = RecruitLead::fromJson(t->fx->recruit->lead(changed));
        lead.remark = QStringLiteral("改到周六上午");
        TestEnv::await(RecruitApiService::instance().updateLead(lead));

        const int loads = t->leadLoads();
        t->page->reload();
        QTRY_COMPARE(t->leadLoads(), loads + 1);
        QTRY_VERIFY(!t->page->logic()->isLoading());
        // Waits, as the replaced card may be deleted only in a later event-loop turn.
        QTRY_VERIFY(!before);
        QTRY_VERIFY(t->cardOf(QStringLiteral("丙")));
        QCOMPARE(t->cardOf(QStringLiteral("丙"))->lead().remark, QStringLiteral("改到周六上午"));
        // Checked before the pointers are compared: a new card could by chance get the address of
        // a deleted one, but then this pointer would be null.
        QVERIFY(kept);
        QCOMPARE(t->cardOf(QStringLiteral("甲")), kept.data());
    }

    // At 960x640 the add button covers no card's button wherever the list is scrolled, and the
    // editor's dimmed ground dims the button with the rest of the page.
    void theAddButtonCoversNoButtonAndDimsUnderTheEditor()
    {
        // Takes the place of the fixture init() made, because this test needs a window of its own
        // size from the start.
        t = std::make_unique<RecruitLeadFixture>(QSize(960, 640));
        // The demo's leads: a long one on top leaves the last line's buttons by the window's foot.
        for (int i = 0; i < 6; ++i)
            t->addLead(QStringLiteral("学员%1").arg(i), 4, {{QStringLiteral("phone"), QStringLiteral("1380000000%1").arg(i)},
                                                         {QStringLiteral("source"), 1}});
        t->addLead(QStringLiteral("欧阳明轩的妈妈"), 4,
                   {{QStringLiteral("phone"), QStringLiteral("13912345678")}, {QStringLiteral("grade"), QStringLiteral("三年级")},
                    {QStringLiteral("intendedTime"), QStringLiteral("周六上午或周日下午")},
                    {QStringLiteral("remark"), QStringLiteral("孩子学过一年电子琴，家长希望先试听再决定；对价格比较敏感，需要介绍优惠活动。")}});
        t->open();
        QScrollArea *scroll = t->listScroll();
        QVERIFY(scroll);
        // All seven cards must exist before the walk, or a button not made yet would go unchecked.
        QTRY_COMPARE(t->cards().size(), 7);
        auto *add = t->in(t->page, "recruitLeadsAdd");
        QWidget *window = t->fx->window.get();
        // The add button is not part of the scrolled content, so the rectangles are all put into
        // window coordinates before they are compared.
        const QRect addArea(add->mapTo(window, QPoint(0, 0)), add->size());
        const QRect shownArea(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
        QScrollBar *bar = scroll->verticalScrollBar();
        // The whole range is walked in steps of 4 pixels, because an overlap might show only at
        // some scroll positions.
        for (int value = 0; value <= bar->maximum(); value += 4) {
            bar->setValue(value);
            QApplication::processEvents();
            for (QPushButton *button : scroll->widget()->findChildren<QPushButton *>()) {
                // Cut to the part inside the view: a button scrolled out of it has a position in
                // the window too, but cannot be seen or covered there.
                const QRect at = QRect(button->mapTo(window, QPoint(0, 0)), button->size()) & shownArea;
                if (button->isVisibleTo(scroll->widget()) && !at.isEmpty())
                    QVERIFY2(!at.intersects(addArea), qPrintable(QStringLiteral("%1 at %2").arg(button->text()).arg(value)));
            }
        }

        const QPoint middle = addArea.center();
        // The pointer is placed on the button before the first picture and given time to settle,
        // so a hover effect does not count as part of the difference.
        QTest::mouseMove(add, add->rect().center());
        QTest::qWait(200);
        // The image is in device pixels, so the point is scaled by the window's pixel ratio; the
        // second picture reads the same point.
        const QColor bright = window->grab().toImage().pixelColor(middle * window->devicePixelRatioF());
        recruitClick(add);
        QTRY_VERIFY(t->sheet());
        const QColor dimmed = window->grab().toImage().pixelColor(middle * window->devicePixelRatioF());
        // The dimmed colour must have lost more than three tenths of its lightness: from 200 it
        // has to fall below 140.
        QVERIFY2(dimmed.lightness() < bright.lightness() * 7 / 10,
                 qPrintable(bright.name() + QStringLiteral(" -> ") + dimmed.name()));
        t->sheet()->dismiss();
    }

    void phoneDialsOrCopies_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("dialled");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QString>("toast");
        // The space goes and the hyphen stays. The rows that dial leave the toast empty, as it is
        // not compared for them.
        QTest::newRow("dialled") << "138 0000-1111" << true << "tel:1380000-1111" << true << "";
        QTest::newRow("no handler") << "13800001111" << false << "" << true
                                    << "toast:这台电脑无法拨打电话，手机号已复制：13800001111";
        QTest::newRow("no handler, no clipboard") << "13800001111" << false << "" << false
                                                  << "toast:这台电脑无法拨打电话，手机号：13800001111";
        // Outside input never reaches the link beyond what a number holds.
        QTest::newRow("stripped") << "+86 138&x=1?y" << true << "tel:+861381" << true << "";
        // With no digit or plus sign left there is nothing to dial, so the text is copied even
        // though a dialler is there, and the toast does not blame the computer.
        QTest::newRow("nothing dialable") << "微信同号" << true << "" << true << "toast:已复制手机号";
    }
    void phoneDialsOrCopies()
    {
        QFETCH(QString, phone);
        QFETCH(bool, canOpen);
        QFETCH(QString, dialled);
        QFETCH(bool, clipboard);
        QFETCH(QString, toast);
        // A name that is not empty stands for an installed handler, and only for the tel scheme;
        // an empty one means that none can open the link.
        LinkOpener::setSchemeHandlerQueryForTesting([canOpen](const QString &scheme) {
            return canOpen && scheme == QLatin1String("tel") ? QStringLiteral("dialer") : QString();
        });
        // Replaces the handler from init() with one that throws, so that copying fails and the
        // toast must give the number without claiming it was copied.
        if (!clipboard)
            AppClipboard::setHandlerForTesting([](std::unique_ptr<QMimeData>) { throw std::runtime_error("no clipboard"); });
        t->addLead(QStringLiteral("小林"), 0, {{QStringLiteral("phone"), phone}});
        t->open();
        auto *action = t->in<QPushButton>(t->cardOf(QStringLiteral("小林")), "recruitLeadPhone");
        // The button shows the phone as entered; the stripping applies to the link only.
        QCOMPARE(action->text(), phone);
        recruitClick(action);
        if (dialled.isEmpty()) {
            QVERIFY(opened.isEmpty());
            // The raw text is copied, not the stripped number.
            QCOMPARE(copied, clipboard ? QStringList{phone} : QStringList());
            QCOMPARE(t->events(), QStringList{toast});
        } else {
            QCOMPARE(opened, QList<QUrl>{QUrl(dialled)});
            // Dialling and copying exclude each other: a call that could be started leaves the
            // clipboard alone.
            QVERIFY(copied.isEmpty());
        }
    }

    void conversionAddsTheStudentThenConverts()
    {
        const QString id = t->addLead(QStringLiteral("王小雨"), 4, {{QStringLiteral("phone"), QStringLiteral("13800001111")}});
        t->open();
        // Leaving the form sends nothing.
        clickConvert(QStringLiteral("王小雨"));
        QTRY_VERIFY(memberForm());
        QCOMPARE(memberForm()->findChild<QLineEdit *>(QStringLiteral("addMemberName"))->text(), QStringLiteral("王小雨"));
        QCOMPARE(memberForm()->findChild<QLineEdit *>(QStringLiteral("addMemberMobile"))->text(), QStringLiteral("13800001111"));
        memberForm()->close();
        QTRY_COMPARE(t->fx->navigator->currentPage(), t->page.data());
        // Nothing is expected to happen, so there is nothing to wait for; the short pause gives a
        // wrongly sent request the time to arrive.
        QTest::qWait(50);
        QCOMPARE(converts(), 0);

        const int loads = t->leadLoads();
        clickConvert(QStringLiteral("王小雨"));
        QTRY_VERIFY(memberForm());
        // The form is saved just as the lead filled it in, so the name and phone it took over are
        // enough for a student.
        memberForm()->save();
        QTRY_COMPARE(converts(), 1);
        QCOMPARE(t->members->students().size(), 1);
        const QString memberId = t->members->students().constFirst().id;
        // The whole body is compared, so the student's id must be the one the service gave and no
        // other field may be sent.
        QCOMPARE(t->fx->f->service->lastBody(QStringLiteral("recruit/lead/convert")),
                 QJsonObject({{QStringLiteral("leadId"), id}, {QStringLiteral("memberId"), memberId}}));
        QTRY_VERIFY(t->events().contains(QStringLiteral("success:已转为正式学员")));
        QTRY_COMPARE(t->leadLoads(), loads + 1);
        QTRY_VERIFY(!t->page->logic()->isLoading());
        QTRY_VERIFY(t->cardOf(QStringLiteral("王小雨")));
        // The lead counts as enrolled after the reload, which takes the convert button away as in
        // cardLines().
        QVERIFY(!t->in(t->cardOf(QStringLiteral("王小雨")), "recruitLeadConvert"));
    }

    void failedConversionRetriesWithTheSameStudent()
    {
        t->addLead(QStringLiteral("李想"), 0);
        t->open();
        const int loads = t->leadLoads();
        t->fx->f->service->script(QStringLiteral("recruit/lead/convert"), TestService::failure(500, QStringLiteral("转化服务繁忙")));
        clickConvert(QStringLiteral("李想"));
        QTRY_VERIFY(memberForm());
        memberForm()->save();
        QTRY_VERIFY(t->events().contains(QStringLiteral("error:转化服务繁忙")));
        // A refusal is a known outcome, so the list is not read again; a lost answer, in the tests
        // below, does cause a load.
        QCOMPARE(t->leadLoads(), loads);
        QTRY_COMPARE(t->fx->navigator->currentPage(), t->page.data());
        QVERIFY(t->in(t->cardOf(QStringLiteral("李想")), "recruitLeadConvert"));

        // The retry skips the form and converts with the student already added.
        clickConvert(QStringLiteral("李想"));
        QTRY_COMPARE(converts(), 2);
        // Still on the list once the second request has arrived, which shows that the form did not
        // open in between.
        QCOMPARE(t->fx->navigator->currentPage(), t->page.data());
        QCOMPARE(t->members->students().size(), 1);
        QCOMPARE(t->fx->f->service->lastBody(QStringLiteral("recruit/lead/convert")).value(u"memberId").toString(),
                 t->members->students().constFirst().id);
        QTRY_VERIFY(t->events().contains(QStringLiteral("success:已转为正式学员")));
    }

    // A conversion whose answer is lost may have been made: the list is read again and shows
    // the lead as the service holds it, so no second conversion is offered.
    void aConversionWhoseAnswerIsLostShowsWhatTheServiceHolds()
    {
        t->addLead(QStringLiteral("李想"), 0);
        t->open();
        const int loads = t->leadLoads();
        TestService::Reply late;
        late.hold = true;
        // answerLate() lets the service carry out the write and holds back only its answer,
        // whereas script() replies in its place without making anything. The lost-answer tests
        // below differ in which of the two they use.
        t->fx->f->service->answerLate(QStringLiteral("recruit/lead/convert"), late);
        // Makes the app give up on the held answer soon enough for the waits below; it applies to
        // the convert path alone.
        ShortAnswerLimit shortLimit(*t->fx->f->service, QStringLiteral("recruit/lead/convert"));
        clickConvert(QStringLiteral("李想"));
        QTRY_VERIFY(memberForm());
        memberForm()->save();
        QTRY_VERIFY(t->events().contains(QStringLiteral("toast:") + L()->errorOutcomeReloaded()));
        QTRY_COMPARE(t->leadLoads(), loads + 1);
        QTRY_VERIFY(!t->page->logic()->isLoading());
        QTRY_VERIFY(t->cardOf(QStringLiteral("李想")));
        QVERIFY(!t->in(t->cardOf(QStringLiteral("李想")), "recruitLeadConvert"));
        // An unknown outcome is told as a toast and not as an error, since the conversion may well
        // have been made.
        QVERIFY(!t->events().join(u'|').contains(QStringLiteral("error:")));
        QCOMPARE(converts(), 1);
        QCOMPARE(t->members->students().size(), 1);
    }

    // A conversion whose answer is lost and that the service does not show made, converted again
    // from the list: the same write with the same key and student, so a first try that lands
    // late is not made twice.
    void aConversionRetriedAfterALostAnswerIsTheSameWrite()
    {
        t->addLead(QStringLiteral("李想"), 0);
        t->open();
        // The app's own asking stays out of the way: the tutor's retry settles it here.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply lost = TestService::envelope(QJsonValue::Null);
        // The connection ends partway through the body, so the app knows that an answer began but
        // not what it said.
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        t->fx->f->service->script(QStringLiteral("recruit/lead/convert"), lost);
        clickConvert(QStringLiteral("李想"));
        QTRY_VERIFY(memberForm());
        memberForm()->save();
        QTRY_VERIFY(t->events().contains(QStringLiteral("toast:") + L()->errorOutcomeReloaded()));
        QTRY_VERIFY(!t->page->logic()->isLoading());
        // The service made nothing, so after the reload the lead can still be converted.
        QTRY_VERIFY(t->cardOf(QStringLiteral("李想")) && t->in(t->cardOf(QStringLiteral("李想")), "recruitLeadConvert"));
        clickConvert(QStringLiteral("李想"));
        QTRY_VERIFY(t->events().contains(QStringLiteral("success:已转为正式学员")));
        const QStringList keys = t->fx->f->service->keysSentTo(QStringLiteral("recruit/lead/convert"));
        QCOMPARE(keys.size(), 2);
        // The same key marks both requests as one write, by which the service can tell a repeat
        // from a second conversion.
        QCOMPARE(keys.first(), keys.last());
        QCOMPARE(t->members->students().size(), 1);
    }

    // A conversion whose answer is lost, the service having made nothing yet: its card says
    // 确认中… until the app hears how it went, and meanwhile no other student is made for the
    // lead, not from the list opened again either. Made, the list shows the lead converted.
    void aConversionFollowsItsSettlement()
    {
        t->addLead(QStringLiteral("李想"), 0);
        t->open();
        // Ten minutes is far longer than this test runs, so the app does not ask by itself until
        // the pause is shortened below.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService &service = *t->fx->f->service;
        TestService::Reply late;
        late.hold = true;
        // Scripted and held: the request has arrived, but the service has not carried it out and
        // the app gets no answer.
        service.script(QStringLiteral("recruit/lead/convert"), late);
        {
            // The block ends the short limit before the app asks again, so that request has the
            // normal time for its answer.
            ShortAnswerLimit shortLimit(service, QStringLiteral("recruit/lead/convert"), 500);
            clickConvert(QStringLiteral("李想"));
            QTRY_VERIFY(memberForm());
            memberForm()->save();
            QTRY_VERIFY(t->events().contains(QStringLiteral("toast:") + L()->errorOutcomeReloaded()));
        }
        QTRY_VERIFY(!t->page->logic()->isLoading());
        QTRY_VERIFY(t->in(t->cardOf(QStringLiteral("李想")), "recruitLeadConvertConfirming"));
        QCOMPARE(t->textIn(t->cardOf(QStringLiteral("李想")), "recruitLeadConvertConfirming"), L()->writeConfirming());

        // Keeps the first page while t->open() points the fixture at a second one; it must later
        // be seen to update itself without being opened again.
        const QPointer<RecruitLeadListPage> first = t->page;
        t->open();
        clickConvert(QStringLiteral("李想"));
        QTRY_VERIFY(t->events().contains(QStringLiteral("toast:") + L()->writeStillConfirming()));
        QTest::qWait(50);
        // The lead's unsettled write is known beyond the page it started from, so the second page
        // must not open the form either.
        QVERIFY(!memberForm());
        QCOMPARE(t->members->students().size(), 1);
        QCOMPARE(converts(), 1);
        t->page->close();
        t->page = first;
        QTRY_COMPARE(t->fx->navigator->currentPage(), first.data());

        // Now the service carries out the first request, as if it had been on its way all the
        // time; the app does not hear this answer and has to ask.
        QCOMPARE(service.answer(service.requestsTo(QStringLiteral("recruit/lead/convert")).first()).status, 200);
        // With the pause cut to a tenth of a second, the app asks again within the waits below.
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QTRY_VERIFY(t->cardOf(QStringLiteral("李想")) && !t->in(t->cardOf(QStringLiteral("李想")), "recruitLeadConvert"));
        QVERIFY(!t->in(t->cardOf(QStringLiteral("李想")), "recruitLeadConvertConfirming"));
        // Read from the service's own store: 2 is the enrolled status, so the card does not merely
        // look converted.
        QCOMPARE(t->fx->recruit->lead(t->cardOf(QStringLiteral("李想"))->lead().id).value(u"status").toInt(), 2);
        const QStringList keys = service.keysSentTo(QStringLiteral("recruit/lead/convert"));
        // The app may have sent the write more than once while settling it, so the number of
        // requests is left open, but they must all share one key.
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), 1);
        QCOMPARE(t->members->students().size(), 1);
    }

    // The student's add loses its answer after the service made it: the form finds that
    // student in the service's list and the conversion goes on with it, never a second one.
    void aStudentAddWhoseAnswerIsLostIsFoundNotAddedTwice()
    {
        t->addLead(QStringLiteral("李想"), 0, {{QStringLiteral("phone"), QStringLiteral("13800002222")}});
        t->open();
        TestService::Reply lost;
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        t->fx->f->service->answerLate(QStringLiteral("member/addMemberV2"), lost);
        clickConvert(QStringLiteral("李想"));
        QTRY_VERIFY(memberForm());
        memberForm()->save();
        QTRY_COMPARE(converts(), 1);
        QCOMPARE(t->members->students().size(), 1);
        // One request only: the student was found by looking, not by sending the add again.
        QCOMPARE(t->fx->f->service->countOf(QStringLiteral("member/addMemberV2")), 1);
        QCOMPARE(t->fx->f->service->lastBody(QStringLiteral("recruit/lead/convert")).value(u"memberId").toString(),
                 t->members->students().constFirst().id);
        QTRY_VERIFY(t->events().contains(QStringLiteral("success:已转为正式学员")));
    }

    void onlyTheLatestLoadApplies()
    {
        t->addLead(QStringLiteral("新"), 0);
        t->open();
        TestService::Reply stale = TestService::envelope(QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("旧")}}});
        stale.hold = true;
        t->fx->f->service->script(RecruitApiService::leadListPath, stale);
        t->page->reload();
        // The first reload must have taken the scripted reply before the second one starts, or the
        // second could get it and the real data would arrive first.
        QTRY_COMPARE(t->fx->f->service->heldCount(), 1);
        QVERIFY(!t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsAdd"))->isEnabled());
        // This load overtakes the held one and is answered with the service's real lead.
        t->page->reload();
        QTRY_VERIFY(!t->page->logic()->isLoading());
        t->fx->f->service->releaseHeld();
        // Gives the old reply time to arrive and do harm; without the pause the names would be
        // compared before it could.
        QTest::qWait(100);
        QCOMPARE(t->names(), QStringList{QStringLiteral("新")});
        // The late reply must leave the loading state alone as well as the cards.
        QVERIFY(!t->page->logic()->isLoading());
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc include that follows has to
// stay for its slots to be found.
KESTROVA_TEST_MAIN(TestRecruitLeadList)
#include "tst_recruit_lead_list.moc"
