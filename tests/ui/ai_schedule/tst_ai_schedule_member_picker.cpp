// The student-list picker: ticks in order, unmatched names ticked for removal before saving,
// and only the student ids handed over.
#include "test_registry.h"
#include "ai_schedule_fixture.h"
#include "core/util/async_event.h"
#include "test_env.h"
#include "ui/ai_schedule/ai_schedule_member_picker.h"
#include "ui/dialog/modal_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using AiScheduleFixture::showIn;

namespace {
// The draft below holds A and B, so C is the one student offered but not yet ticked.
const QList<AiMemberV2> memberPickerOffered{AiMemberV2(QStringLiteral("A"), QStringLiteral("安安")),
                                            AiMemberV2(QStringLiteral("B"), QStringLiteral("贝贝")),
                                            AiMemberV2(QStringLiteral("C"), QStringLiteral("晨晨"))};

// The extra text is spliced in just before the closing brace, so it must begin with a comma; left
// empty, the JSON is still complete.
AiScheduleDraftV2 memberPickerDraft(const QByteArray &extra = {})
{
    return AiScheduleFixture::draft(R"({"draftId": "d1", "members": [{"id": "A", "name": "安安"},
                                                                     {"id": "B", "name": "贝贝"}])"
                                    + extra + "}");
}
} // namespace

// Each test opens the picker over a bare window, works its check boxes by object name and compares
// the id lists that reached the save callback. As the order of ids matters, whole lists are
// compared and not sets.
class TestAiScheduleMemberPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QList<QStringList> saved;
    // Null lets a save finish at once; set before the click, it holds the save open until set() is
    // called.
    std::shared_ptr<AsyncResult<bool>> gate;

    AiScheduleMemberPicker *open(const AiScheduleDraftV2 &draft, const QList<AiMemberV2> &offered = memberPickerOffered)
    {
        AiScheduleMemberPicker::Save save = [this](QStringList ids) -> QCoro::Task<void> {
            saved << ids;
            if (gate) {
                const std::shared_ptr<AsyncResult<bool>> held = gate;
                // Only the waiting counts here. The callback returns nothing, so the value passed
                // to set() has no effect. The local copy keeps the awaited object alive in the
                // coroutine frame.
                co_await held->wait();
            }
        };
        ModalSheet *sheet = AiScheduleMemberPicker::open(window.get(), draft, offered, save);
        return qobject_cast<AiScheduleMemberPicker *>(sheet->panel());
    }
    // Looks up from the window, so no picker pointer is needed. Null means there is no such row,
    // and some tests rely on that to show that a row was left out.
    QCheckBox *box(const QString &name) { return window->findChild<QCheckBox *>(name); }
    QPushButton *saveButton() { return window->findChild<QPushButton *>(QStringLiteral("ai-save-members")); }
    // Clicks near the left edge, where the tick mark sits. The default centre of a wide row can
    // fall outside the area in which a check box reacts.
    void toggle(const QString &name)
    {
        QCheckBox *target = box(name);
        target->window()->activateWindow();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, target->height() / 2));
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        showIn(window.get(), QSize(960, 640), false);
    }
    // Destroys the window with its widgets before the list and the gate that the save callback
    // uses.
    void cleanup()
    {
        window.reset();
        saved.clear();
        gate.reset();
    }

    // With no unmatched names the save button is enabled from the start, and saving without a
    // change hands over the draft's students in the draft's order.
    void draftStudentsComeTickedAndSaveAtOnce()
    {
        AiScheduleMemberPicker *picker = open(memberPickerDraft());
        QCOMPARE(picker->findChild<QLabel *>(QStringLiteral("aiMemberPickerTitle"))->text(), QStringLiteral("编辑学员名单"));
        QVERIFY(box(QStringLiteral("ai-member-option-A"))->isChecked());
        QVERIFY(box(QStringLiteral("ai-member-option-B"))->isChecked());
        QVERIFY(!box(QStringLiteral("ai-member-option-C"))->isChecked());
        QCOMPARE(box(QStringLiteral("ai-member-option-C"))->text(), QStringLiteral("晨晨"));
        QCOMPARE(saveButton()->text(), QStringLiteral("保存"));
        QVERIFY(saveButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QCOMPARE(saved, (QList<QStringList>{{QStringLiteral("A"), QStringLiteral("B")}}));
    }

    // The ids follow the order of ticking, not that of the rows: unticking A leaves B, ticking C
    // gives B, C, and ticking A again puts it at the end.
    void ticksKeepTheirOrder()
    {
        open(memberPickerDraft());
        toggle(QStringLiteral("ai-member-option-A"));
        toggle(QStringLiteral("ai-member-option-C"));
        toggle(QStringLiteral("ai-member-option-A"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QCOMPARE(saved, (QList<QStringList>{{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}}));
    }

    // Saving takes two conditions at once: at least one student ticked, and a removal tick on each
    // name that has no student. The steps below break one condition at a time.
    void saveNeedsAStudentAndEveryUnmatchedNameRemoved()
    {
        AiScheduleMemberPicker *picker = open(memberPickerDraft(R"(, "memberSlots": [
            {"slotId": "s1", "inputName": "安安", "member": {"id": "A", "name": "安安"}},
            {"slotId": "s2", "inputName": "小明"}])"));
        QVERIFY(!box(QStringLiteral("ai-remove-unresolved-s1"))); // resolved: no row
        QCheckBox *remove = box(QStringLiteral("ai-remove-unresolved-s2"));
        QCOMPARE(remove->text(), QStringLiteral("移除未匹配姓名：小明"));
        QVERIFY(!saveButton()->isEnabled());
        toggle(QStringLiteral("ai-member-option-C"));
        QVERIFY(!saveButton()->isEnabled()); // however many students are ticked
        toggle(QStringLiteral("ai-remove-unresolved-s2"));
        QVERIFY(saveButton()->isEnabled());
        toggle(QStringLiteral("ai-remove-unresolved-s2"));
        QVERIFY(!saveButton()->isEnabled());
        toggle(QStringLiteral("ai-remove-unresolved-s2"));

        // All three are ticked by now, so this round unticks them. The removal tick stays on, so
        // the empty selection alone is what disables the button afterwards.
        for (const char *id : {"ai-member-option-A", "ai-member-option-B", "ai-member-option-C"})
            toggle(QLatin1String(id));
        QVERIFY(picker->selectedIds().isEmpty());
        QVERIFY(!saveButton()->isEnabled());
        toggle(QStringLiteral("ai-member-option-B"));
        QVERIFY(saveButton()->isEnabled());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // The removal ticks are not handed over.
        QCOMPARE(saved, (QList<QStringList>{{QStringLiteral("B")}}));
    }

    void idsWithoutARowStaySelected()
    {
        // Offers B and C alone, so the draft's student A has no row. A must still be saved,
        // otherwise saving would silently drop a student whom the tutor never saw in the list.
        open(memberPickerDraft(), {memberPickerOffered.at(1), memberPickerOffered.at(2)});
        QVERIFY(!box(QStringLiteral("ai-member-option-A")));
        toggle(QStringLiteral("ai-member-option-C"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QCOMPARE(saved, (QList<QStringList>{{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}}));
    }

    void sameNamedStudentsAreToldApart()
    {
        open(memberPickerDraft(), {AiMemberV2(QStringLiteral("10001"), QStringLiteral("张三")),
                                   AiMemberV2(QStringLiteral("10002"), QStringLiteral("张三"))});
        // Where names repeat, the last four characters of the id are added: 10001 becomes #0001.
        // The unique names in the other tests stay bare.
        QCOMPARE(box(QStringLiteral("ai-member-option-10001"))->text(), QStringLiteral("张三 · #0001"));
        QCOMPARE(box(QStringLiteral("ai-member-option-10002"))->text(), QStringLiteral("张三 · #0002"));
    }

    void everythingDisabledWhileSaving()
    {
        gate = std::make_shared<AsyncResult<bool>>();
        AiScheduleMemberPicker *picker = open(memberPickerDraft(R"(, "memberSlots": [{"slotId": "s2", "inputName": "小明"}])"));
        // The unmatched name must be ticked first, or the button would be disabled and the click
        // would start no save.
        toggle(QStringLiteral("ai-remove-unresolved-s2"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QVERIFY(picker->isSaving());
        QVERIFY(!saveButton()->isEnabled());
        const auto boxes = picker->findChildren<QCheckBox *>();
        // Three offered students and one removal row. The exact count keeps the loop below from
        // passing on an empty list.
        QCOMPARE(boxes.size(), 4);
        for (const QCheckBox *each : boxes)
            QVERIFY(!each->isEnabled());
        // Calls the method past the disabled button, so the picker itself has to refuse a second
        // save while one is running.
        picker->save();
        QCOMPARE(saved.size(), 1);

        gate->set(true);
        QTRY_VERIFY(!picker->isSaving());
        QVERIFY(saveButton()->isEnabled());
        QVERIFY(box(QStringLiteral("ai-member-option-C"))->isEnabled());
        QVERIFY(ModalSheet::current(window.get())); // the caller closes it
    }

    void longListsScrollWithinTheWindow()
    {
        QList<AiMemberV2> many;
        // Sixty rows are far more than the window can show. Their ids run from 100 to 159, so the
        // draft's own A and B have no row here.
        for (int i = 0; i < 60; ++i)
            many << AiMemberV2(QString::number(100 + i), QStringLiteral("学员%1").arg(i));
        AiScheduleMemberPicker *picker = open(memberPickerDraft(), many);
        // The picker may ask for at most eight tenths of the window's height, 512 of 640 pixels.
        // The lower bound on the list that follows makes sure the limit is met by scrolling and
        // not by squeezing the list to nothing.
        QVERIFY(picker->sizeHint().height() <= window->height() * 8 / 10);
        QVERIFY(picker->findChild<QScrollArea *>(QStringLiteral("aiMemberPickerList"))->height() > 80);
    }
};

KESTROVA_TEST_MAIN(TestAiScheduleMemberPicker)
#include "tst_ai_schedule_member_picker.moc"
