// Lesson-hour reconciliation on the screens, over the loopback service: the student list's
// check of all students with its confirmation dialog, and the student page's banner.
#include "test_registry.h"
#include "member_screen_fixture.h"
#include "bus_recorder.h"
#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_names.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_hour_reconciliation_banner.h"
#include "ui/member/member_hour_reconciliation_comparison.h"
#include "ui/member/member_hour_reconciliation_dialog.h"
#include "ui/member/member_list_page.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;
using TestEnv::await;

// Drives the student list and the student page against a loopback service and checks how differing
// lesson hours are found, confirmed and corrected. A test seeds students whose summary figures may
// differ from their detail figures, opens a page, then acts through the menu entry or a button.
// Outcomes are read from the toasts the overlay recorded, the requests the service counted and the
// member records shared with the page. Students and any scripted detail reply must be in place
// before the page opens, because opening loads them; a scripted correction must be in place before
// the press that sends it.
class TestMemberHourReconciliationScreens : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MemberScreenFixture> f;
    QPointer<MemberListPage> list;
    // Becomes null when the page is destroyed, so a test may delete the page halfway, or never
    // open one, and cleanup() can still delete through it.
    QPointer<MemberDetailPage> detail;

    // A student whose list summary says `listed` used while its records say `process`.
    void addLagging(const QString &id, const QString &name, double total, double process, double listed)
    {
        // The constructor takes the figures of the records; only the used hours of the summary are
        // then overridden. With 10, 3 and 2 the detail has 7 hours left while the list shows 8.
        FakeMemberApi::Student student{id, name, 0xFF4CAF50, total, process};
        student.summaryProcess = listed;
        f->members->addStudent(student);
    }
    void openList()
    {
        list = new MemberListPage(MemberListLogic::Mode::manage);
        f->navigator->pushPage(list);
        // Waits for the load to finish, so callers can read allMembers() and start the check at
        // once.
        QTRY_COMPARE(list->logic()->loadState(), LoadState::State_Success);
    }
    // Triggers the menu's action directly, without popping the menu up. It returns before the
    // check has finished, so callers poll for the dialog or the toast.
    void startFromMenu()
    {
        auto *button = list->findChild<QToolButton *>(u"memberReconcileMenuButton"_s);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), u"课时对账"_s);
        QAction *entry = button->menu()->findChild<QAction *>(u"memberReconcileHours"_s);
        QCOMPARE(entry->text(), u"课时对账"_s);
        entry->trigger();
    }
    // Looks the sheet up afresh on every call. Null means either that no sheet is open or that the
    // current one holds another kind of panel, so callers poll it both for opening and for
    // closing.
    MemberHourReconciliationDialog *dialog() const
    {
        ModalSheet *sheet = ModalSheet::current(f->window.get());
        return sheet ? qobject_cast<MemberHourReconciliationDialog *>(sheet->panel()) : nullptr;
    }
    // Hands back the shared pointer held by the list's logic, so later reads see corrections made
    // to that record. An unknown id gives a null pointer, which the callers dereference unchecked:
    // pass only seeded ids.
    SharedMember listed(const QString &id) const
    {
        for (const SharedMember &member : list->logic()->allMembers())
            if (member->id == id)
                return member;
        return {};
    }
    // The student page over a record that says `listed` used while the server's detail says
    // `process`.
    void openDetail(double total, double process, double listedTotal, double listed)
    {
        FakeMemberApi::Student student{u"7"_s, u"王小明"_s, 0xFF4CAF50, total, process};
        student.summaryTotal = listedTotal;
        student.summaryProcess = listed;
        f->members->addStudent(student);
        // No list page is open in these tests, so the record the list would have shared is built
        // by hand with the list's figures. Its id must match the seeded student for the detail
        // request to find it.
        auto member = std::make_shared<Member>(u"王小明"_s);
        member->id = u"7"_s;
        member->total = listedTotal;
        member->process = listed;
        detail = MemberDetailPage::open(member);
        QVERIFY(detail);
        // The banner compares the record with the loaded detail, so nothing about it can be
        // checked until loading ends.
        QTRY_VERIFY(!detail->isLoading());
    }
    // Gives an empty string while nothing is recorded, which lets QTRY_COMPARE poll it before the
    // first toast without reading the end of an empty list.
    QString lastEvent() const { return f->overlay->events.isEmpty() ? QString() : f->overlay->events.constLast(); }
    // Error texts come without the "error:" prefix that the same message carries in the event
    // list.
    QString lastError() const { return f->overlay->errors().isEmpty() ? QString() : f->overlay->errors().constLast(); }
    MemberHourReconciliationBanner *banner() const { return detail->hourBanner(); }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so request counts and
    // recorded events start from zero every time.
    void init() { f = std::make_unique<MemberScreenFixture>(); }
    void cleanup()
    {
        // The page goes first, while the fixture's window, service and overlay still exist.
        delete detail;
        f.reset();
    }

    void allMatchedSendsNoCorrection()
    {
        f->add(u"1"_s, u"王小明"_s, 20, 6);
        f->add(u"2"_s, u"李思琪"_s, 10, 8);
        openList();
        startFromMenu();
        // Compares the whole event list, so a toast too many, or a loading notice not dismissed
        // before the result, fails the test.
        QTRY_COMPARE(f->overlay->events, (QStringList{u"loading:正在核对课时..."_s, u"dismiss"_s,
                                                      u"success:已核对 2 位学员，课时均已一致"_s}));
        QVERIFY(!dialog());
        QCOMPARE(f->service->countOf(u"member/reconcileLessonHours"_s), 0);
    }

    // Three of forty disagree: the dialog lists them, and only their ids are corrected.
    void correctsExactlyTheMismatches()
    {
        for (int i = 1; i <= 40; ++i)
            f->add(QString::number(i), u"学员%1"_s.arg(i, 2, 10, QLatin1Char('0')), 10, 2);
        // These three reuse ids 7, 21 and 33 from the loop, so each must take the place of the
        // student seeded there. Their records say 3, 4 and 5 used against 2, 1 and 0 in the list.
        addLagging(u"7"_s, u"学员07"_s, 10, 3, 2);
        addLagging(u"21"_s, u"学员21"_s, 10, 4, 1);
        addLagging(u"33"_s, u"学员33"_s, 10, 5, 0);
        openList();
        // Declared before the recorder that fills it, so it is destroyed after it. The recorder
        // has to be listening before the check starts, or the event would be missed.
        QList<QList<MemberHourUpdate>> updates;
        BusRecorder<QList<MemberHourUpdate>> recorder(Events::lessonMemberHoursUpdated, updates);
        startFromMenu();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->findChild<QLabel *>(u"memberHourReconcileMessage"_s)->text(),
                 u"以下 3 位学员的列表课时与明细不一致，确认按明细修正吗？"_s);
        QCOMPARE(dialog()->findChildren<QWidget *>(u"memberHourReconcileRow"_s).size(), 3);
        // While the dialog is waiting for an answer the shared record must still hold the listed
        // figure.
        QCOMPARE(listed(u"21"_s)->process, 1.0);
        QTest::mouseClick(dialog()->findChild<QPushButton *>(u"memberHourReconcileOk"_s), Qt::LeftButton);
        QTRY_COMPARE(lastEvent(), u"success:已修正 3 位学员的课时"_s);
        const QJsonArray sent = f->service->lastBody(u"member/reconcileLessonHours"_s).value(u"memberIds").toArray();
        QStringList ids;
        for (const QJsonValue &id : sent)
            ids << id.toString();
        // Sorted as text, not as numbers, which is why "7" comes last. The request may therefore
        // name the ids in whatever order it likes.
        ids.sort();
        QCOMPARE(ids, (QStringList{u"21"_s, u"33"_s, u"7"_s}));
        // The shared records took the corrected figures, and the event names the same three.
        QCOMPARE(listed(u"21"_s)->process, 4.0);
        QCOMPARE(listed(u"33"_s)->process, 5.0);
        // One event carries the whole batch of three updates, rather than one event for each
        // student.
        QCOMPARE(updates.size(), 1);
        QCOMPARE(updates[0].size(), 3);
    }

    void cancellingSendsNothing()
    {
        addLagging(u"1"_s, u"王小明"_s, 10, 3, 2);
        openList();
        startFromMenu();
        QTRY_VERIFY(dialog());
        QTest::mouseClick(dialog()->findChild<QPushButton *>(u"memberHourReconcileCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        // Gives a request sent by mistake time to reach the service before the count is read.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(u"member/reconcileLessonHours"_s), 0);
        QCOMPARE(listed(u"1"_s)->process, 2.0);
    }

    // Each row scripts one reply to the correction request and names the toast and the used hours
    // the list must then hold. The record starts at 2, so 2.0 means it was left alone. The first
    // row answers 3.5 where the student's detail says 3, which proves that the figure comes from
    // the reply.
    void correctionReplies_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<double>("process");
        // Without checked items the mismatches are applied.
        QTest::newRow("mismatches only")
            << TestService::envelope(QJsonObject{
                   {u"checkedCount"_s, 1}, {u"correctedCount"_s, 1},
                   {u"mismatches"_s, QJsonArray{QJsonObject{{u"memberId"_s, u"1"_s}, {u"afterTotal"_s, 10},
                                                            {u"afterProcess"_s, 3.5}}}}})
            << u"success:已修正 1 位学员的课时"_s << 3.5;
        // The 5 in the toast can only come from the reply, since a single student is seeded.
        QTest::newRow("nothing corrected")
            << TestService::envelope(QJsonObject{{u"checkedCount"_s, 5}, {u"correctedCount"_s, 0}})
            << u"success:已核对 5 位学员，课时均已一致"_s << 2.0;
        QTest::newRow("wrong type") << TestService::envelope(QJsonObject{{u"checkedItems"_s, u"[]"_s}})
                                    << u"error:课时对账失败，请稍后重试"_s << 2.0;
        QTest::newRow("empty") << TestService::envelope(QJsonValue::Null) << u"error:课时对账失败，请稍后重试"_s
                               << 2.0;
    }
    void correctionReplies()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, toast);
        QFETCH(double, process);
        addLagging(u"1"_s, u"王小明"_s, 10, 3, 2);
        openList();
        // Only the correction is scripted. The preview is still answered from the seeded figures,
        // which is what brings up the dialog.
        f->service->script(u"member/reconcileLessonHours"_s, reply);
        startFromMenu();
        QTRY_VERIFY(dialog());
        QTest::mouseClick(dialog()->findChild<QPushButton *>(u"memberHourReconcileOk"_s), Qt::LeftButton);
        QTRY_COMPARE(lastEvent(), toast);
        QCOMPARE(listed(u"1"_s)->process, process);
    }

    void aFailedPreviewShowsTheFailure()
    {
        f->add(u"1"_s, u"王小明"_s, 10, 2);
        openList();
        // The student's figures agree, so without the failure this check would end in the success
        // toast.
        f->service->script(u"member/previewLessonHourReconciliation"_s, TestService::raw(500, "oops"));
        startFromMenu();
        QTRY_COMPARE(lastEvent(), u"error:课时对账失败，请稍后重试"_s);
        QVERIFY(!dialog());
    }

    // A row is 58 pixels high and the list stops growing at five rows: 5 × 58 = 290. Eight rows
    // would need 464, so the height stays at 290 and the rest scrolls.
    void dialogListHeight_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::newRow("one") << 1 << 58;
        QTest::newRow("five") << 5 << 290;
        QTest::newRow("eight scroll") << 8 << 290;
    }
    void dialogListHeight()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        MemberHourReconciliationResult preview;
        // Hours before and after the correction: 10 in total, 2 used and 8 left become 10, 3 and
        // 7. The long name puts pressure on the row's layout.
        for (int i = 0; i < rows; ++i)
            preview.mismatches.append({QString::number(i), u"一个名字很长很长很长很长很长很长的学员"_s, 10, 2, 8, 10, 3, 7});
        preview.mismatchCount = rows;
        MemberHourReconciliationDialog dialog(preview);
        // The dialog stands alone here, without a sheet to size it, so it takes its own size hint
        // and is shown before the height is measured.
        dialog.resize(dialog.sizeHint());
        dialog.show();
        QCOMPARE(dialog.list()->height(), height);
        QVERIFY(dialog.width() >= MemberHourReconciliationDialog::contentWidth);
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        // Each row has exactly one label for the 8 hours left before the correction, so the count
        // shows that rows scrolled out of view were built too.
        QCOMPARE(std::count_if(labels.cbegin(), labels.cend(), [](QLabel *l) { return l->text() == u"8 课时"_s; }),
                 rows);
    }

    void bannerShowsOnlyForAMismatch()
    {
        // The detail says 3 used where the list's record says 2: 8 left becomes 7.
        openDetail(10, 3, 10, 2);
        QVERIFY(banner()->isVisible());
        QCOMPARE(detail->findChild<QLabel *>(u"memberHourReconcileBannerMessage"_s)->text(),
                 u"同步后，学员列表的剩余课时将从 8 更新为 7。"_s);
        auto *comparison =
            detail->findChild<MemberHourReconciliationComparison *>(MemberHourReconciliationComparison::changeKey);
        QVERIFY(comparison);
        QCOMPARE(comparison->text(), u"修改前  剩余课时 8\n修改后  剩余课时 7"_s);
        // Clears the pointer, so the next openDetail() starts from a new page and seeds student 7
        // again with other figures.
        delete detail;

        // Both figures rose by 2: the same hours left, so no message and the unchanged line.
        openDetail(12, 5, 10, 3);
        QVERIFY(banner()->isVisible());
        QVERIFY(!detail->findChild<QLabel *>(u"memberHourReconcileBannerMessage"_s)->isVisible());
        QVERIFY(detail->findChild<QLabel *>(MemberHourReconciliationComparison::unchangedKey));
        QVERIFY(!detail->findChild<QLabel *>(MemberHourReconciliationComparison::changeKey));
        QCOMPARE(detail->findChild<QLabel *>(MemberHourReconciliationComparison::unchangedKey)->text(),
                 u"剩余课时不变，仍为 7 课时；仅同步课时明细。"_s);
        delete detail;

        // Agreeing within a millionth: no banner.
        openDetail(10, 3, 10.0000005, 3);
        QVERIFY(!banner()->isVisible());
    }

    void bannerWaitsForBothFigures()
    {
        // The detail gives a total but no used hours. The record's 2 differs from the student's 3,
        // yet the banner must not treat the missing figure as a mismatch. Scripted first, because
        // opening the page sends the request.
        f->service->script(u"member/getDetail"_s, TestService::envelope(QJsonObject{{u"total"_s, 10}}));
        openDetail(10, 3, 10, 2);
        QVERIFY(!banner()->isVisible());
    }

    // Two quick presses send one request; the page and the list's record take the figures.
    void syncsTheCurrentStudent()
    {
        openDetail(10, 3, 10, 2);
        // Keeps hold of the very record the page was opened with, so the later check proves that
        // this object was updated and not a replacement.
        const SharedMember record = detail->sharedMember();
        QList<QList<MemberHourUpdate>> updates;
        BusRecorder<QList<MemberHourUpdate>> recorder(Events::lessonMemberHoursUpdated, updates);
        TestService::Reply held = TestService::envelope(QJsonObject{
            {u"checkedItems"_s, QJsonArray{QJsonObject{{u"memberId"_s, u"7"_s}, {u"afterTotal"_s, 10},
                                                       {u"afterProcess"_s, 3}}}},
            {u"correctedCount"_s, 1}});
        // The service withholds the reply until releaseHeld(), which makes the busy state
        // observable.
        held.hold = true;
        f->service->script(u"member/reconcileLessonHours"_s, held);
        auto *button = detail->findChild<QPushButton *>(u"memberHourReconcileCurrent"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(f->service->countOf(u"member/reconcileLessonHours"_s), 1);
        QVERIFY(!button->isEnabled());
        QVERIFY(button->text().isEmpty());
        // A disabled button ignores clicks, so the second press is made as a direct call. That
        // tests the banner's own guard against a second request.
        banner()->reconcileCurrentMemberHours();
        f->service->releaseHeld();
        QTRY_COMPARE(lastEvent(), u"success:已同步当前学员课时"_s);
        QCOMPARE(f->service->countOf(u"member/reconcileLessonHours"_s), 1);
        // The page sends one "memberId", whereas the list sends an array under "memberIds".
        QCOMPARE(f->service->lastBody(u"member/reconcileLessonHours"_s), (QJsonObject{{u"memberId"_s, u"7"_s}}));
        QCOMPARE(record->process, 3.0);
        // The reply named the student: its figures are taken without loading the detail again.
        QCOMPARE(f->service->countOf(u"member/getDetail"_s), 1);
        QVERIFY(!banner()->isVisible());
        QVERIFY(button->isEnabled());
        QCOMPARE(updates.size(), 1);
        QCOMPARE(updates[0].constFirst().process, 3.0);
    }

    // A reply without the student: the detail is loaded again and copied into the record.
    void reloadsWhenTheReplyLacksTheStudent()
    {
        openDetail(10, 3, 10, 2);
        f->service->script(u"member/reconcileLessonHours"_s, TestService::envelope(QJsonObject{{u"checkedCount"_s, 0}}));
        QTest::mouseClick(detail->findChild<QPushButton *>(u"memberHourReconcileCurrent"_s), Qt::LeftButton);
        QTRY_COMPARE(lastEvent(), u"success:已同步当前学员课时"_s);
        // One load from opening the page and one from the reload.
        QCOMPARE(f->service->countOf(u"member/getDetail"_s), 2);
        QCOMPARE(detail->member().process, 3.0);
        QVERIFY(!banner()->isVisible());

        // A reload that fails ends in the reconciliation's failure; the record stays.
        detail->applyHours(10, 2);
        // The page has just taken 2 used hours, so a record saying 1 is a new mismatch and brings
        // the banner back once it is refreshed.
        detail->sharedMember()->process = 1;
        banner()->refresh();
        QVERIFY(banner()->isVisible());
        // An empty reply names no student, which forces the reload that the next script makes
        // fail.
        f->service->script(u"member/reconcileLessonHours"_s, TestService::envelope(QJsonObject{}));
        f->service->script(u"member/getDetail"_s, TestService::raw(500, "oops"));
        // Taken before the press, so that the later check counts only the errors of this attempt.
        const qsizetype errorsBefore = f->overlay->errors().size();
        QTest::mouseClick(detail->findChild<QPushButton *>(u"memberHourReconcileCurrent"_s), Qt::LeftButton);
        QTRY_COMPARE(lastError(), u"课时对账失败，请稍后重试"_s);
        // One message for the one failure: the reload does not report it first.
        QCOMPARE(f->overlay->errors().size(), errorsBefore + 1);
        QCOMPARE(detail->member().process, 1.0);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
KESTROVA_TEST_MAIN(TestMemberHourReconciliationScreens)
#include "tst_member_hour_reconciliation_screens.moc"
