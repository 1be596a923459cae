// The renew and refund controller against the loopback service: start figures, quick choices,
// the hours checks, the steppers and what is sent and kept after a renewal or refund.
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "test_registry.h"
#include "short_answer_limit.h"
#include "core/l10n/app_localizations.h"
#include "lesson_hours_fixture.h"
#include "bus_recorder.h"
#include "core/bean/member/refresh_member.h"
#include "core/eventbus/event_names.h"
#include "core/util/hour_number.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
// Fills in nothing but the hours, which is all the quick choices are worked out from in these
// tests; the other fields keep their defaults.
QList<PaymentRecordEntity> editLessonHourRecords(const QList<double> &hours)
{
    QList<PaymentRecordEntity> records;
    for (double h : hours) {
        PaymentRecordEntity record;
        record.lessonHour = h;
        records.append(record);
    }
    return records;
}
} // namespace

// Drives the controller without a page: each test sets up the student in the service, calls start,
// and then plays the tutor through the setters. Effects are checked in four places: the
// controller's own values, the requests the service received, the toasts and errors the overlay
// recorded, and the Member object shared with the opener. Answers arrive through the event loop,
// so what follows from them is waited for with QTRY or await, while plain comparisons right after
// a call check what happens at once.
class TestEditLessonHourLogic : public QObject {
    Q_OBJECT
private:
    // Declared before the controller, so that it is also destroyed after it should cleanup not
    // have run.
    std::unique_ptr<LessonHoursFixture> f;
    std::unique_ptr<EditLessonHourLogic> logic;

    // An empty QVariant starts the form without a student, which is enough for tests of the input
    // alone. The reads begun here are not yet answered when it returns.
    void start(const QVariant &argument)
    {
        logic = std::make_unique<EditLessonHourLogic>();
        logic->onInit(argument);
    }
    // Gives the toast texts in the order shown, without the six characters of "toast:". Failures
    // are looked at through the overlay's errors() instead, so an empty list here does not mean
    // that nothing failed.
    QStringList toasts() const
    {
        QStringList found;
        for (const QString &event : f->overlay->events)
            if (event.startsWith(u"toast:"_s))
                found << event.mid(6);
        return found;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<LessonHoursFixture>(); }
    // The controller goes first, while the service and overlay it works with still exist.
    void cleanup()
    {
        logic.reset();
        f.reset();
    }

    // Whole positive hours count, the most frequent first, up to four; gaps are filled from 5, 10,
    // 20, 50 and the result is sorted. In the first row 30 came three times, 10 twice and 20 once,
    // so 5 fills the last place and 50 finds no room. In the tie row 80, 100 and 12 came once
    // each, and 12, met last, is left out.
    void quickChoicesFollowThePastRenewals_data()
    {
        QTest::addColumn<QList<double>>("hours");
        QTest::addColumn<QList<int>>("choices");
        QTest::newRow("most renewed first") << QList<double>{30, 10, 30, 20, 10, 30, 7.5, -5} << QList<int>{5, 10, 20, 30};
        QTest::newRow("one renewal") << QList<double>{8} << QList<int>{5, 8, 10, 20};
        QTest::newRow("ties keep their first place")
            << QList<double>{40, 60, 40, 60, 80, 100, 12} << QList<int>{40, 60, 80, 100};
        QTest::newRow("only refunds") << QList<double>{-5, -10} << QList<int>{5, 10, 20, 50};
        QTest::newRow("only fractions and zero") << QList<double>{2.5, 0, 7.5} << QList<int>{5, 10, 20, 50};
        QTest::newRow("none") << QList<double>{} << QList<int>{5, 10, 20, 50};
    }
    void quickChoicesFollowThePastRenewals()
    {
        QFETCH(QList<double>, hours);
        QFETCH(QList<int>, choices);
        QCOMPARE(EditLessonHourLogic::quickHourOptionsFrom(editLessonHourRecords(hours)), choices);
    }

    void startTakesTheLatestFiguresAndThePastRenewals()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20.5, 15);
        for (double h : {30.0, 10.0, 30.0, 20.0, 10.0, 30.0, 7.5, -5.0})
            f->members->addPayment(f->payment(u"m1"_s, h, 100));
        // The service now differs from the opener's 20.5, so the check below can tell whose figure
        // the member ended up with.
        f->members->student(u"m1"_s)->total = 22;
        start(QVariant::fromValue(member));
        // No event has been processed since start, so these are the values before any answer: 10
        // hours for 2000 gives 200 an hour, with the standard quick choices.
        QCOMPARE(logic->hoursText(), u"10"_s);
        QCOMPARE(logic->amountText(), u"2000"_s);
        QCOMPARE(logic->singlePrice(), 200.0);
        QCOMPARE(logic->quickHourOptions(), (QList<int>{5, 10, 20, 50}));
        QSignalSpy redraws(logic.get(), &EditLessonHourLogic::refreshRequested);
        QTRY_COMPARE(logic->quickHourOptions(), (QList<int>{5, 10, 20, 30}));
        // The opener's own record takes the service's figures.
        QTRY_COMPARE(member->total, 22.0);
        // Compares the pointers: the controller must work on the opener's object, since a copy
        // would leave the opener with old figures.
        QCOMPARE(logic->member().get(), member.get());
        // The choices and the figures come from separate requests, hence at least two redraws; the
        // bound leaves room for more.
        QVERIFY(redraws.size() >= 2);
        const auto asked = f->service->requestsTo(EditLessonHourLogic::recordsPath);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].query.queryItemValue(u"page"_s), u"1"_s);
        QCOMPARE(asked[0].query.queryItemValue(u"limit"_s), u"100"_s);
        QCOMPARE(asked[0].query.queryItemValue(u"memberId"_s), u"m1"_s);
        // No overlay for the figures.
        QCOMPARE(f->overlay->loadings(), 0);
    }

    void aFigureThatIsNoNumberFailsTheStatCall()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        // The process of 3 is readable, yet it must not be taken while the total is not: the
        // checks below expect both old figures, so an answer is used whole or not at all.
        f->service->script(EditLessonHourLogic::statPath,
                           TestService::envelope(QJsonObject{{u"total"_s, u"many"_s}, {u"process"_s, 3}}));
        start(QVariant::fromValue(member));
        QTRY_COMPARE(f->overlay->errors().size(), 1);
        QCOMPARE(member->total, 20.0);
        QCOMPARE(member->process, 15.0);
    }

    // The refund row for an empty input holds a single space, so blanks count as nothing typed. A
    // lone point counts as zero, while "5." and ".5" are read as 5 and 0.5. The empty message
    // depends on the tab; the one for more than 100 is the same on both.
    void theHoursInputIsChecked_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("toast");
        QTest::newRow("zero") << 0 << "0" << false << "最少续费1节课";
        QTest::newRow("zero with decimals") << 0 << "0.00" << false << "最少续费1节课";
        QTest::newRow("lone point") << 0 << "." << false << "最少续费1节课";
        QTest::newRow("empty, renew") << 0 << "" << false << "请输入续费课时";
        QTest::newRow("empty, refund") << 1 << " " << false << "请输入退费课时";
        QTest::newRow("above 100") << 0 << "100.5" << false << "最多只能续费100节课";
        QTest::newRow("above 100 in refund") << 1 << "120" << false << "最多只能续费100节课";
        QTest::newRow("100") << 0 << "100" << true << "";
        QTest::newRow("half") << 1 << "0.5" << true << "";
        QTest::newRow("trailing point") << 0 << "5." << true << "";
        QTest::newRow("leading point") << 0 << ".5" << true << "";
    }
    void theHoursInputIsChecked()
    {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, toast);
        start({});
        logic->onSwitchTab(tab);
        logic->setHoursText(typed);
        // With false the check gives its verdict silently; with true, below, the same verdict also
        // brings the toast.
        QCOMPARE(logic->syncLessonHourFromInput(false), accepted);
        QVERIFY(toasts().isEmpty());
        QCOMPARE(logic->syncLessonHourFromInput(true), accepted);
        QCOMPARE(toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // A refused input leaves the last accepted hours in force, here the 10 the form started
        // with.
        if (!accepted)
            QCOMPARE(logic->lessonHour(), 10.0);
    }

    // A step moves by one whole hour and is judged by the value before it: 99.5 may still go up to
    // 100.5, and 1.5 down to 0.5, but from 100, 100.5 or 0.5 a further step outwards gives a toast
    // and changes nothing.
    void stepsStopAtTheirBounds()
    {
        start({});
        logic->setAmountText(u"1000"_s);
        logic->setHoursText(u"99.5"_s);
        // Typed text becomes the current hours only through this call, so it has to come before a
        // step that should start from 99.5.
        QVERIFY(logic->syncLessonHourFromInput());
        logic->addLessonHour();
        QCOMPARE(logic->hoursText(), u"100.5"_s);
        QCOMPARE(logic->lessonHour(), 100.5);
        // Past 100 only by a step from a fraction; confirming refuses it.
        logic->addLessonHour();
        QCOMPARE(toasts(), QStringList{u"最多只能续费100节课"_s});
        QVERIFY(!logic->syncLessonHourFromInput());
        logic->setHoursText(u"1.5"_s);
        QVERIFY(logic->syncLessonHourFromInput());
        logic->reduceLessonHour();
        QCOMPARE(logic->hoursText(), u"0.5"_s);
        // 1000 for half an hour is 2000 an hour: the step recalculates the unit price as well.
        QCOMPARE(logic->singlePrice(), 2000.0);
        // Drops the toasts gathered so far, so that the comparison after the next step sees that
        // step's message alone.
        f->overlay->events.clear();
        logic->reduceLessonHour();
        QCOMPARE(toasts(), QStringList{u"最少续费1节课"_s});
        QCOMPARE(logic->lessonHour(), 0.5);
        logic->setHoursText(u"100"_s);
        QVERIFY(logic->syncLessonHourFromInput());
        f->overlay->events.clear();
        logic->addLessonHour();
        QCOMPARE(toasts(), QStringList{u"最多只能续费100节课"_s});
        QCOMPARE(logic->hoursText(), u"100"_s);
    }

    void aRefundIsSentSignedAndLowersTheTotal()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        start(QVariant::fromValue(member));
        // Lets the opening read reach the service before the refund is made, so the two do not get
        // mixed up in this test.
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 1);
        QSignalSpy closes(logic.get(), &EditLessonHourLogic::closeRequested);
        logic->onSwitchTab(1);
        // What would be left after the refund: 20 in total less 15 used less 10 refunded. A result
        // below zero is allowed and does not stop the refund.
        QCOMPARE(logic->getExceptLessonHour(), -5.0);
        TestEnv::await(logic->addPaymentRecord());
        const auto sent = f->service->requestsTo(EditLessonHourLogic::submitPath);
        QCOMPARE(sent.size(), 1);
        // The hours carry the sign and keep their ".0", while the price stays a positive string.
        // The tab alone decides the sign; the tutor types 10 either way.
        QCOMPARE(sent[0].body, QByteArray("{\"lessonHour\":-10.0,\"price\":\"2000\",\"memberId\":\"m1\",\"remark\":\"\"}"));
        QCOMPARE(toasts(), QStringList{u"退费成功"_s});
        QCOMPARE(member->total, 10.0);
        QCOMPARE(member->process, 15.0);
        QCOMPARE(f->members->student(u"m1"_s)->total, 10.0);
        QCOMPARE(closes.size(), 1);
        // The close signal hands back the opener's own object, already lowered to 10, not a copy.
        QCOMPARE(closes[0][0].value<SharedMember>().get(), member.get());
        // Confirming once more after a success must send nothing, or a double press would refund
        // twice.
        TestEnv::await(logic->addPaymentRecord());
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 1);
        QCOMPARE(f->members->student(u"m1"_s)->total, 10.0);
    }

    // Compared byte by byte because parsing would hide the differences: a QJsonObject sorts its
    // keys, which would put memberId before price, and 10.0 and 10 read back as equal numbers. A
    // missing student is written as null, not left out.
    void theSubmitBodyKeepsItsOrderAndWholeHours()
    {
        QCOMPARE(EditLessonHourLogic::submitBody(10, u"0"_s, std::nullopt, u"备注 \"1\""_s),
                 QByteArray("{\"lessonHour\":10.0,\"price\":\"0\",\"memberId\":null,\"remark\":\"备注 \\\"1\\\"\"}"));
        QCOMPARE(EditLessonHourLogic::submitBody(0.5, u"12.5"_s, u"m1"_s, QString()),
                 QByteArray("{\"lessonHour\":0.5,\"price\":\"12.5\",\"memberId\":\"m1\",\"remark\":\"\"}"));
    }

    void anIncompleteAmountIsRefusedAndAnEmptyOneSentAsZero()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20.1, 0);
        start(QVariant::fromValue(member));
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 1);
        logic->setAmountText(u"5."_s);
        TestEnv::await(logic->addPaymentRecord());
        // An amount ending in its point is refused before anything is sent, unlike hours, where
        // "5." is accepted.
        QCOMPARE(toasts(), QStringList{u"请输入 0 至 99999.99 的续费金额"_s});
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 0);
        logic->setAmountText(QString());
        logic->setHoursText(u"10.2"_s);
        logic->onSwitchTab(1);
        TestEnv::await(logic->addPaymentRecord());
        // An amount left empty is sent as the string "0", not as an empty string or null.
        QCOMPARE(f->service->lastBody(EditLessonHourLogic::submitPath).value(u"price"_s).toString(), u"0"_s);
        // 20.1 - 10.2 is kept as 9.9, not 9.900000000000002.
        QCOMPARE(member->total, 9.9);
        QCOMPARE(HourNumber::plainReal(member->total), u"9.9"_s);
    }

    void aRefusedSubmissionKeepsEverything()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        start(QVariant::fromValue(member));
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 1);
        QSignalSpy closes(logic.get(), &EditLessonHourLogic::closeRequested);
        // The scripted failure stands in for the service's normal handling of the submit, so its
        // student is not changed either.
        f->service->script(EditLessonHourLogic::submitPath, TestService::failure(500, u"余额异常"_s));
        logic->setRemarkText(u"三月"_s);
        TestEnv::await(logic->addPaymentRecord());
        QCOMPARE(f->overlay->errors(), QStringList{u"余额异常"_s});
        QCOMPARE(closes.size(), 0);
        QCOMPARE(member->total, 20.0);
        QCOMPARE(logic->hoursText(), u"10"_s);
        QCOMPARE(logic->remarkText(), u"三月"_s);
        // Success without data: nothing is shown and the screen stays.
        f->overlay->events.clear();
        // An answer that reports success but carries null data is not taken as a renewal: no
        // success toast and no close signal may follow.
        f->service->script(EditLessonHourLogic::submitPath, TestService::envelope(QJsonValue::Null));
        TestEnv::await(logic->addPaymentRecord());
        QCOMPARE(toasts(), QStringList());
        QCOMPARE(closes.size(), 0);
    }

    // A submit whose answer is lost may have been made: the service's figures decide, and
    // confirming again checks them before anything is sent a second time.
    void aSubmitWhoseAnswerIsLostIsCheckedNeverMadeTwice_data()
    {
        // "applied" says whether the service carried out the submit although its answer got lost;
        // "checkFailsOnce" makes the first read of the figures afterwards fail too, leaving the
        // outcome open until the next confirmation.
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("checkFailsOnce");
        QTest::newRow("made, answer late") << true << false;
        QTest::newRow("not made, connection lost") << false << false;
        QTest::newRow("made, the check fails first") << true << true;
    }
    void aSubmitWhoseAnswerIsLostIsCheckedNeverMadeTwice()
    {
        QFETCH(bool, applied);
        QFETCH(bool, checkFailsOnce);
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        start(QVariant::fromValue(member));
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 1);
        QSignalSpy closes(logic.get(), &EditLessonHourLogic::closeRequested);
        // Cut off in the middle of its body, this answer reaches the app as a broken connection,
        // not as a refusal. The same reply serves for the submit and for the failing read.
        TestService::Reply lost = TestService::envelope(7);
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        if (applied) {
            TestService::Reply late;
            late.hold = true;
            // answerLate lets the service make the change and holds back the answer alone, as the
            // total of 30 below shows. script, in the other branch, replaces the handling, so the
            // student stays at 20.
            f->service->answerLate(EditLessonHourLogic::submitPath, late);
        } else {
            f->service->script(EditLessonHourLogic::submitPath, lost);
        }
        // The opening read has already gone by, so this reply meets the read that checks the
        // submit. Scripted earlier, it would spoil the opening instead.
        if (checkFailsOnce)
            f->service->script(EditLessonHourLogic::statPath, lost);
        logic->setRemarkText(u"三月"_s);
        ShortAnswerLimit shortLimit(*f->service, EditLessonHourLogic::submitPath);
        TestEnv::await(logic->addPaymentRecord());
        if (checkFailsOnce) {
            QCOMPARE(toasts(), QStringList{L()->errorOutcomeUnconfirmed()});
            QCOMPARE(closes.size(), 0);
            // The first confirmation ended without knowing the outcome. This one reads the
            // figures, finds the 10 hours added and finishes, so the count of submits below stays
            // at one.
            TestEnv::await(logic->addPaymentRecord());
        }
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 1);
        QCOMPARE(f->overlay->errors(), QStringList());
        if (applied) {
            QCOMPARE(toasts().last(), u"续费成功"_s);
            QCOMPARE(closes.size(), 1);
            QCOMPARE(member->total, 30.0);
            QCOMPARE(f->members->student(u"m1"_s)->total, 30.0);
            // Confirmed again before the form has gone: its key is spent, so nothing goes.
            TestEnv::await(logic->addPaymentRecord());
            QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 1);
            QCOMPARE(f->members->student(u"m1"_s)->total, 30.0);
            return;
        }
        // The first toast comes when the answer is lost, the second once the figures were read and
        // still show the old total.
        QCOMPARE(toasts(), (QStringList{L()->errorOutcomeUnconfirmed(), L()->errorOutcomeNotFoundYet()}));
        QCOMPARE(closes.size(), 0);
        QCOMPARE(member->total, 20.0);
        QCOMPARE(logic->remarkText(), u"三月"_s);
        // Not found yet: the next confirmation is the same request again, which a service that
        // knows its key applies once.
        TestEnv::await(logic->addPaymentRecord());
        const QList<TestService::Request> sent = f->service->requestsTo(EditLessonHourLogic::submitPath);
        QCOMPARE(sent.size(), 2);
        // An identical body is part of what makes the second attempt a repeat of the first and not
        // another renewal.
        QCOMPARE(sent.at(1).body, sent.at(0).body);
        QCOMPARE(f->members->student(u"m1"_s)->total, 30.0);
        QCOMPARE(closes.size(), 1);
    }

    // The figures read back count the submit only when they moved by its own hours from the
    // total before: moved by other hours (another device's renewal), the submit is not taken
    // as made and goes on being confirmed.
    void aTotalMovedByOtherHoursIsNotTheSubmit()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        start(QVariant::fromValue(member));
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 1);
        QSignalSpy closes(logic.get(), &EditLessonHourLogic::closeRequested);
        // A pause far longer than the test keeps the app's own repeat of the submit from running
        // in between and changing the outcome.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply late;
        late.hold = true;
        f->service->script(EditLessonHourLogic::submitPath, late);
        // Set after the form has read 20: the submit of 10 hours would have led to 30, so 25 is a
        // move of 5 and must come from elsewhere.
        f->members->student(u"m1"_s)->total = 25;
        {
            // The block ends the shortened wait as soon as the first attempt is over.
            ShortAnswerLimit shortLimit(*f->service, EditLessonHourLogic::submitPath, 500);
            TestEnv::await(logic->addPaymentRecord());
        }
        QCOMPARE(toasts(), (QStringList{L()->errorOutcomeUnconfirmed(), L()->errorOutcomeNotFoundYet()}));
        QCOMPARE(closes.size(), 0);
        // Still open in both places: the form shows that it is confirming, and the app keeps the
        // write in its list to ask about later.
        QVERIFY(logic->isConfirming());
        QVERIFY(!UnsettledWrites::instance().isEmpty());
    }

    // A renewal not found yet lands later (the app asks again with its key): the form follows
    // what the service holds without a refresh, and says it was saved. Applied once.
    void theFiguresFollowALateLanding()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        start(QVariant::fromValue(member));
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 1);
        QSignalSpy closes(logic.get(), &EditLessonHourLogic::closeRequested);
        // The long pause holds the repeat back until the state in between has been checked; the
        // short one set further down then lets it run.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply late = TestService::envelope(7);
        // As learnt from any earlier answer: this service names the key it was sent.
        WriteKeys::instance().setServiceHonoursKeys(true);
        late.hold = true;
        f->service->script(EditLessonHourLogic::submitPath, late);
        {
            ShortAnswerLimit shortLimit(*f->service, EditLessonHourLogic::submitPath, 500);
            TestEnv::await(logic->addPaymentRecord());
        }
        QCOMPARE(toasts(), (QStringList{L()->errorOutcomeUnconfirmed(), L()->errorOutcomeNotFoundYet()}));
        QCOMPARE(member->total, 20.0);
        QCOMPARE(closes.size(), 0);

        // From here the test calls nothing on the form: the app repeats the submit by itself. The
        // held reply was used up by the first attempt, so this time the service makes the change.
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_COMPARE(member->total, 30.0);
        QTRY_COMPARE(closes.size(), 1);
        QCOMPARE(toasts().last(), u"续费成功"_s);
        // 30 and not 40: two requests arrived, but the renewal counts once. The equal keys below
        // are what lets the service recognise the repeat.
        QCOMPARE(f->members->student(u"m1"_s)->total, 30.0);
        QCOMPARE(f->service->requestsTo(EditLessonHourLogic::submitPath).size(), 2);
        const QStringList keys = f->service->keysSentTo(EditLessonHourLogic::submitPath);
        QCOMPARE(keys.first(), keys.last());
    }

    void takesTheRefreshedStudentUntilClosed()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        start(QVariant::fromValue(member));
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 1);
        QSignalSpy redraws(logic.get(), &EditLessonHourLogic::refreshRequested);
        // A copy, so that the member can reach 25 through the event alone and not because the test
        // changed the shared object.
        Member changed = *member;
        changed.total = 25;
        EventBus::bus().emit(Events::refreshMember, QVariant::fromValue(RefreshMember{changed}));
        // Checked without waiting: the bus calls its listeners before emit returns.
        QCOMPARE(member->total, 25.0);
        QCOMPARE(redraws.size(), 1);
        // Another student's change is not this screen's.
        Member other(u"小红"_s);
        other.id = u"m2"_s;
        EventBus::bus().emit(Events::refreshMember, QVariant::fromValue(RefreshMember{other}));
        QCOMPARE(logic->member()->name, u"小明"_s);
        // Closed, it no longer listens, while other listeners stay.
        QList<RefreshMember> heard;
        // The recorder shows that the last event really was sent out. Without it, an unchanged
        // total of 25 could also mean that nobody had been told.
        BusRecorder<RefreshMember> recorder(Events::refreshMember, heard);
        logic->onClose();
        changed.total = 30;
        EventBus::bus().emit(Events::refreshMember, QVariant::fromValue(RefreshMember{changed}));
        QCOMPARE(member->total, 25.0);
        QCOMPARE(heard.size(), 1);
    }
};

KESTROVA_TEST_MAIN(TestEditLessonHourLogic)
#include "tst_edit_lesson_hour_logic.moc"
