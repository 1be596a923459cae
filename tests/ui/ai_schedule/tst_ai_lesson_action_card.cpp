// The lesson action card built from the server's JSON: rows, notices and labels by type and
// status, and its two buttons.
#include "test_registry.h"
#include "ai_schedule_fixture.h"
#include "ui/ai_schedule/ai_lesson_action_card.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using AiScheduleFixture::labelText;
using AiScheduleFixture::ms;
using AiScheduleFixture::object;
using AiScheduleFixture::row;
using AiScheduleFixture::rowValue;
using AiScheduleFixture::showIn;

namespace {
// The label and value of every row, in the order shown.
QStringList actionCardRows(const QWidget *card)
{
    // Finds every row by its label and reads the value from the same parent, giving texts such as
    // "课程=钢琴课". The value isn't tested for null, so each label named aiInfoLabel must share its
    // parent with an aiInfoValue.
    QStringList rows;
    const auto labels = card->findChildren<QLabel *>(QStringLiteral("aiInfoLabel"));
    for (const QLabel *label : labels)
        rows << label->text() + u'=' + label->parentWidget()->findChild<QLabel *>(QStringLiteral("aiInfoValue"))->text();
    return rows;
}

// Lays the given fields over a common lesson, so a test states just what matters to it. The base
// has no actionType, which callers supply, and no status, so a test that gives none relies on the
// card treating the action as pending.
QJsonObject actionCardJson(const QByteArray &fields)
{
    QJsonObject json = object(QStringLiteral(R"({"actionId": "7", "version": 1, "title": "钢琴课",
        "member": {"id": "m1", "name": "张三"}, "startTime": %1, "canConfirm": true})")
                                  .arg(ms(QDate(2026, 1, 5), QTime(10, 0))).toUtf8());
    const QJsonObject extra = object(fields);
    // insert replaces a key that is already there. That is how a test turns canConfirm to false,
    // or sets member and startTime to null, despite the values in the base.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}
} // namespace

// Each test builds a card from JSON and a progress value, then reads it back through the object
// names of its labels and buttons. Those names are therefore part of what is tested: renaming one
// in the card breaks the lookups here.
class TestAiLessonActionCard : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Records which callbacks ran, in order. Comparing the whole list catches a handler that ran
    // twice or the wrong one as well as one that didn't run.
    QStringList log;

    using Progress = AiLessonActionCard::Progress;
    // Puts a new card in a new window. Assigning the window deletes the previous one together with
    // its card, so a card pointer from an earlier call must not be used after the next call.
    AiLessonActionCard *build(const QJsonObject &json, Progress progress = Progress::idle, bool withRetry = true)
    {
        window = std::make_unique<QWidget>();
        AiLessonActionCard::Callbacks callbacks;
        callbacks.onConfirm = [this] { log << QStringLiteral("confirm"); };
        // Without this the retry handler stays empty, which is the case where an expired card is
        // expected to show no retry button.
        if (withRetry)
            callbacks.onRetry = [this] { log << QStringLiteral("retry"); };
        auto *card = new AiLessonActionCard(AiLessonActionV2::fromJson(json), progress, callbacks, window.get());
        // The window has no layout, so the card must be sized by hand. Its height comes from its
        // own size hint, so its rows and buttons have room and can be clicked.
        card->resize(560, card->sizeHint().height());
        showIn(window.get(), QSize(600, 800), false);
        return card;
    }
    // Searches from the window and gives null when no such button exists; the tests for absent
    // buttons depend on that.
    QAbstractButton *control(const QString &name) { return window->findChild<QAbstractButton *>(name); }

private Q_SLOTS:
    // Qt Test runs this after every test function and after every data row, also when one fails.
    // The click checks expect exactly one entry in the log, so entries left by an earlier row
    // would break them.
    void cleanup()
    {
        window.reset();
        log.clear();
    }

    // Varies the states and the reason of a completion. The values of each row must follow the
    // order of the columns, and the column names must match the QFETCH names in the test.
    void pendingCompletions_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("billing");
        // The base time is built from local time and shown in local time, so this text holds in
        // whatever time zone the test runs.
        const QString time = QStringLiteral("上课时间=2026年1月5日 10:00");
        const QStringList lesson{QStringLiteral("课程=钢琴课"), QStringLiteral("学员=张三"), time};
        // Leave is recognised by the pair of proposedMemberState 0 and the reason 请假. It changes
        // the notice and the billing text, while the member's state row still says 未签到.
        QTest::newRow("leave")
            << QByteArray(R"({"actionType": "COMPLETE", "currentMemberState": 0, "proposedLessonState": 1,
                              "proposedMemberState": 0, "proposedReason": "请假"})")
            << lesson + QStringList{QStringLiteral("当前状态=未签到"), QStringLiteral("完成后=已完成"),
                                    QStringLiteral("学员状态=未签到"), QStringLiteral("原因=请假")}
            << QStringLiteral("课程将标记为已完成，学员将标记为请假，不扣课时。") << QStringLiteral("请假，不扣课时");
        // The reason is compared without its surrounding spaces, so this still counts as leave,
        // but its row shows the text with the spaces as it was received.
        QTest::newRow("leave with spaces")
            << QByteArray(R"({"actionType": "COMPLETE", "currentMemberState": 0, "proposedLessonState": 1,
                              "proposedMemberState": 0, "proposedReason": " 请假 "})")
            << lesson + QStringList{QStringLiteral("当前状态=未签到"), QStringLiteral("完成后=已完成"),
                                    QStringLiteral("学员状态=未签到"), QStringLiteral("原因= 请假 ")}
            << QStringLiteral("课程将标记为已完成，学员将标记为请假，不扣课时。") << QStringLiteral("请假，不扣课时");
        // With proposedMemberState 1 the member attends, so the reason is ignored: it gets no row,
        // and the lesson is settled by its billing settings instead of as leave.
        QTest::newRow("attended, a reason given anyway")
            << QByteArray(R"({"actionType": "COMPLETE", "currentMemberState": 0, "proposedLessonState": 1,
                              "proposedMemberState": 1, "proposedReason": "请假"})")
            << lesson + QStringList{QStringLiteral("当前状态=未签到"), QStringLiteral("完成后=已完成"),
                                    QStringLiteral("学员状态=已签到")}
            << QStringLiteral("课程将标记为已完成，学员将标记为已签到，并按课程计费设置结算。")
            << QStringLiteral("按课程计费设置结算");
        // Any other reason is shown in its row but brings no notice and no billing text. This row
        // also differs from leave in its proposedLessonState of 0, which appears as 未完成.
        QTest::newRow("absent for another reason")
            << QByteArray(R"({"actionType": "COMPLETE", "currentMemberState": 1, "proposedLessonState": 0,
                              "proposedMemberState": 0, "proposedReason": "旷课"})")
            << lesson + QStringList{QStringLiteral("当前状态=已签到"), QStringLiteral("完成后=未完成"),
                                    QStringLiteral("学员状态=未签到"), QStringLiteral("原因=旷课")}
            << QString() << QString();
        // Fields that are null or not given appear as "-" in their rows instead of dropping them;
        // the reason is the exception and has no row. The title still comes from the base JSON.
        QTest::newRow("states absent")
            << QByteArray(R"({"actionType": "COMPLETE", "member": null, "startTime": null})")
            << QStringList{QStringLiteral("课程=钢琴课"), QStringLiteral("学员=-"), QStringLiteral("上课时间=-"),
                           QStringLiteral("当前状态=-"), QStringLiteral("完成后=-"), QStringLiteral("学员状态=-")}
            << QString() << QString();
    }
    void pendingCompletions()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QStringList, rows);
        QFETCH(QString, notice);
        QFETCH(QString, billing);
        AiLessonActionCard *card = build(actionCardJson(fields));
        QCOMPARE(card->objectName(), QStringLiteral("ai-lesson-action-7"));
        QCOMPARE(labelText(card, QStringLiteral("ai-lesson-action")), QStringLiteral("完课操作确认"));
        QCOMPARE(actionCardRows(card), rows);
        // labelText gives a null string when the label isn't there, and QCOMPARE treats null and
        // empty strings as equal. An expected QString() thus passes for an absent label and for an
        // empty one alike.
        QCOMPARE(labelText(card, QStringLiteral("aiActionNotice")), notice);
        QCOMPARE(labelText(card, QStringLiteral("aiActionBilling")), billing);
        QAbstractButton *confirm = control(QStringLiteral("ai-confirm-lesson-action"));
        QCOMPARE(confirm->text(), QStringLiteral("确认完成课程"));
        // A disabled button would ignore the click, so the log entry also shows that an idle card
        // with canConfirm true can be confirmed.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(log, QStringList{QStringLiteral("confirm")});
    }

    void cancelAndReschedule()
    {
        // The reason and member state are given on purpose: they would mean leave on a completion,
        // yet a cancellation keeps to the three lesson rows and has no billing label.
        AiLessonActionCard *card = build(actionCardJson(R"({"actionType": "CANCEL", "proposedReason": "请假",
                                                           "proposedMemberState": 0})"));
        QCOMPARE(labelText(card, QStringLiteral("ai-lesson-action")), QStringLiteral("取消课程确认"));
        QCOMPARE(actionCardRows(card).size(), 3);
        QCOMPARE(labelText(card, QStringLiteral("aiActionNotice")), QStringLiteral("确认后将取消这节课，不会完课或扣课时。"));
        // Looks for the label itself, because labelText would give the same result for a label
        // that exists but is empty.
        QVERIFY(!card->findChild<QLabel *>(QStringLiteral("aiActionBilling")));
        QCOMPARE(control(QStringLiteral("ai-confirm-lesson-action"))->text(), QStringLiteral("确认取消课程"));

        const QByteArray moved = QStringLiteral(R"({"actionType": "RESCHEDULE", "proposedStartTime": %1})")
                                     .arg(ms(QDate(2026, 1, 6), QTime(15, 30))).toUtf8();
        // The lesson moves from 5 January 10:00 to 6 January 15:30. This call deletes the
        // cancellation card, so the pointer is assigned again before it is read.
        card = build(actionCardJson(moved));
        QCOMPARE(labelText(card, QStringLiteral("ai-lesson-action")), QStringLiteral("改期确认"));
        QCOMPARE(rowValue(card, QStringLiteral("aiActionProposedTimeRow")), QStringLiteral("2026年1月6日 15:30"));
        QCOMPARE(labelText(card, QStringLiteral("aiActionNotice")), QStringLiteral("确认后将改到新的上课时间。"));
        QCOMPARE(control(QStringLiteral("ai-confirm-lesson-action"))->text(), QStringLiteral("确认改期"));
    }

    void confirmButtonStates_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<Progress>("progress");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        // The one row that is disabled by the server's canConfirm: the card is idle, so the button
        // keeps its normal label and isn't busy. In the rows after it canConfirm stays true from
        // the base, so there it is the progress that disables the button.
        QTest::newRow("server refuses") << QByteArray(R"({"actionType": "CANCEL", "canConfirm": false})")
                                        << Progress::idle << QStringLiteral("确认取消课程") << false;
        QTest::newRow("cancelling") << QByteArray(R"({"actionType": "CANCEL"})") << Progress::confirming
                                    << QStringLiteral("正在取消课程…") << false;
        QTest::newRow("moving") << QByteArray(R"({"actionType": "RESCHEDULE"})") << Progress::confirming
                                << QStringLiteral("正在改期…") << false;
        QTest::newRow("completing") << QByteArray(R"({"actionType": "COMPLETE"})") << Progress::confirming
                                    << QStringLiteral("正在完成课程…") << false;
        // Its answer lost: being confirmed, whatever it does.
        QTest::newRow("unconfirmed") << QByteArray(R"({"actionType": "CANCEL"})") << Progress::unconfirmed
                                     << QStringLiteral("确认中…") << false;
    }
    void confirmButtonStates()
    {
        QFETCH(QByteArray, fields);
        QFETCH(Progress, progress);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        // Both confirming and unconfirmed count as busy, so either must show the progress widget
        // and a busy button.
        const bool confirming = progress != Progress::idle;
        AiLessonActionCard *card = build(actionCardJson(fields), progress);
        // isBusy belongs to AiBusyButton, hence the cast; it gives null if the card uses another
        // kind of button under this name.
        auto *confirm = qobject_cast<AiBusyButton *>(control(QStringLiteral("ai-confirm-lesson-action")));
        QCOMPARE(confirm->text(), label);
        QCOMPARE(confirm->isEnabled(), enabled);
        QCOMPARE(confirm->isBusy(), confirming);
        QCOMPARE(bool(card->findChild<QWidget *>(QStringLiteral("aiActionProgress"))), confirming);
    }

    void confirmedOutcomes()
    {
        // Once confirmed, the title has an object name of its own, and the card becomes a plain
        // record: the lesson rows remain, while the notice and every button are gone.
        AiLessonActionCard *card = build(actionCardJson(R"({"actionType": "CANCEL", "status": "CONFIRMED"})"));
        QCOMPARE(labelText(card, QStringLiteral("ai-lesson-action-confirmed")), QStringLiteral("已取消"));
        QCOMPARE(actionCardRows(card).size(), 3);
        QVERIFY(!card->findChild<QLabel *>(QStringLiteral("aiActionNotice")));
        QVERIFY(card->findChildren<QAbstractButton *>().isEmpty());

        card = build(actionCardJson(R"({"actionType": "RESCHEDULE", "status": "CONFIRMED"})"));
        QCOMPARE(labelText(card, QStringLiteral("ai-lesson-action-confirmed")), QStringLiteral("已改期"));

        card = build(actionCardJson(R"({"actionType": "COMPLETE", "status": "CONFIRMED", "proposedMemberState": 0,
                                       "proposedReason": "请假", "currentMemberState": 0})"));
        QCOMPARE(labelText(card, QStringLiteral("ai-lesson-action-confirmed")), QStringLiteral("已完成"));
        // mid(3) skips the course, member and time rows. What is left has no current state and no
        // "after completion" row, unlike the pending card. The extra parentheses keep the comma
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(actionCardRows(card).mid(3), (QStringList{QStringLiteral("学员状态=未签到"), QStringLiteral("原因=请假")}));
        QCOMPARE(labelText(card, QStringLiteral("aiActionBilling")), QStringLiteral("请假，不扣课时"));
        QVERIFY(!card->findChild<QLabel *>(QStringLiteral("aiActionNotice")));
        QVERIFY(card->findChildren<QAbstractButton *>().isEmpty());
    }

    // An expired action can't be confirmed any more; its card explains this in both the title and
    // the body and offers to recognise the request again.
    void expiredOffersRecognisingAgain()
    {
        const QJsonObject json = actionCardJson(R"({"actionType": "COMPLETE", "status": "EXPIRED"})");
        AiLessonActionCard *card = build(json);
        QCOMPARE(labelText(card, QStringLiteral("aiActionTitle")), QStringLiteral("操作已失效，请重新描述需求"));
        QCOMPARE(labelText(card, QStringLiteral("aiActionExpired")), QStringLiteral("操作已失效，请重新描述需求"));
        QVERIFY(!row(card, QStringLiteral("ai-lesson-action")));
        QVERIFY(!control(QStringLiteral("ai-confirm-lesson-action")));
        QAbstractButton *retry = control(QStringLiteral("ai-retry-lesson-action"));
        QCOMPARE(retry->text(), QStringLiteral("重新识别"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(log, QStringList{QStringLiteral("retry")});

        // The same JSON without a retry handler: the button is left out altogether, not merely
        // disabled.
        build(json, Progress::idle, false);
        QVERIFY(!control(QStringLiteral("ai-retry-lesson-action")));
        // With a handler but a confirmation in progress the button is there and disabled. The
        // search starts from the card just built, since this call has replaced the previous
        // window.
        QVERIFY(!build(json, Progress::confirming)->findChild<QAbstractButton *>(QStringLiteral("ai-retry-lesson-action"))->isEnabled());
    }
};

KESTROVA_TEST_MAIN(TestAiLessonActionCard)
#include "tst_ai_lesson_action_card.moc"
