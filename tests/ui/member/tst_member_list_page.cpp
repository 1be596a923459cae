// The student list over the loopback service: loading and its states, the letter groups,
// search, chips and sorting, the cards, the events it follows, picking and the index bar.
#include "test_registry.h"
#include "member_screen_fixture.h"
#include "bus_recorder.h"
#include "grab_difference.h"
#include "core/bean/member/member_hour_update.h"
#include "core/bean/member/student_event.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/service/user_state_service.h"
#include "core/util/member_tag_utils.h"
#include "ui/app/placeholder_page.h"
#include "ui/routers/navigator.h"
#include "ui/routers/route_table.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_page.h"
#include "ui/lesson/add_lesson/student_picker.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_index_bar.h"
#include "ui/member/member_list_header.h"
#include "ui/member/add_member_page.h"
#include "ui/member/member_list_page.h"
#include "ui/member/member_list_view.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/load_state_layout.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TestEnv::await;

namespace {
// The rows as the user reads them: "[A]" for a heading, the name for a card.
QStringList memberListRows(const MemberListView *list)
{
    // Reading the model instead of the painted view lets one comparison check the headings, the
    // cards and their order together. A row without a member is a heading, so its letter is used.
    QStringList rows;
    const MemberListModel *model = list->memberModel();
    for (int i = 0; i < model->rowCount(); ++i) {
        const MemberListModel::Row &row = model->row(i);
        rows << (row.member ? row.member->name : u"["_s + row.letter + u"]"_s);
    }
    return rows;
}
} // namespace

// Drives a member list page from outside, by clicks, keys and bus events, and checks it through
// its model, logic and widgets. Each test gets a fresh fixture from init(); the usual order is to
// add students, open the page, wait for the load state, then act. Loads are asynchronous and need
// the QTRY macros, while plain QCOMPARE after a click or an emit demands that the effect is there
// at once.
class TestMemberListPage : public QObject {
    Q_OBJECT
private:
    // Rebuilt in init() for each test and dropped in cleanup(), so students, scripted replies and
    // the request log do not carry over from one test to the next.
    std::unique_ptr<MemberScreenFixture> f;
    // A QPointer because the page can be deleted while a test still runs, for example after
    // close(). It then reads as null, which closingRemovesOnlyItsOwnListeners() waits for.
    QPointer<MemberListPage> page;

    // Returns before the students have arrived, so callers wait on body() first. Students meant
    // for the first load must be in the fixture before this call.
    MemberListPage *open(MemberListLogic::Mode mode = MemberListLogic::Mode::manage, QList<Member> selected = {},
                         std::optional<QString> tagId = std::nullopt)
    {
        page = new MemberListPage(mode, std::move(selected), std::move(tagId));
        f->navigator->pushPage(page);
        return page;
    }
    MemberListView *list() const { return page->findChild<MemberListView *>(u"memberList"_s); }
    LoadStateLayout *body() const { return page->findChild<LoadStateLayout *>(); }
    QWidget *find(const QString &name) const { return page->findChild<QWidget *>(name); }
    // Clicks at a position, not on a widget, since cards are rows painted by a delegate. A failed
    // check in here only leaves this helper: the test records the failure but goes on in the
    // caller.
    void clickCard(const QString &id, bool renew = false)
    {
        const int row = list()->memberModel()->cardRow(id);
        QVERIFY2(row >= 0, qPrintable(id));
        // visualRect() is relative to the viewport, so a card further down must be scrolled into
        // view first, or the click would land outside the visible area.
        list()->scrollTo(list()->memberModel()->index(row));
        const QRect rect = list()->visualRect(list()->memberModel()->index(row));
        const QPoint at = renew ? MemberCardDelegate::renewRect(rect).center()
                                : MemberCardDelegate::cardRect(rect).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    }
    // A piece of the list's bar (not the signed-out view's).
    template <class T>
    T *inBar(const QString &name) const
    {
        return page->findChild<QWidget *>(u"memberListBar"_s)->findChild<T *>(name);
    }
    QString chipText(const QString &name) const { return page->findChild<QAbstractButton *>(name)->text(); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MemberScreenFixture>();
        // Awaited so that the cached tags are overwritten before any test opens a page that could
        // read them.
        await(f->storage->setString(MemberPrefs::memberTagsCache, QString()));
    }
    void cleanup()
    {
        // Qt Test runs cleanup() after a failed test too, so the fixture goes away at a fixed
        // point whatever the result.
        f.reset();
    }

    // '@' first, letters in order, '#' last, each letter under its heading; the token alone.
    void loadsTheStudentsInLetterGroups()
    {
        // Added out of order, so the expected rows only come out if the page groups them itself.
        // Only 9号 and @管理员 are given a letter here; the others must still land under Z, A and B.
        // Within A, 安娜 comes before 艾米, the order in which they were added.
        f->add(u"1"_s, u"Zoe"_s, 10, 0);
        f->add(u"2"_s, u"安娜"_s, 10, 0);
        f->add(u"3"_s, u"9号"_s, 10, 0, {}, u"#"_s);
        f->add(u"4"_s, u"艾米"_s, 10, 0);
        f->add(u"5"_s, u"@管理员"_s, 10, 0, {}, u"@"_s);
        f->add(u"6"_s, u"Bob"_s, 10, 0);
        open();
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        QCOMPARE(memberListRows(list()), (QStringList{u"[@]"_s, u"@管理员"_s, u"[A]"_s, u"安娜"_s, u"艾米"_s,
                                                     u"[B]"_s, u"Bob"_s, u"[Z]"_s, u"Zoe"_s, u"[#]"_s, u"9号"_s}));
        const TestService::Request request = f->service->requestsTo(u"member/getMembersV2"_s).constFirst();
        QCOMPARE(request.header(u"token"_s), f->token);
        for (const char *shared : {"appVersionCode", "os", "deviceId", "X-Session-Migration-Capable"})
            QVERIFY2(!request.hasHeader(QLatin1String(shared)), shared);
        // Counts students and not rows: the list above has 11 rows, 6 cards and 5 headings.
        QCOMPARE(inBar<QLabel>(u"appBarSubtitle"_s)->text(), u"共 6 位"_s);
        QCOMPARE(inBar<QLabel>(u"appBarTitle"_s)->text(), u"我的学员"_s);
        // In manage mode the list has no way back. The same button is expected to be visible in
        // followsTheTagLibraryAndSignOut(), which opens the page in tagMembers mode.
        QVERIFY(!inBar<QPushButton>(u"appBarBack"_s)->isVisible());
    }

    // The status follows the hours left rounded to hundredths, for the card, the chips and
    // the filter alike.
    void statusByHoursLeft()
    {
        // The two numbers are the total and the used hours, and the status follows their
        // difference. The cases sit on both sides of each limit: 1 is still ok and 0.99 is low,
        // while 0 already counts as overdue.
        f->add(u"1"_s, u"A一"_s, 2, 1);       // 1: ok
        f->add(u"2"_s, u"B二"_s, 1, 0.01);    // 0.99: low
        f->add(u"3"_s, u"C三"_s, 3, 3);       // 0: overdue
        f->add(u"4"_s, u"D四"_s, 1, 3);       // -2: overdue
        f->add(u"5"_s, u"E五"_s, 1.4, 0.4);   // 0.9999999999999999 in doubles: ok
        open();
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        auto status = [](const MemberListView *view, const QString &id) {
            return MemberCardDelegate::statusText(*view->memberModel()->row(view->memberModel()->cardRow(id)).member);
        };
        QCOMPARE(status(list(), u"1"_s), u"剩余 1 课时"_s);
        QCOMPARE(status(list(), u"2"_s), u"剩余 0.99 课时 · 即将用完"_s);
        QCOMPARE(status(list(), u"3"_s), u"剩余 0 课时 · 课时不足"_s);
        QCOMPARE(status(list(), u"4"_s), u"剩余 -2 课时 · 课时不足"_s);
        QCOMPARE(status(list(), u"5"_s), u"剩余 1 课时"_s);
        QCOMPARE(chipText(u"memberFilterAll"_s), u"全部 5"_s);
        // This chip takes the low and the overdue students together: B with 0.99, C with 0 and D
        // with -2. With A and E as ok the two chips add up to the 5 of the first one.
        QCOMPARE(chipText(u"memberFilterLow"_s), u"课时不足 3"_s);
        QCOMPARE(chipText(u"memberFilterOk"_s), u"正常 2"_s);

        // The overdue card's renew button is filled in the primary colour, the others are pale.
        const QImage shot = list()->viewport()->grab().toImage();
        // Rectangle and image both use viewport coordinates, so no mapping is needed as long as
        // the device pixel ratio is 1. The sample lies 4 pixels in from the button's left edge and
        // 15 down, to read its fill and not its text. The card must be in view when the image is
        // grabbed.
        auto renewFill = [&](const QString &id) {
            const QRect rect = list()->visualRect(list()->memberModel()->index(list()->memberModel()->cardRow(id)));
            return shot.pixelColor(MemberCardDelegate::renewRect(rect).topLeft() + QPoint(4, 15));
        };
        QCOMPARE(renewFill(u"3"_s), AppThemeColors::current().primary);
        QCOMPARE(renewFill(u"1"_s), AppThemeColors::current().primarySoft);

        QTest::mouseClick(find(u"memberFilterLow"_s), Qt::LeftButton);
        // Letters whose students are all filtered out lose their heading too, so A and E are gone
        // entirely.
        QCOMPARE(memberListRows(list()), (QStringList{u"[B]"_s, u"B二"_s, u"[C]"_s, u"C三"_s, u"[D]"_s, u"D四"_s}));
        QTest::mouseClick(find(u"memberFilterOk"_s), Qt::LeftButton);
        QCOMPARE(memberListRows(list()), (QStringList{u"[A]"_s, u"A一"_s, u"[E]"_s, u"E五"_s}));
    }

    // Runs as one long sequence on a single page, so each block has to put search, filter and
    // sorting back before the next starts. The hours left are 8 for Anna Lee, 0.5 for Ben and 5
    // for Cara Lin, which decides both the ok filter and the sorted order.
    void searchChipsAndSorting()
    {
        const QString trial = f->members->addTag({{}, u"试听"_s, u"green"_s});
        f->add(u"1"_s, u"Anna Lee"_s, 10, 2, {trial});
        f->add(u"2"_s, u"Ben"_s, 1, 0.5);
        f->add(u"3"_s, u"Cara Lin"_s, 5, 0, {trial});
        open();
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        // The list's success state says nothing about the tag chips, so the chip is waited for
        // separately before it is clicked.
        QTRY_VERIFY(find(u"memberTagChip_"_s + trial));

        auto *search = page->findChild<QLineEdit *>(u"memberSearch"_s);
        // The search matches inside the name and not just at its start: the capital L is found in
        // Lee and Lin.
        QTest::keyClicks(search, u"L"_s);
        QCOMPARE(memberListRows(list()), (QStringList{u"[A]"_s, u"Anna Lee"_s, u"[C]"_s, u"Cara Lin"_s}));
        QCOMPARE(chipText(u"memberFilterAll"_s), u"全部 3"_s); // the counts ignore the search
        search->clear();
        QTest::keyClicks(search, u"l"_s); // case counts
        // None of the three names contains a small l, so even the headings go and the no-match
        // view takes over, with an add button of its own.
        QVERIFY(memberListRows(list()).isEmpty());
        QVERIFY(find(u"memberNoMatch"_s)->isVisible());
        QVERIFY(find(u"memberNoMatchAdd"_s)->isVisible());
        search->clear();
        // Three cards and three headings: clearing the field brings the whole list back.
        QCOMPARE(memberListRows(list()).size(), 6);

        // A tag chip filters and clears again; a status chip clears it.
        QTest::mouseClick(find(u"memberTagChip_"_s + trial), Qt::LeftButton);
        QCOMPARE(memberListRows(list()), (QStringList{u"[A]"_s, u"Anna Lee"_s, u"[C]"_s, u"Cara Lin"_s}));
        QCOMPARE(chipText(u"memberFilterAll"_s), u"全部 3"_s);
        QTest::mouseClick(find(u"memberFilterOk"_s), Qt::LeftButton);
        // The rows alone cannot prove this. Anna Lee and Cara Lin are both the tagged students and
        // the ones with enough hours, so either filter shows the same four rows.
        QVERIFY(!page->logic()->tagFilter());
        QCOMPARE(memberListRows(list()).size(), 4);
        // The first click sets the tag filter again, the second on the same chip takes it away.
        QTest::mouseClick(find(u"memberTagChip_"_s + trial), Qt::LeftButton);
        QTest::mouseClick(find(u"memberTagChip_"_s + trial), Qt::LeftButton);
        QVERIFY(!page->logic()->tagFilter());
        QTest::mouseClick(find(u"memberFilterAll"_s), Qt::LeftButton);

        // Hours from fewest to most: a plain list; a search keeps that order.
        QTest::mouseClick(find(u"memberSortButton"_s), Qt::LeftButton);
        ModalSheet *sheet = nullptr;
        // The sheet is looked up on the window because it does not belong to the page. The
        // assignment inside the macro keeps the pointer from the attempt that succeeded.
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"memberSort_1"_s), Qt::LeftButton);
        QTRY_COMPARE(page->logic()->sort(), MemberListLogic::Sort::hourAsc);
        // 0.5, 5 and 8 hours left, with no headings. Without letter groups the index bar has
        // nothing to jump to, so it is hidden.
        QCOMPARE(memberListRows(list()), (QStringList{u"Ben"_s, u"Cara Lin"_s, u"Anna Lee"_s}));
        QVERIFY(!find(u"memberIndexBar"_s)->isVisible());
        QTest::keyClicks(search, u"a"_s);
        // Ben has no small a and drops out. Cara Lin stays ahead of Anna Lee, which alphabetical
        // order would reverse.
        QCOMPARE(memberListRows(list()), (QStringList{u"Cara Lin"_s, u"Anna Lee"_s}));
        search->clear();
        QTest::mouseClick(find(u"memberSortButton"_s), Qt::LeftButton);
        // A second sheet is opened for this choice, so the pointer has to be fetched again.
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"memberSort_0"_s), Qt::LeftButton);
        QTRY_COMPARE(memberListRows(list()).size(), 6);
        QVERIFY(find(u"memberIndexBar"_s)->isVisible());
    }

    // The token has to be overwritten before the page opens, since the page decides then whether
    // to load. Clearing the log makes the count below cover this page alone.
    void signedOutShowsThePromptAndAsksNothing()
    {
        await(f->storage->setString(FramePrefs::userToken, QString()));
        f->service->clearLog();
        open();
        QTRY_VERIFY(find(u"memberSignedOut"_s)->isVisible());
        QVERIFY(find(u"memberLoginButton"_s)->isVisible());
        // That a request is absent cannot be polled for, so the event loop runs for a while to let
        // a wrongly started one reach the service.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(u"member/getMembersV2"_s), 0);
    }

    // Walks one page through error, empty, filled and empty again. The first two states come from
    // loads, the later ones from bus events alone, with the service still holding no students.
    void errorAndEmptyStatesAndTheStudentEvents()
    {
        // The HTTP status is 200, so the error has to come from the body of the reply. The script
        // answers a single request: the refresh further down gets the service's ordinary reply
        // with no students in it.
        f->service->script(u"member/getMembersV2"_s, TestService::raw(200, R"({"code":"0","data":[]})", "application/json"));
        open();
        QTRY_COMPARE(body()->state(), LoadState::State_Error);
        // Beside the error no count is claimed: neither "共 0 位" nor 0 on the chips.
        QCOMPARE(inBar<QLabel>(u"appBarSubtitle"_s)->text(), QString());
        QCOMPARE(chipText(u"memberFilterAll"_s), u"全部"_s);
        page->logic()->refreshData();
        QTRY_COMPARE(body()->state(), LoadState::State_Empty);
        QVERIFY(find(u"memberEmptyAdd"_s)->isVisible());

        Member added(u"新同学"_s);
        added.id = u"9"_s;
        added.tagIndex = u"X"_s;
        // The same student is announced twice and must be listed once, so a repeated event cannot
        // produce a second card.
        for (int i = 0; i < 2; ++i)
            EventBus::bus().emit(Events::addStudent, QVariant::fromValue(StudentEvent{added}));
        QCOMPARE(memberListRows(list()), (QStringList{u"[X]"_s, u"新同学"_s}));
        QCOMPARE(body()->state(), LoadState::State_Success);

        // The first number of an update becomes the student's total, here 5. The entry for an id
        // that is not listed must be skipped without adding a record, hence the size check.
        const QList<MemberHourUpdate> updates{{u"9"_s, 5, 4.5}, {u"nobody"_s, 1, 1}};
        EventBus::bus().emit(Events::lessonMemberHoursUpdated, QVariant::fromValue(updates));
        QCOMPARE(page->logic()->allMembers().first()->total, 5.0);
        QCOMPARE(page->logic()->allMembers().size(), 1);

        EventBus::bus().emit(Events::deleteStudent, QVariant::fromValue(StudentEvent{added}));
        QCOMPARE(body()->state(), LoadState::State_Empty);
    }

    // A student's write settled by the app: the list reads what the service holds, once for
    // however many were settled in one turn; another record's settlement reads nothing.
    void readsAgainOnceAfterSettlements()
    {
        f->add(u"1"_s, u"Anna"_s, 10, 0);
        open();
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        // Taken after the first load has finished, so the checks below count only the reads that
        // the settlements cause.
        const int reads = f->service->countOf(u"member/getMembersV2"_s);
        // Put into the service without an event for it, so Ben can only appear through a new read.
        f->add(u"2"_s, u"Ben"_s, 10, 0);
        for (const QString &record : {u"member:1"_s, u"member:2"_s, u"member:3"_s})
            EventBus::bus().emit(Events::writeSettled, QVariantMap{{u"path"_s, u"paymentRecord/submit"_s},
                                                                   {u"records"_s, QStringList{record}}});
        QTRY_COMPARE(memberListRows(list()), (QStringList{u"[A]"_s, u"Anna"_s, u"[B]"_s, u"Ben"_s}));
        // The rows are already right after the first extra read. The wait gives a second or third
        // one time to show up before the count is checked.
        QTest::qWait(100);
        QCOMPARE(f->service->countOf(u"member/getMembersV2"_s), reads + 1);
        EventBus::bus().emit(Events::writeSettled, QVariantMap{{u"path"_s, u"lesson/updateLessonV2"_s},
                                                               {u"records"_s, QStringList{u"lesson:5"_s}}});
        QTest::qWait(100);
        QCOMPARE(f->service->countOf(u"member/getMembersV2"_s), reads + 1);
    }

    // A reload started while another runs: only the latest fills the list, so an older
    // answer arriving last neither doubles nor replaces what the newer one gave.
    void overlappingLoadsListEachStudentOnce()
    {
        f->add(u"1"_s, u"Anna"_s, 10, 0);
        // The reply is built while Anna is the only student, so it is out of date once Ben is
        // added. Held back, it stays unanswered until releaseHeld().
        TestService::Reply held = TestService::envelope(f->members->membersJson());
        held.hold = true;
        f->service->script(u"member/getMembersV2"_s, held);
        open();
        QTRY_COMPARE(f->service->heldCount(), 1);
        f->add(u"2"_s, u"Ben"_s, 10, 0);
        // Starts the second load while the first still waits. Its answer contains both students
        // and arrives first.
        page->logic()->refreshData();
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        // If the old answer were still used, the list would either lose Ben or show Anna twice.
        // The wait after it gives the page time to make that mistake.
        f->service->releaseHeld();
        QTest::qWait(100);
        QCOMPARE(memberListRows(list()), (QStringList{u"[A]"_s, u"Anna"_s, u"[B]"_s, u"Ben"_s}));
    }

    // Deleting the tag the list is filtered by clears the filter once the library changes;
    // signing out empties the list.
    void followsTheTagLibraryAndSignOut()
    {
        const QString trial = f->members->addTag({{}, u"试听"_s, u"green"_s});
        f->add(u"1"_s, u"Anna"_s, 10, 0, {trial});
        f->add(u"2"_s, u"Ben"_s, 10, 0);
        // Opened with a tag id, the page is filtered from the start, so Ben is loaded but not
        // shown.
        open(MemberListLogic::Mode::tagMembers, {}, trial);
        QTRY_COMPARE(memberListRows(list()), (QStringList{u"[A]"_s, u"Anna"_s}));
        // The chips come with the tag library, a load of its own.
        QTRY_VERIFY(page->findChild<MemberFilterChip *>(u"memberTagChip_"_s + trial));
        QVERIFY(page->findChild<MemberFilterChip *>(u"memberTagChip_"_s + trial)->isActive());
        QVERIFY(inBar<QPushButton>(u"appBarBack"_s)->isVisible());
        await(MemberTagUtils::deleteTag(trial));
        QVERIFY(!page->logic()->tagFilter());
        // Two cards and two headings: Anna remains listed although the tag she carried was
        // deleted.
        QCOMPARE(memberListRows(list()).size(), 4);
        QVERIFY(!find(u"memberTagChip_"_s + trial));

        EventBus::bus().emit(Events::onLogout);
        QVERIFY(find(u"memberSignedOut"_s)->isVisible());
        QVERIFY(page->logic()->allMembers().isEmpty());
    }

    // Closing removes the list's own five listeners and its tag listener, nobody else's.
    void closingRemovesOnlyItsOwnListeners()
    {
        QList<StudentEvent> heard;
        // Registered before the counts are taken, so it is part of them. The last check shows it
        // still hears events after the page is gone.
        BusRecorder<StudentEvent> other(Events::addStudent, heard);
        const QStringList names{Events::onLogin, Events::onLogout, Events::addStudent, Events::deleteStudent,
                                Events::lessonMemberHoursUpdated};
        QList<int> before;
        for (const QString &name : names)
            before << EventBus::bus().listenerCount(name);
        open();
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(EventBus::bus().listenerCount(names[i]), before[i] + 1);
        page->close();
        // The counts are compared only once the page has really been destroyed, since close() need
        // not delete it at once.
        QTRY_VERIFY(page.isNull());
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(EventBus::bus().listenerCount(names[i]), before[i]);
        EventBus::bus().emit(Events::addStudent, QVariant::fromValue(StudentEvent{Member(u"x"_s)}));
        QCOMPARE(heard.size(), 1);
    }

    // Qt Test runs headerRule() once for each of these rows. The first row adds up to 8 without
    // hiding the header, so the steps are judged one by one and not summed; the last shows that 2
    // back up is too little to bring it back.
    void headerRule_data()
    {
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<bool>("visible");
        QTest::newRow("steps of 2 keep it") << QList<int>{2, 4, 6, 8} << true;
        QTest::newRow("a step of 3 hides it") << QList<int>{2, 5} << false;
        QTest::newRow("3 back up shows it") << QList<int>{10, 40, 37} << true;
        QTest::newRow("the top shows it") << QList<int>{30, 29, 0} << true;
        QTest::newRow("2 back up keeps it hidden") << QList<int>{30, 28} << false;
    }
    void headerRule()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(bool, visible);
        // The logic alone is enough here, without a page or a load. For {10, 40, 37} it gets the
        // steps 10, 30 and -3: the first hides the header and the last shows it again.
        MemberListLogic logic(MemberListLogic::Mode::manage, {}, std::nullopt);
        int last = 0;
        for (int offset : offsets) {
            logic.onScrolled(offset, offset - last);
            last = offset;
        }
        QCOMPARE(logic.headerVisible(), visible);
    }

    // Picking several: the given students stay ticked and fixed and come back with the rest.
    void picksSeveralWithTheGivenOnesLocked()
    {
        // Each student gets a letter of their own, B to E, given explicitly.
        for (int i = 1; i <= 4; ++i)
            f->add(QString::number(i), u"学生"_s + QString::number(i), 10, 0, {}, QString(QChar(u'A' + i)));
        // Only name and id are filled in, so the picker has to recognise the given students in the
        // loaded list by id.
        Member one(u"学生1"_s);
        one.id = u"1"_s;
        Member two(u"学生2"_s);
        two.id = u"2"_s;
        // The pick finishes only when its page closes, so the task is kept and awaited after the
        // clicks. Awaiting it here would block the test before it could tick anything.
        auto picking = std::make_shared<QCoro::Task<std::optional<QList<Member>>>>(
            StudentPicker::pick(f->window.get(), StudentPicker::Mode::several, {one, two}));
        // The picker opens the page itself, so it is taken from the navigator and not from open().
        QTRY_VERIFY((page = qobject_cast<MemberListPage *>(f->navigator->currentPage())));
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        QCOMPARE(inBar<QLabel>(u"appBarTitle"_s)->text(), u"选择"_s + DataHelper::getIdentityStr());
        auto *done = page->findChild<QPushButton *>(u"memberSelectDone"_s);
        QCOMPARE(done->text(), u"完成选择 (2)"_s);
        clickCard(u"1"_s); // locked: nothing changes
        QCOMPARE(done->text(), u"完成选择 (2)"_s);
        clickCard(u"3"_s);
        QCOMPARE(done->text(), u"完成选择 (3)"_s);
        // Ticked and unticked again, so student 4 must not be in the result.
        clickCard(u"4"_s);
        clickCard(u"4"_s);
        QTest::mouseClick(done, Qt::LeftButton);
        const std::optional<QList<Member>> picked = await(std::move(*picking));
        QVERIFY(picked);
        QStringList ids;
        for (const Member &member : *picked)
            ids << *member.id;
        QCOMPARE(ids, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    }

    // At 960x640 the add button covers neither the letter index nor a card's renew button,
    // wherever the list is scrolled.
    void theAddButtonCoversNoButton()
    {
        // One student for each letter fills the index bar and makes the list long enough to
        // scroll.
        for (int i = 0; i < 26; ++i)
            f->add(QString::number(i), QString(QChar(u'A' + i)) + u"同学"_s, 10, 0, {}, QString(QChar(u'A' + i)));
        open();
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        QWidget *add = find(u"memberAddButton"_s);
        auto *index = page->findChild<MemberIndexBar *>(u"memberIndexBar"_s);
        QTRY_VERIFY(add->isVisible() && index->isVisible());
        QWidget *window = page->window();
        // The button, the index bar and the cards have different parents, so their positions are
        // compared in window coordinates.
        const auto inWindow = [window](QWidget *widget) { return QRect(widget->mapTo(window, QPoint()), widget->size()); };
        QVERIFY(!inWindow(add).intersects(inWindow(index)));
        QScrollBar *bar = list()->verticalScrollBar();
        // Without a scroll range the loop below would check a single position and prove little.
        QVERIFY(bar->maximum() > 0);
        for (int value = 0; value <= bar->maximum(); value += 12) {
            bar->setValue(value);
            QApplication::processEvents();
            for (int row = 0; row < list()->memberModel()->rowCount(); ++row) {
                const QRect rect = list()->visualRect(list()->memberModel()->index(row));
                // Clipped to the viewport, so a card half scrolled out counts with its visible
                // part. Rows out of view give an empty rectangle and are skipped, as are headings,
                // which have no renew button.
                const QRect shown = MemberCardDelegate::renewRect(rect) & list()->viewport()->rect();
                if (!list()->memberModel()->row(row).member || shown.isEmpty())
                    continue;
                const QRect renew(list()->viewport()->mapTo(window, shown.topLeft()), shown.size());
                QVERIFY2(!renew.intersects(inWindow(add)), qPrintable(u"row %1 at %2"_s.arg(row).arg(value)));
            }
        }
    }

    // The window resized while another tab covers the list: shown again, the button is in its
    // corner over the list's foot, not where the old size put it.
    void theAddButtonFollowsAResizeMadeWhileCovered()
    {
        for (int i = 0; i < 26; ++i)
            f->add(QString::number(i), QString(QChar(u'A' + i)) + u"同学"_s, 10, 0, {}, QString(QChar(u'A' + i)));
        // As the home's tabs hold it.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *tabs = new QStackedWidget(&window);
        layout->addWidget(tabs);
        page = new MemberListPage(MemberListLogic::Mode::manage);
        tabs->addWidget(page);
        tabs->addWidget(new QWidget);
        window.resize(960, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        QWidget *add = find(u"memberAddButton"_s);
        QTRY_VERIFY(add->isVisible());
        // QRect::right() and bottom() name the last pixel inside, hence the extra 1. With an area
        // 960 wide and right() at 919, the gap is 960 - 919 - 1 = 40; below the button it must be
        // 20.
        const auto inCorner = [add] {
            const QRect area = add->parentWidget()->rect();
            const QRect at = add->geometry();
            return area.width() - at.right() - 1 == 40 && area.height() - at.bottom() - 1 == 20;
        };
        QVERIFY(inCorner());
        tabs->setCurrentIndex(1);
        window.resize(1280, 800);
        // The stack must have taken the new size while the page is still covered, otherwise the
        // resize would reach a visible page and the case would not be tested.
        QTRY_COMPARE(tabs->size(), QSize(1280, 800));
        tabs->setCurrentIndex(0);
        QVERIFY(page->isVisible());
        QApplication::processEvents();
        QVERIFY(inCorner());
        // inCorner() only measures against the button's parent, which could itself have kept the
        // old size. This checks that the parent reaches down to the foot of the page.
        QCOMPARE(add->parentWidget()->height(), page->height() - add->parentWidget()->y());
    }

    // Over a lesson's side panel the picker is a panel too: its search field stays inside it
    // and clear of the letter index.
    void thePickerFitsItsPanel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("960x640") << QSize(960, 640);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void thePickerFitsItsPanel()
    {
        QFETCH(QSize, size);
        for (int i = 0; i < 12; ++i)
            f->add(QString::number(i), QString(QChar(u'A' + i)) + u"同学"_s, 10, 0, {}, QString(QChar(u'A' + i)));
        // Four tags with long names make the chip row wider than the panel, which the scroll bar
        // check at the end depends on.
        for (const QString &tag : {u"试听课学员"_s, u"一对一长期"_s, u"周末钢琴班"_s, u"考级冲刺组"_s})
            f->members->addTag({{}, tag, u"blue"_s});
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget(&window);
        layout->addWidget(stack);
        RouteTable routes;
        // The lesson route is registered as a side panel, which is what makes the picker opened
        // over it a panel as well.
        routes.add(u"/lesson"_s, [](const QVariant &) { return new PlaceholderPage(u"课程"_s); }, /*sidePanel=*/true);
        auto *navigator = new Navigator(routes, stack, &window);
        // The deleter does nothing because the shared pointer must not own the navigator, which is
        // created with the window as its parent.
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        navigator->replaceAllWith(new PlaceholderPage(u"首页"_s));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        navigator->push(u"/lesson"_s);
        auto picking = std::make_shared<QCoro::Task<std::optional<QList<Member>>>>(
            StudentPicker::pick(&window, StudentPicker::Mode::several, {}));
        QTRY_VERIFY((page = window.findChild<MemberListPage *>()));
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        auto *panel = page->parentWidget();
        auto *search = page->findChild<QLineEdit *>(u"memberSearch"_s);
        auto *index = page->findChild<MemberIndexBar *>(u"memberIndexBar"_s);
        QTRY_VERIFY(index->isVisible());
        // Positions are measured next, so the panel has to have stopped moving.
        QTest::qWait(400); // the panel's slide
        const auto inWindow = [&window](QWidget *widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); };
        // Cut to the window, so a field inside the panel but beyond the window's edge fails as
        // well.
        const QRect panelRect = inWindow(panel) & window.rect();
        QVERIFY2(panelRect.contains(inWindow(search)),
                 qPrintable(u"search %1,%2 %3x%4 outside the panel %5,%6 %7x%8"_s.arg(inWindow(search).x())
                                .arg(inWindow(search).y()).arg(search->width()).arg(search->height())
                                .arg(panelRect.x()).arg(panelRect.y()).arg(panelRect.width()).arg(panelRect.height())));
        QVERIFY(!inWindow(search).intersects(inWindow(index)));
        QVERIFY(panelRect.contains(inWindow(index)));
        // And it is drawn there: the window shows the field where the field is.
        const QRect inner = inWindow(search).adjusted(12, 6, -12, -6);
        // Grabbing the whole window includes whatever is drawn over the field. Grabbing the field
        // alone does not, so anything covering it shows up as a difference.
        const QImage shown = window.grab().toImage().copy(inner);
        const QImage own = search->grab().toImage().copy(QRect(QPoint(12, 6), inner.size()));
        const GrabDifference difference = GrabDifference::between(shown, own);
        QVERIFY2(difference.pixels == 0, qPrintable(difference.describe()));
        // A chip row wider than the panel scrolls under the chips, not across them.
        auto *chips = page->findChild<QScrollArea *>(u"memberChipScroll"_s);
        // Proves that the row really overflows; the loop would mean nothing without a scroll bar.
        // Chips may be scrolled out sideways, so only their top and bottom are held against the
        // viewport.
        QTRY_VERIFY(chips->horizontalScrollBar()->isVisible());
        const QRect bar = inWindow(chips->horizontalScrollBar());
        for (auto *chip : chips->widget()->findChildren<QAbstractButton *>()) {
            QVERIFY2(!inWindow(chip).intersects(bar), qPrintable(chip->objectName()));
            QVERIFY(inWindow(chip).top() >= inWindow(chips->viewport()).top());
            QVERIFY(inWindow(chip).bottom() <= inWindow(chips->viewport()).bottom());
        }
        page->close();
    }

    // With Mode::one the tap itself ends the pick, with no done button. Going back yields no value
    // at all, not an empty list, so a caller can tell a cancelled pick from a finished one.
    void picksOneByATapAndGivesNothingOnBack()
    {
        f->add(u"1"_s, u"Anna"_s, 10, 0);
        f->add(u"2"_s, u"Ben"_s, 10, 0);
        auto picking = std::make_shared<QCoro::Task<std::optional<QList<Member>>>>(
            StudentPicker::pick(f->window.get(), StudentPicker::Mode::one, {}));
        QTRY_VERIFY((page = qobject_cast<MemberListPage *>(f->navigator->currentPage())));
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        QVERIFY(find(u"memberAddButton"_s)->isVisible());
        clickCard(u"2"_s);
        const auto picked = await(std::move(*picking));
        QVERIFY(picked && picked->size() == 1);
        QCOMPARE(picked->first().name, u"Ben"_s);

        auto leaving = std::make_shared<QCoro::Task<std::optional<QList<Member>>>>(
            StudentPicker::pick(f->window.get(), StudentPicker::Mode::one, {}));
        QTRY_VERIFY((page = qobject_cast<MemberListPage *>(f->navigator->currentPage())));
        QTest::mouseClick(inBar<QPushButton>(u"appBarBack"_s), Qt::LeftButton);
        QVERIFY(!await(std::move(*leaving)));
    }

    // A card opens the student's page, the renew button the hours page; what they close
    // with takes the listed record's place.
    void cardAndRenewPutTheReturnedRecordInPlace()
    {
        f->add(u"1"_s, u"Anna"_s, 3, 3);
        open();
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        clickCard(u"1"_s);
        MemberDetailPage *detail = nullptr;
        QTRY_VERIFY((detail = f->window->findChild<MemberDetailPage *>()));
        // A copy, so the new name can reach the list only through the value the page closes with.
        Member renamed = detail->member();
        renamed.name = u"Anna K"_s;
        detail->close(QVariant::fromValue(renamed));
        QCOMPARE(page->logic()->allMembers().first()->name, u"Anna K"_s);

        clickCard(u"1"_s, /*renew=*/true);
        EditLessonHourPage *hours = nullptr;
        QTRY_VERIFY((hours = f->window->findChild<EditLessonHourPage *>()));
        // Copied before it is changed for the same reason: the listed record must stay as it is
        // until the page closes. This page hands back a SharedMember where the student's page gave
        // a plain Member, and the list has to take both.
        auto changed = std::make_shared<Member>(*page->logic()->allMembers().first());
        changed->total = 13;
        hours->close(QVariant::fromValue(SharedMember(changed)));
        QTRY_COMPARE(page->logic()->allMembers().first()->total, 13.0);
        // 13 in total less the 3 already used leaves 10, so the status text follows the replaced
        // record.
        QCOMPARE(MemberCardDelegate::statusText(*page->logic()->allMembers().first()), u"剩余 10 课时"_s);

        QTest::mouseClick(find(u"memberAddButton"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(f->navigator->currentPage()));
    }

    // Pressing and dragging over the letters jumps to each group and shows the letter large.
    void theIndexBarFollowsPressAndDrag()
    {
        for (int i = 0; i < 26; ++i)
            f->add(QString::number(i), QString(QChar(u'A' + i)) + u"同学"_s, 10, 0);
        open();
        QTRY_COMPARE(body()->state(), LoadState::State_Success);
        auto *bar = page->findChild<MemberIndexBar *>();
        auto *hint = page->findChild<QLabel *>(u"memberIndexHint"_s);
        // The position before the press, so the jump to M can be shown to move the list down and
        // the drag to T to move it further.
        const int top = list()->verticalScrollBar()->value();
        QTest::mousePress(bar, Qt::LeftButton, {}, bar->centreOf(u"M"_s));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), u"M"_s);
        const int atM = list()->verticalScrollBar()->value();
        QVERIFY(atM > top);
        // A drag is a move with no button changing but the left one held, so the event is built
        // with exactly those two values. sendEvent() delivers it at once, and the hint can be read
        // on the next line.
        QMouseEvent move(QEvent::MouseMove, bar->centreOf(u"T"_s), bar->mapToGlobal(bar->centreOf(u"T"_s)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QCOMPARE(hint->text(), u"T"_s);
        QVERIFY(list()->verticalScrollBar()->value() > atM);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->centreOf(u"T"_s));
        // The large letter belongs to the press and disappears when the button is released.
        QVERIFY(!hint->isVisible());
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included at the
// end for the test slots to be found.
KESTROVA_TEST_MAIN(TestMemberListPage)
#include "tst_member_list_page.moc"
