// 我的 and the timetable drawer open together over one service: however many changes come
// together (events of one change in several turns, several writes, a batch of settled writes),
// each figure is read once for both; a change told while a read is out gives one read more,
// after it, and only that read's answer is shown.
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
        mine->onInit();
        drawer->onInit();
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
};

KESTROVA_TEST_MAIN(TestSharedFigureReads)
#include "tst_shared_figure_reads.moc"
