// 我的 and the timetable drawer open together over one service: however many changes come
// together (events of one change in several turns, several writes, a batch of settled writes),
// each figure is read once for both; a change told while a read is out gives one read more,
// after it, and only that read's answer is shown. While neither shows a figure, changes read
// nothing: the figure is read once when one of them is shown again.
#include "test_registry.h"
#include "../lesson_detail/lesson_detail_fixture.h"
#include "core/app/clock.h"
#include "core/bean/member/member.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/figure_events.h"
#include "core/http/pending_replies.h"
#include "core/service/user_state_service.h"
#include "fake_account_api.h"
#include "fake_practice_api.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/mine/mine_logic.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString sharedMembersPath = u"member/getMembersV2"_s;
const QString sharedStatisticsPath = u"statistics/getStatisticsDataV3"_s;

QJsonObject monthFigures(double hours, double income)
{
    return {{u"lessonMemberData"_s, QJsonArray{FakePracticeApi::attendance(u"甲"_s, hours, 1)}},
            {u"paymentStatistics"_s, QJsonObject{{u"incomeAmount"_s, income}}}};
}

struct SharedFiguresFixture : LessonDetailFixture {
    FixedClock clock{QDateTime(QDate(2024, 5, 15), QTime(10, 30)).toMSecsSinceEpoch()};
    // Goes quiet just after the shared reads' own quiet time: started before the screens
    // follow, its listeners run after theirs.
    FigureEvents quiet;
    std::unique_ptr<FakeAccountApi> account;
    std::unique_ptr<FakePracticeApi> practice;
    std::unique_ptr<MineLogic> mine;
    std::unique_ptr<LessonTableLogic> drawer;
    // Every student count the drawer showed, in order.
    QList<std::optional<int>> drawerShown;

    SharedFiguresFixture()
    {
        account = std::make_unique<FakeAccountApi>(*service, *devices);
        practice = std::make_unique<FakePracticeApi>(*service, *devices);
        practice->connectMembers(*members);
        for (int i = 1; i <= 6; ++i)
            members->addStudent({QString::number(i), u"学员%1"_s.arg(i), 0xFF3D4FB5, 20, 5});
        practice->data().statistics = monthFigures(6, 3680.5);
        ServiceLocator::instance().put(std::make_shared<UserStateService>(*storage, clock));
        mine = std::make_unique<MineLogic>(clock);
        drawer = std::make_unique<LessonTableLogic>(clock);
        QObject::connect(drawer.get(), &LessonTableLogic::refreshRequested, drawer.get(), [this](const QString &id) {
            if (id == LessonTableLogic::floatingActionButtonId)
                drawerShown << drawer->studentCount();
        });
        quiet.start();
        mine->onInit();
        drawer->onInit();
        mine->onShown();
        drawer->setDrawerShown(true);
    }
    ~SharedFiguresFixture()
    {
        mine->onClose();
        drawer->onClose();
        PendingReplies::endAll();
        mine.reset();
        drawer.reset();
    }

    bool bothShow(int students, double hours) const
    {
        return mine->studentCount() == students && drawer->studentCount() == students && mine->monthHours() == hours;
    }
    void addStudent() { members->addStudent({u"7"_s, u"新学员"_s, 0xFF3D4FB5, 0, 0}); }
    void showMine(bool shown) { shown ? mine->onShown() : mine->onHidden(); }
    // Tells a change and waits until its quiet time has passed.
    void changeAndWait(const QString &event)
    {
        QSignalSpy quietAgain(&quiet, &FigureEvents::rereadRequested);
        EventBus::bus().emit(event);
        QTRY_COMPARE(quietAgain.count(), 1);
    }
    int reads(const QString &path) const { return service->countOf(path); }
};

// Emits each event in a turn of its own, as a change's screens and services tell them.
void emitInTurns(const QStringList &events)
{
    for (const QString &event : events) {
        EventBus::bus().emit(event);
        QCoreApplication::processEvents();
    }
}

// What the store of unsettled writes tells for each write it settles.
void emitSettlements(int count)
{
    for (int i = 0; i < count; ++i) {
        const QVariantMap settled{{u"path"_s, u"paymentRecord/submit"_s},
                                  {u"records"_s, QStringList{u"member:%1"_s.arg(i % 6 + 1)}},
                                  {u"outcome"_s, 0},
                                  {u"message"_s, QString()}};
        EventBus::bus().emit(Events::writeSettled, settled);
        EventBus::bus().emit(Events::refreshStatistics);
        QCoreApplication::processEvents();
    }
}
} // namespace

class TestSharedFigureReads : public QObject {
    Q_OBJECT

    std::unique_ptr<SharedFiguresFixture> f;

    // Both screens opened and their first figures shown.
    void openBoth()
    {
        f = std::make_unique<SharedFiguresFixture>();
        QTRY_VERIFY(f->bothShow(6, 6));
        QTRY_VERIFY(!PendingReplies::anyRunning());
    }

private Q_SLOTS:
    void cleanup() { f.reset(); }

    void theScreensShareTheirFirstRead()
    {
        openBoth();
        QCOMPARE(f->reads(sharedMembersPath), 1);
        QCOMPARE(f->reads(sharedStatisticsPath), 1);
        QCOMPARE(f->drawerShown, (QList<std::optional<int>>{6}));
    }

    void aBurstOfChangesReadsEachFigureOnce_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("settlements");
        QTest::newRow("a finish") << QStringList{Events::lessonMemberHoursUpdated, Events::refreshStatistics,
                                                 Events::refreshHome}
                                  << 0;
        QTest::newRow("every change at once") << FigureEvents::names() << 0;
        QTest::newRow("a batch of settled writes") << QStringList{} << 40;
    }
    void aBurstOfChangesReadsEachFigureOnce()
    {
        QFETCH(QStringList, events);
        QFETCH(int, settlements);
        openBoth();
        f->service->clearLog();
        f->addStudent();
        f->practice->data().statistics = monthFigures(8, 4680.5);
        emitInTurns(events);
        emitSettlements(settlements);
        QTRY_VERIFY(f->bothShow(7, 8));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(f->reads(sharedMembersPath), 1);
        QCOMPARE(f->reads(sharedStatisticsPath), 1);
    }

    // Three students renewed at once, each from its own renewal screen.
    void severalWritesReadEachFigureOnce()
    {
        openBoth();
        std::vector<std::unique_ptr<EditLessonHourLogic>> renewals;
        for (int i = 1; i <= 3; ++i) {
            auto member = std::make_shared<Member>(u"学员%1"_s.arg(i));
            member->id = QString::number(i);
            member->total = 20;
            member->process = 5;
            renewals.push_back(std::make_unique<EditLessonHourLogic>());
            renewals.back()->onInit(QVariant::fromValue(SharedMember(member)));
        }
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 3);
        QTRY_VERIFY(!PendingReplies::anyRunning());
        f->service->clearLog();
        f->practice->data().statistics = monthFigures(6, 9680.5);
        std::vector<QCoro::Task<void>> submits;
        for (auto &renewal : renewals)
            submits.push_back(renewal->addPaymentRecord());
        for (auto &submit : submits)
            TestEnv::await(std::move(submit));
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 3);
        QTRY_COMPARE(f->mine->monthIncome(), std::optional<double>(9680.5));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(f->reads(sharedMembersPath), 1);
        QCOMPARE(f->reads(sharedStatisticsPath), 1);
        for (auto &renewal : renewals)
            renewal->onClose();
    }

    // The count's read is held; the month's is answered. Changes told meanwhile read the month
    // again at once but the count only once its read is back, and the held answer (2 students)
    // is never shown.
    void aChangeDuringAReadGivesOneReadAfterIt()
    {
        openBoth();
        f->service->clearLog();
        f->drawerShown.clear();
        TestService::Reply held = TestService::envelope(QJsonArray{QJsonObject{}, QJsonObject{}});
        held.hold = true;
        f->service->script(sharedMembersPath, held);
        EventBus::bus().emit(Events::addStudent);
        QTRY_COMPARE(f->service->heldCount(), 1);
        QTRY_COMPARE(f->reads(sharedStatisticsPath), 1);

        f->addStudent();
        f->practice->data().statistics = monthFigures(8, 4680.5);
        emitInTurns({Events::deleteStudent, Events::refreshMember});
        emitSettlements(5);
        QTRY_COMPARE(f->mine->monthHours(), std::optional<double>(8));
        QCOMPARE(f->reads(sharedStatisticsPath), 2);
        QCOMPARE(f->reads(sharedMembersPath), 1);
        QCOMPARE(f->drawer->studentCount(), std::optional<int>(6));

        f->service->releaseHeld();
        QTRY_VERIFY(f->bothShow(7, 8));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(f->reads(sharedMembersPath), 2);
        QCOMPARE(f->reads(sharedStatisticsPath), 2);
        QVERIFY(!f->drawerShown.contains(std::optional<int>(2)));
        QCOMPARE(f->mine->studentCount(), std::optional<int>(7));
    }

    // 我的 hidden under another tab or page and the drawer closed: changes told one by one, each
    // long past its quiet time, read nothing; whichever shows a figure again has it read once,
    // and with no change in between nothing is read.
    void figuresNobodyShowsAreReadOnceWhenShownAgain_data()
    {
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("drawerOpens");
        QTest::addColumn<int>("studentReads");
        QTest::addColumn<int>("monthReads");
        QTest::newRow("three changes, 我的 shown again") << 3 << false << 1 << 1;
        QTest::newRow("three changes, the drawer opened") << 3 << true << 1 << 0;
        QTest::newRow("no change, 我的 shown again") << 0 << false << 0 << 0;
        QTest::newRow("no change, the drawer opened") << 0 << true << 0 << 0;
    }
    void figuresNobodyShowsAreReadOnceWhenShownAgain()
    {
        QFETCH(int, changes);
        QFETCH(bool, drawerOpens);
        QFETCH(int, studentReads);
        QFETCH(int, monthReads);
        openBoth();
        f->showMine(false);
        f->drawer->setDrawerShown(false);
        f->service->clearLog();
        if (changes > 0) {
            f->addStudent();
            f->practice->data().statistics = monthFigures(8, 4680.5);
        }
        const QStringList events{Events::lessonMemberHoursUpdated, Events::refreshStatistics, Events::addStudent};
        for (int i = 0; i < changes; ++i)
            f->changeAndWait(events.at(i % events.size()));
        QVERIFY(!PendingReplies::anyRunning());
        QCOMPARE(f->reads(sharedMembersPath), 0);
        QCOMPARE(f->reads(sharedStatisticsPath), 0);

        if (drawerOpens)
            f->drawer->setDrawerShown(true);
        else
            f->showMine(true);
        const int students = changes > 0 ? 7 : 6;
        if (drawerOpens)
            QTRY_COMPARE(f->drawer->studentCount(), std::optional<int>(students));
        else
            QTRY_VERIFY(f->bothShow(students, changes > 0 ? 8 : 6));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(f->reads(sharedMembersPath), studentReads);
        QCOMPARE(f->reads(sharedStatisticsPath), monthReads);
    }

    // Neither shows the count while a read of it is out (the timetable asks for it as it
    // opens, the drawer closed) and is held; the drawer opens meanwhile and joins that read.
    // When changes came after it was sent, its answer is older than them: one more read follows
    // it, and the held answer (2 students) is never shown.
    void aFollowerShownWhileAReadIsOutJoinsIt_data()
    {
        QTest::addColumn<bool>("changesMissed");
        QTest::addColumn<int>("studentReads");
        QTest::addColumn<int>("shownAtLast");
        QTest::newRow("no change meanwhile") << false << 1 << 2;
        QTest::newRow("changes while nobody showed it") << true << 2 << 7;
    }
    void aFollowerShownWhileAReadIsOutJoinsIt()
    {
        QFETCH(bool, changesMissed);
        QFETCH(int, studentReads);
        QFETCH(int, shownAtLast);
        openBoth();
        f->showMine(false);
        f->drawer->setDrawerShown(false);
        f->service->clearLog();
        f->drawerShown.clear();
        TestService::Reply held = TestService::envelope(QJsonArray{QJsonObject{}, QJsonObject{}});
        held.hold = true;
        f->service->script(sharedMembersPath, held);
        f->drawer->loadStudentCount();
        QTRY_COMPARE(f->service->heldCount(), 1);
        if (changesMissed) {
            f->addStudent();
            f->changeAndWait(Events::refreshMember);
            f->changeAndWait(Events::deleteStudent);
        }
        f->drawer->setDrawerShown(true);
        f->service->releaseHeld();
        QTRY_COMPARE(f->drawer->studentCount(), std::optional<int>(shownAtLast));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCoreApplication::processEvents();
        QCOMPARE(f->drawer->studentCount(), std::optional<int>(shownAtLast));
        QCOMPARE(f->reads(sharedMembersPath), studentReads);
        QCOMPARE(f->reads(sharedStatisticsPath), 0);
        QCOMPARE(f->drawerShown.contains(std::optional<int>(2)), !changesMissed);
    }
};

KESTROVA_TEST_MAIN(TestSharedFigureReads)
#include "tst_shared_figure_reads.moc"
