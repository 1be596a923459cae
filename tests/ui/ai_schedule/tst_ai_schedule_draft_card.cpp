// The schedule draft card built from the server's JSON: what it shows in each status and what
// its controls hand back.
#include "test_registry.h"
#include "ai_schedule_fixture.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"
#include "ui/ai_schedule/ai_schedule_draft_card.h"
#include "ui/theme/app_theme_colors.h"

#include <QAbstractButton>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using AiScheduleFixture::draft;
using AiScheduleFixture::labelText;
using AiScheduleFixture::ms;
using AiScheduleFixture::object;
using AiScheduleFixture::row;
using AiScheduleFixture::rowBadge;
using AiScheduleFixture::rowValue;
using AiScheduleFixture::showIn;

namespace {
// A draft ready to confirm: one student, every field set, and a schedule.
QJsonObject draftCardReadyJson()
{
    // arg() replaces %1 with the start in milliseconds before the text is parsed. Keep other
    // percent-number marks out of this JSON, or arg() may take one of them instead.
    return object(QStringLiteral(R"({
        "draftId": "d1", "version": 3, "status": "DRAFT", "canConfirm": true,
        "members": [{"id": "m1", "name": "张三"}],
        "title": "钢琴课", "scheduleName": "默认课表",
        "startTime": %1, "durationMinutes": 60, "lessonHour": "1.5", "reminderMinutes": 30
    })").arg(ms(QDate(2026, 1, 5), QTime(10, 0))).toUtf8());
}

// The object is taken by value, so the caller's copy stays as it was. insert() replaces a key that
// already exists, which is how tests turn a ready draft into an expired or confirmed one.
QJsonObject draftCardWith(QJsonObject json, const QString &key, const QJsonValue &value)
{
    json.insert(key, value);
    return json;
}

// Collects label texts in the order findChildren() returns them, leaving out labels that are
// hidden inside the card.
QStringList draftCardTexts(const QWidget *root)
{
    QStringList texts;
    const auto labels = root->findChildren<QLabel *>();
    // isVisibleTo() asks whether the label would show if its window did, so the result does not
    // depend on the window being on screen.
    for (const QLabel *label : labels)
        if (label->isVisibleTo(root->window()))
            texts << label->text();
    return texts;
}
} // namespace

// Each test turns JSON into a draft, passes it to build() and finds rows and controls by object
// name. Clicks go through the callbacks from logging(), so comparing the whole log proves which
// callback ran, with which ids and in what order. A card is not changed in place: a new state
// means another build().
class TestAiScheduleDraftCard : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;

    // The returned card belongs to the window and lives until the next build() or cleanup().
    // Pointers to it, or to its labels and buttons, must not be used after that.
    AiScheduleDraftCard *build(const AiScheduleDraftV2 &draft, AiScheduleDraftCard::Flags flags = {},
                               AiScheduleDraftCard::Callbacks callbacks = {})
    {
        // Assigning a new window deletes the previous one with its card, so control() cannot find
        // a button left over from an earlier build.
        window = std::make_unique<QWidget>();
        auto *card = new AiScheduleDraftCard(draft, flags, std::move(callbacks), window.get());
        card->resize(560, card->sizeHint().height());
        showIn(window.get(), QSize(600, 900), false);
        return card;
    }

    // Gives null when no such control exists, and tests use that to prove a button is absent. Pass
    // a type when more than the button interface is needed, as for AiBusyButton::isBusy().
    template <class T = QAbstractButton>
    T *control(const QString &name)
    {
        return window->findChild<T *>(name);
    }

    // Every callback, each writing what it got into the log.
    AiScheduleDraftCard::Callbacks logging(QStringList &log)
    {
        // The callbacks keep a reference to the log, so it must still exist when a control is
        // clicked. Tests declare it before they build the card.
        AiScheduleDraftCard::Callbacks c;
        c.onChooseCandidate = [&log](const AiMemberV2 &m) { log << QStringLiteral("candidate ") + m.id(); };
        // Writes the slot id and then the member id, so a chip wired to the wrong slot shows up as
        // well as one with the wrong student.
        c.onChooseSlotCandidate = [&log](const AiDraftMemberSlotV2 &s, const AiMemberV2 &m) {
            log << QStringLiteral("slot candidate %1 %2").arg(s.slotId(), m.id());
        };
        c.onChooseSlotMember = [&log](const AiDraftMemberSlotV2 &s) { log << QStringLiteral("slot ") + s.slotId(); };
        c.onChooseMembers = [&log] { log << QStringLiteral("members"); };
        c.onEdit = [&log] { log << QStringLiteral("edit"); };
        c.onConfirm = [&log] { log << QStringLiteral("confirm"); };
        c.onRetry = [&log] { log << QStringLiteral("retry"); };
        c.onViewCreatedLesson = [&log] { log << QStringLiteral("view"); };
        return c;
    }

private Q_SLOTS:
    // The window is a member of the test object, which outlives each test function, so it is
    // dropped here to keep cards from passing into the next test.
    void cleanup() { window.reset(); }

    void readyDraftShowsItsFieldsAndConfirms()
    {
        QStringList log;
        // The flags are empty and every callback is set, so the controls depend on the draft
        // alone.
        AiScheduleDraftCard *card = build(draft(draftCardReadyJson()), {}, logging(log));
        QCOMPARE(card->objectName(), QStringLiteral("ai-draft-d1"));
        QCOMPARE(labelText(card, QStringLiteral("aiDraftTitle")), QStringLiteral("草稿预览"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftStudentsRow")), QStringLiteral("张三"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftCourseRow")), QStringLiteral("钢琴课"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftTimeRow")), QStringLiteral("2026年1月5日 10:00"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftDurationRow")), QStringLiteral("60 分钟"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftLessonHourRow")), QStringLiteral("1.5 课时"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftReminderRow")), QStringLiteral("提前 30 分钟"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftScheduleRow")), QStringLiteral("默认课表"));
        QCOMPARE(labelText(card, QStringLiteral("aiDraftStatus")), QStringLiteral("草稿信息完整，请检查后再创建课程。"));
        // The same button reads "选择学员" while no student is named. This draft has one, so it offers
        // to edit the list.
        QCOMPARE(control(QStringLiteral("ai-select-member"))->text(), QStringLiteral("编辑学员名单"));

        auto *confirm = control(QStringLiteral("ai-confirm-draft"));
        QCOMPARE(confirm->text(), QStringLiteral("确认草稿并创建课程"));
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTest::mouseClick(control(QStringLiteral("ai-adjust-draft")), Qt::LeftButton);
        QTest::mouseClick(control(QStringLiteral("ai-select-member")), Qt::LeftButton);
        // Three clicks must give exactly three entries in this order. A callback that ran twice,
        // or a click that reached two of them, would fail here.
        QCOMPARE(log, (QStringList{QStringLiteral("confirm"), QStringLiteral("edit"), QStringLiteral("members")}));
        // Viewing the lesson belongs to a confirmed draft and retrying to an expired one, so
        // neither button exists here even though both callbacks are set.
        QVERIFY(!control(QStringLiteral("ai-view-created-lesson")));
        QVERIFY(!control(QStringLiteral("ai-retry-draft")));
    }

    void emptyFieldsShowADash()
    {
        // The title is two spaces, which must count as empty and show a dash. "ROOM" is a code the
        // card has no wording for.
        QJsonObject json = object(R"({"draftId": "d2", "status": "DRAFT", "title": "  ",
                                      "missingFields": ["MEMBER", "START_TIME", "TITLE",
                                                        "DURATION_MINUTES", "LESSON_HOUR", "ROOM"]})");
        AiScheduleDraftCard *card = build(draft(json));
        for (const char *name : {"aiDraftStudentsRow", "aiDraftCourseRow", "aiDraftTimeRow",
                                 "aiDraftDurationRow", "aiDraftLessonHourRow"})
            QCOMPARE(rowValue(card, QLatin1String(name)), QStringLiteral("-"));
        // Empty optional fields differ from the required ones above: a missing reminder reads "无",
        // and a missing schedule leaves out its row.
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftReminderRow")), QStringLiteral("无"));
        QVERIFY(!row(card, QStringLiteral("aiDraftScheduleRow")));
        QCOMPARE(control(QStringLiteral("ai-select-member")), nullptr); // no callback given
        // The draft has no canConfirm and the card no callbacks. The confirm and adjust buttons
        // stay in place but disabled, while the student button is left out altogether.
        QVERIFY(!control(QStringLiteral("ai-confirm-draft"))->isEnabled());
        QVERIFY(!control(QStringLiteral("ai-adjust-draft"))->isEnabled());
        QCOMPARE(labelText(card, QStringLiteral("aiDraftStatus")), QStringLiteral("请补充上方待确认信息，然后重新生成。"));

        // The missing fields in order, an unknown code as it came.
        QWidget *missing = row(card, QStringLiteral("aiDraftMissing"));
        QVERIFY(missing);
        QStringList lines;
        // Looking inside the missing group keeps other message lines out of the list, since the
        // warnings use the same label name.
        for (const QLabel *line : missing->findChildren<QLabel *>(QStringLiteral("aiMessageLine")))
            lines << line->text();
        QCOMPARE(labelText(missing, QStringLiteral("aiMessageTitle")), QStringLiteral("需要确认"));
        QCOMPARE(lines, (QStringList{QStringLiteral("• 选择学员"), QStringLiteral("• 请选择上课时间"),
                                     QStringLiteral("• 请填写课程标题"), QStringLiteral("• 请填写课程时长"),
                                     QStringLiteral("• 请填写扣课时"), QStringLiteral("• ROOM")}));

        // Once confirmed, no reminder row when there is none.
        AiScheduleDraftCard *confirmed = build(draft(draftCardWith(json, QStringLiteral("status"), QStringLiteral("CONFIRMED"))));
        QVERIFY(!row(confirmed, QStringLiteral("aiDraftReminderRow")));
        // The duration keeps its dash after confirming, unlike the reminder, whose row goes away
        // when it has no value.
        QCOMPARE(rowValue(confirmed, QStringLiteral("aiDraftDurationRow")), QStringLiteral("-"));
    }

    // Each row holds a piece of JSON, not a whole object; the test puts it between a fixed start
    // and a closing brace. The wording "每位学员" is expected once there are two students or two
    // names.
    void lessonHoursPerStudent_data()
    {
        // The column types must match those in the QFETCH calls below, or Qt Test stops the test.
        QTest::addColumn<QByteArray>("students");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one student") << QByteArray(R"("members": [{"id": "a", "name": "甲"}])")
                                     << QStringLiteral("1.5 课时");
        QTest::newRow("two students") << QByteArray(R"("members": [{"id": "a", "name": "甲"}, {"id": "b", "name": "乙"}])")
                                      << QStringLiteral("每位学员 1.5 课时");
        QTest::newRow("two names") << QByteArray(R"("memberSlots": [{"slotId": "s1", "inputName": "甲"},
                                                                   {"slotId": "s2", "inputName": "乙"}])")
                                   << QStringLiteral("每位学员 1.5 课时");
        // Members and slots are not added together: one of each still gives the plain "1.5 课时",
        // although the draft mentions two people.
        QTest::newRow("one of each") << QByteArray(R"("members": [{"id": "a", "name": "甲"}],
                                                     "memberSlots": [{"slotId": "s1", "inputName": "乙"}])")
                                     << QStringLiteral("1.5 课时");
    }
    void lessonHoursPerStudent()
    {
        QFETCH(QByteArray, students);
        QFETCH(QString, shown);
        // For the first row the text becomes {"draftId": "d", "lessonHour": "1.5", "members":
        // [{"id": "a", "name": "甲"}]}. The trailing comma in the fixed part is why a row cannot be
        // empty.
        AiScheduleDraftCard *card = build(draft(R"({"draftId": "d", "lessonHour": "1.5", )" + students + "}"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftLessonHourRow")), shown);
    }

    // Builds three cards from one changing JSON object: several sources at once, then two
    // competing keys for the students, then the confirmed status.
    void sourceBadgesUntilConfirmed()
    {
        QJsonObject json = draftCardReadyJson();
        // The keys are field names, not row names: "memberId" marks the students row and "title"
        // the course row. An empty source, as for lessonHour, must give no badge, the same as a
        // missing key.
        json.insert(u"fieldSources", object(R"({"memberId": "USER", "title": "HISTORY",
                                                "durationMinutes": "MODEL", "lessonHour": ""})"));
        AiScheduleDraftCard *card = build(draft(json));
        QCOMPARE(rowBadge(card, QStringLiteral("aiDraftStudentsRow")), QStringLiteral("用户指定"));
        QCOMPARE(rowBadge(card, QStringLiteral("aiDraftCourseRow")), QStringLiteral("沿用历史"));
        // "MODEL" reads as a system default to the user, so the raw source code does not appear.
        QCOMPARE(rowBadge(card, QStringLiteral("aiDraftDurationRow")), QStringLiteral("系统默认"));
        for (const char *name : {"aiDraftTimeRow", "aiDraftLessonHourRow", "aiDraftReminderRow", "aiDraftScheduleRow"})
            QCOMPARE(rowBadge(card, QLatin1String(name)), QString());

        // The pill is the primary's soft tint of the theme in force, also inside the card.
        auto *badge = row(card, QStringLiteral("aiDraftCourseRow"))->findChild<QLabel *>(QStringLiteral("aiSourceBadge"));
        const QImage pill = badge->grab().toImage();
        // The sample is taken three pixels from the left edge at half height, so that it meets the
        // pill's background and not its text. rgb() compares opaque colours and ignores alpha.
        QCOMPARE(pill.pixelColor(3, pill.height() / 2).rgb(), AppThemeColors::light().primarySoft.rgb());

        // "memberIds" speaks for the students before "memberId".
        json.insert(u"fieldSources", object(R"({"memberId": "USER", "memberIds": "HISTORY"})"));
        QCOMPARE(rowBadge(build(draft(json)), QStringLiteral("aiDraftStudentsRow")), QStringLiteral("沿用历史"));

        json.insert(u"status", QStringLiteral("CONFIRMED"));
        AiScheduleDraftCard *confirmed = build(draft(json));
        // The sources are still in the JSON, so it is the confirmed status alone that removes the
        // badge. The schedule row goes as well, though scheduleName is still set.
        QVERIFY(confirmed->findChildren<QLabel *>(QStringLiteral("aiSourceBadge")).isEmpty());
        QVERIFY(!row(confirmed, QStringLiteral("aiDraftScheduleRow")));
    }

    // Two students share a name, so each gets the last four characters of the id: "10001" becomes
    // "#0001". The ids differ only at the end, so the tail is the part that tells them apart.
    void sameNamedStudentsAreToldApart()
    {
        AiScheduleDraftCard *card = build(draft(R"({"draftId": "d", "members": [
            {"id": "10001", "name": "张三"}, {"id": "10002", "name": "张三"}]})"));
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftStudentsRow")), QStringLiteral("张三 · #0001、张三 · #0002"));
    }

    void unmatchedNamesOfferTheirCandidates()
    {
        QStringList log;
        // The three slots cover three cases: s1 already has its member, s2 offers just a student
        // who is in the draft already, and s3 offers two students with the same name. The
        // draft-level candidate c9 is there to be ignored.
        const AiScheduleDraftV2 d = draft(R"({"draftId": "d", "status": "DRAFT",
            "members": [{"id": "m1", "name": "李雷"}],
            "memberCandidates": [{"id": "c9", "name": "王五"}],
            "memberSlots": [
              {"slotId": "s1", "inputName": "李雷", "member": {"id": "m1", "name": "李雷"}},
              {"slotId": "s2", "inputName": "韩梅", "memberCandidates": [{"id": "m1", "name": "李雷"}]},
              {"slotId": "s3", "inputName": "<b>小明</b>", "memberCandidates": [
                 {"id": "c1", "name": "小明"}, {"id": "c2", "name": "小明"}]}]})");
        AiScheduleDraftCard *card = build(d, {}, logging(log));

        QVERIFY(!row(card, QStringLiteral("ai-member-slot-s1"))); // resolved
        QWidget *onlyTaken = row(card, QStringLiteral("ai-member-slot-s2"));
        QVERIFY(onlyTaken);
        QCOMPARE(labelText(onlyTaken, QStringLiteral("aiSlotName")), QStringLiteral("请确认：韩梅"));
        // The single candidate, m1, is already among the draft's members, so offering it would add
        // the same student twice. The slot keeps its button for choosing someone else.
        QVERIFY(onlyTaken->findChildren<AiCandidateChip *>().isEmpty());
        QVERIFY(control(QStringLiteral("ai-select-member-slot-s2")));

        // Server text is shown as typed, never as markup.
        QWidget *open = row(card, QStringLiteral("ai-member-slot-s3"));
        // The name contains <b> tags. With Qt's automatic text format the label could treat them
        // as rich text and hide the characters the user typed.
        QCOMPARE(open->findChild<QLabel *>(QStringLiteral("aiSlotName"))->textFormat(), Qt::PlainText);
        auto *second = control(QStringLiteral("ai-member-candidate-s3-c2"));
        // An id shorter than four characters is shown whole, so "c2" gives "#c2".
        QCOMPARE(second->text(), QStringLiteral("小明 · #c2"));
        QTest::mouseClick(second, Qt::LeftButton);
        QTest::mouseClick(control(QStringLiteral("ai-select-member-slot-s3")), Qt::LeftButton);
        // The chip reports its slot and its member, while the slot's button reports just the slot
        // and leaves the choice of student to the callback.
        QCOMPARE(log, (QStringList{QStringLiteral("slot candidate s3 c2"), QStringLiteral("slot s3")}));

        // With slots the draft-level candidates stay hidden.
        QVERIFY(!control(QStringLiteral("ai-member-candidate-c9")));
        QCOMPARE(control(QStringLiteral("ai-select-member"))->text(), QStringLiteral("编辑学员名单"));
        // An open slot keeps the draft from being confirmed, whatever the server says.
        QVERIFY(!control(QStringLiteral("ai-confirm-draft"))->isEnabled());
    }

    void slotControlsNeedTheirCallbackAndAnId()
    {
        // The draft has no status, and the controls of s2 are still enabled below, so a missing
        // status counts as editable. The first slot's empty id is the case under test.
        const AiScheduleDraftV2 d = draft(R"({"draftId": "d", "memberSlots": [
            {"slotId": "", "inputName": "甲", "memberCandidates": [{"id": "c1", "name": "甲"}]},
            {"slotId": "s2", "inputName": "乙", "memberCandidates": [{"id": "c2", "name": "乙"}]}]})");
        QStringList log;
        AiScheduleDraftCard::Callbacks callbacks = logging(log);
        build(d, {}, callbacks);
        // The object name joins the slot id and the member id with hyphens, so an empty slot id
        // leaves two in a row. The chip is disabled although its callback is set, because the
        // choice could not be tied to a slot.
        QVERIFY(!control(QStringLiteral("ai-member-candidate--c1"))->isEnabled());
        QVERIFY(!control(QStringLiteral("ai-select-member-slot-"))->isEnabled());
        QVERIFY(control(QStringLiteral("ai-member-candidate-s2-c2"))->isEnabled());

        // Both slot callbacks are cleared in this copy, and the card is built again to take them
        // up. The draft stays the same, so any difference comes from the callbacks.
        callbacks.onChooseSlotCandidate = nullptr;
        callbacks.onChooseSlotMember = nullptr;
        build(d, {}, callbacks);
        // The two controls react differently to a missing callback: the candidate chip stays
        // visible but disabled, while the slot's own button is not created.
        QVERIFY(!control(QStringLiteral("ai-member-candidate-s2-c2"))->isEnabled());
        QVERIFY(!control(QStringLiteral("ai-select-member-slot-s2")));

        // Outside the editable state only the name stays.
        build(draft(draftCardWith(d.toJson(), QStringLiteral("status"), QStringLiteral("EXPIRED"))), {}, logging(log));
        QVERIFY(row(window.get(), QStringLiteral("ai-member-slot-s2")));
        QVERIFY(!control(QStringLiteral("ai-member-candidate-s2-c2")));
        QVERIFY(!control(QStringLiteral("ai-select-member-slot-s2")));
    }

    // With neither members nor slots in the draft, its own candidates are shown. Compare
    // unmatchedNamesOfferTheirCandidates(), where slots hide them.
    void draftCandidatesWhenNoStudentIsNamed()
    {
        QStringList log;
        AiScheduleDraftCard *card = build(draft(R"({"draftId": "d", "memberCandidates": [
            {"id": "c1", "name": "王五"}, {"id": "c2", "name": "赵六"}]})"), {}, logging(log));
        QCOMPARE(labelText(card, QStringLiteral("aiDraftCandidatesCaption")), QStringLiteral("选择学员"));
        QCOMPARE(control(QStringLiteral("ai-select-member"))->text(), QStringLiteral("选择学员"));
        QTest::mouseClick(control(QStringLiteral("ai-member-candidate-c2")), Qt::LeftButton);
        // One click gives one entry, with the id of the second chip. The draft-level callback gets
        // a member and no slot.
        QCOMPARE(log, QStringList{QStringLiteral("candidate c2")});
    }

    void warningsShowTheirMessages()
    {
        QJsonObject json = draftCardReadyJson();
        // Each warning has a code for programs and a message for people. The test looks for the
        // messages in order and then makes sure that a code has not leaked into the card.
        json.insert(u"warnings", QJsonArray{object(R"({"code": "CONFLICT", "message": "与数学课时间冲突"})"),
                                            object(R"({"code": "LOW_HOURS", "message": "剩余课时不足"})")});
        AiScheduleDraftCard *card = build(draft(json));
        QWidget *group = row(card, QStringLiteral("aiDraftWarnings"));
        QCOMPARE(labelText(group, QStringLiteral("aiMessageTitle")), QStringLiteral("注意事项"));
        QStringList lines;
        for (const QLabel *line : group->findChildren<QLabel *>(QStringLiteral("aiMessageLine")))
            lines << line->text();
        QCOMPARE(lines, (QStringList{QStringLiteral("• 与数学课时间冲突"), QStringLiteral("• 剩余课时不足")}));
        // Searches the visible labels of the whole card, not just the warning group, so a code
        // shown elsewhere would be caught too.
        QVERIFY(!draftCardTexts(card).join(u' ').contains(QStringLiteral("CONFLICT")));
    }

    // The two busy states share one test, because both must disable the controls but differ in how
    // they show progress.
    void busyCardDisablesEveryControl_data()
    {
        QTest::addColumn<bool>("updating");
        QTest::newRow("updating") << true;
        QTest::newRow("confirming") << false;
    }
    void busyCardDisablesEveryControl()
    {
        QFETCH(bool, updating);
        QStringList log;
        QJsonObject json = draftCardReadyJson();
        // The fixture's object() returns an object, so the array is wrapped under "list" and taken
        // out again. The open slot adds its chip and button to the controls being checked.
        json.insert(u"memberSlots", object(R"({"list": [{"slotId": "s1", "inputName": "乙",
            "memberCandidates": [{"id": "c1", "name": "乙"}]}]})").value(u"list"));
        AiScheduleDraftCard::Flags flags;
        // Exactly one flag is set in each run, so the differences checked below belong to that
        // state.
        flags.isUpdating = updating;
        flags.isConfirming = !updating;
        AiScheduleDraftCard *card = build(draft(json), flags, logging(log));
        const auto buttons = card->findChildren<QAbstractButton *>();
        // Without this lower limit the loop would also pass on a card that had no buttons at all.
        QVERIFY(buttons.size() >= 4);
        // The failure message carries the object name, since a loop would otherwise not tell which
        // button was still enabled.
        for (const QAbstractButton *button : buttons)
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        // The card's progress widget belongs to updating alone. While confirming, the confirm
        // button itself turns busy and changes its text.
        QCOMPARE(bool(card->findChild<QWidget *>(QStringLiteral("aiDraftProgress"))), updating);
        auto *confirm = control<AiBusyButton>(QStringLiteral("ai-confirm-draft"));
        QCOMPARE(confirm->text(), updating ? QStringLiteral("确认草稿并创建课程") : QStringLiteral("正在创建课程…"));
        QCOMPARE(confirm->isBusy(), !updating);
    }

    void expiredDraftOffersARetry()
    {
        // The JSON still says canConfirm is true, and every callback is set, so the missing
        // confirm, adjust and student buttons follow from the status.
        QJsonObject json = draftCardWith(draftCardReadyJson(), QStringLiteral("status"), QStringLiteral("EXPIRED"));
        QStringList log;
        AiScheduleDraftCard::Callbacks callbacks = logging(log);
        AiScheduleDraftCard *card = build(draft(json), {}, callbacks);
        QCOMPARE(labelText(card, QStringLiteral("aiDraftExpired")), QStringLiteral("草稿已过期，请重新发起排课"));
        QVERIFY(!control(QStringLiteral("ai-confirm-draft")));
        QVERIFY(!control(QStringLiteral("ai-adjust-draft")));
        QVERIFY(!control(QStringLiteral("ai-select-member")));
        QCOMPARE(rowBadge(card, QStringLiteral("aiDraftCourseRow")), QString());
        QTest::mouseClick(control(QStringLiteral("ai-retry-draft")), Qt::LeftButton);
        QCOMPARE(log, QStringList{QStringLiteral("retry")});
        QCOMPARE(control(QStringLiteral("ai-retry-draft"))->text(), QStringLiteral("重试"));

        // Without the retry callback the button is left out, but the notice stays, so the user
        // still learns why the draft cannot be used.
        callbacks.onRetry = nullptr;
        card = build(draft(json), {}, callbacks);
        QVERIFY(!control(QStringLiteral("ai-retry-draft")));
        QCOMPARE(labelText(card, QStringLiteral("aiDraftExpired")), QStringLiteral("草稿已过期，请重新发起排课"));
    }

    // Builds the same confirmed draft twice and changes just isCreatedLessonDeleted. The flag
    // comes from outside the draft, whose status stays CONFIRMED after the lesson is gone.
    void confirmedAndDeletedHeaders()
    {
        QJsonObject json = draftCardWith(draftCardReadyJson(), QStringLiteral("status"), QStringLiteral("CONFIRMED"));
        QStringList log;
        AiScheduleDraftCard *card = build(draft(json), {}, logging(log));
        QCOMPARE(labelText(card, QStringLiteral("ai-draft-created")), QStringLiteral("已创建"));
        // The reminder row remains because this draft has a value of 30. emptyFieldsShowADash()
        // covers the confirmed draft without one.
        QCOMPARE(rowValue(card, QStringLiteral("aiDraftReminderRow")), QStringLiteral("提前 30 分钟"));
        QVERIFY(!control(QStringLiteral("ai-confirm-draft")));
        QVERIFY(!control(QStringLiteral("aiDraftExpired")));
        auto *detail = control(QStringLiteral("ai-view-created-lesson"));
        QCOMPARE(detail->text(), QStringLiteral("课程详情"));
        QTest::mouseClick(detail, Qt::LeftButton);
        QCOMPARE(log, QStringList{QStringLiteral("view")});

        AiScheduleDraftCard::Flags deleted;
        deleted.isCreatedLessonDeleted = true;
        card = build(draft(json), deleted, logging(log));
        QCOMPARE(labelText(card, QStringLiteral("ai-draft-created")), QStringLiteral("已删除"));
        // The view callback is still set, so it is the flag that removes the button: there is no
        // lesson left to open.
        QVERIFY(!control(QStringLiteral("ai-view-created-lesson")));
    }

    // A callback may replace the card it came from.
    void callbackMayReplaceItsCard()
    {
        // Declared before the callback, which captures it by reference. It gets its value from
        // build() below, before the click that makes the callback read it.
        AiScheduleDraftCard *card = nullptr;
        AiScheduleDraftCard::Callbacks callbacks;
        int calls = 0;
        callbacks.onConfirm = [&] {
            ++calls;
            // deleteLater() waits for the event loop, so the button that is still handling the
            // click is not destroyed under its own handler.
            card->deleteLater();
        };
        card = build(draft(draftCardReadyJson()), {}, callbacks);
        // QPointer turns null when the card is destroyed, so the deletion can be observed without
        // touching a dead object.
        QPointer<AiScheduleDraftCard> watched(card);
        QTest::mouseClick(control(QStringLiteral("ai-confirm-draft")), Qt::LeftButton);
        // Polling lets the event loop run, which is what carries out the deferred deletion. The
        // card also leaves its parent's child list then, so cleanup() does not delete it a second
        // time.
        QTRY_VERIFY(!watched);
        QCOMPARE(calls, 1);
    }
};

// As the test class is declared in this .cpp file, its moc output has to be included below the
// class definition.
KESTROVA_TEST_MAIN(TestAiScheduleDraftCard)
#include "tst_ai_schedule_draft_card.moc"
