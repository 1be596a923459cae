// The lead editor and the follow-up sheet against the test service: adding with the list's
// activity, editing a scanned lead, a failed save keeping the input and taking one click at a
// time, deleting by the loaded name, the next-follow row and its picker, and follow-up records.
#include "test_registry.h"
#include "core/http/unsettled_writes.h"
#include "core/l10n/app_localizations.h"
#include "recruit_lead_fixture.h"
#include "ui/dialog/app_dialog.h"
#include "ui/recruit/recruit_lead_editor.h"
#include "ui/recruit/recruit_lead_follow_sheet.h"
#include "ui/recruit/recruit_lead_parts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPlainTextEdit>

// Opens the editor and the follow-up sheet from the lead list page, as a user would, and works
// their widgets by object name. Results are read in three places: the messages the overlay
// recorded, the request bodies the test service received, and the leads stored in the fixture. A
// confirmation is answered ahead of time, by setting the next answer before the click that raises
// it. Held and scripted replies stop a save halfway or make it fail, so the state of the form can
// be checked in between.
class TestRecruitLeadEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitLeadFixture> t;

    // Null when no sheet is open as well as when the widget is missing. A check that something is
    // absent therefore means little until the case has seen the sheet open.
    template <class T = QWidget>
    T *inSheet(const char *name) const
    {
        ModalSheet *sheet = t->sheet();
        return sheet ? sheet->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    void type(const char *field, const QString &text)
    {
        auto *edit = inSheet<QLineEdit>(field);
        // Puts the field's name in the failure message, as this line is shared by all callers.
        QVERIFY2(edit, field);
        // Selects and deletes first, so the text replaces a loaded value instead of being added to
        // it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Typed as input would insert it: the test keyboard knows only ASCII.
        edit->insert(text);
    }
    void openEditorOf(const QString &name)
    {
        // The cards come with the list's load, so the card is awaited before its name is clicked.
        QTRY_VERIFY(t->cardOf(name));
        recruitClick(t->cardOf(name)->findChild<QWidget *>(QStringLiteral("recruitLeadName")));
        QTRY_VERIFY(t->sheet() && t->sheet()->findChild<RecruitLeadEditor *>());
    }
    int requests(const char *path) const { return t->fx->f->service->countOf(QLatin1String(path)); }
    QJsonObject lastBody(const char *path) const { return t->fx->f->service->lastBody(QLatin1String(path)); }
    // Needs an open sheet with the next-follow row, since the label is used unchecked. The editor
    // and the follow-up sheet both have the row.
    QString nextFollowText() const { return inSheet<QLabel>("recruitLeadNextFollowText")->text(); }
    // Picks a day in the date picker that opened over the sheet.
    void pickDay(const QDate &day)
    {
        QCalendarWidget *calendar = nullptr;
        // The single equals sign is meant: each try looks the calendar up again and stores it,
        // until the picker is there.
        QTRY_VERIFY(calendar = t->sheet()->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar")));
        calendar->setSelectedDate(day);
        // Setting the date from code does not emit clicked(), so the signal is sent by hand to act
        // like a user's click on the day.
        Q_EMIT calendar->clicked(day);
        recruitClick(t->sheet()->findChild<QPushButton *>(QStringLiteral("pickerDone")));
    }

private Q_SLOTS:
    void init() { t = std::make_unique<RecruitLeadFixture>(); }
    void cleanup()
    {
        // The prepared answer and the list of shown dialogs are static and outlive the fixture.
        // Left over, they would upset the next case, which expects exactly one dialog or none.
        AppDialog::resetForTesting();
        t.reset();
    }

    void newLeadTakesTheListsActivity_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("one activity") << "钢琴体验课";
        QTest::newRow("all activities") << "";
    }
    void newLeadTakesTheListsActivity()
    {
        QFETCH(QString, title);
        // Without a title no activity is made, and the sent activityId and subject must both be
        // empty.
        const QString activityId = title.isEmpty() ? QString() : t->fx->recruit->addActivity({{QStringLiteral("title"), title}});
        t->open(activityId, title);
        recruitClick(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsAdd")));
        QTRY_VERIFY(inSheet("recruitLeadEditor"));
        QCOMPARE(inSheet<QLabel>("recruitLeadEditorTitle")->text(), QStringLiteral("手动添加线索"));
        QVERIFY(!inSheet("recruitLeadEditorDelete"));
        QCOMPARE(inSheet<QLineEdit>("recruitLeadEditorSubject")->text(), title);
        // A lead added by hand has an input for the referrer;
        // editingAScannedLeadKeepsItsReferrer() expects a fixed line in its place.
        QVERIFY(inSheet("recruitLeadEditorReferrer"));
        QCOMPARE(nextFollowText(), QStringLiteral("下次跟进：未设置"));
        // isHidden() tells the button's own state and does not depend on whether its parents are
        // on screen yet.
        QVERIFY(inSheet("recruitLeadNextFollowClear")->isHidden());

        // A name of blanks is refused before anything is sent.
        type("recruitLeadEditorName", QStringLiteral("   "));
        recruitClick(inSheet("recruitLeadEditorSave"));
        // Compared as the whole list, so the toast must also be the single message so far.
        QCOMPARE(t->events(), QStringList{QStringLiteral("toast:请填写姓名")});
        QCOMPARE(requests("recruit/lead/add"), 0);

        // Taken after the refused save, so the one load expected later belongs to the save that
        // succeeds.
        const int loads = t->leadLoads();
        type("recruitLeadEditorName", QStringLiteral(" 陈一鸣 "));
        // The phone has no format rule.
        type("recruitLeadEditorPhone", QStringLiteral("微信同号 abc"));
        recruitClick(inSheet("recruitLeadStatus_5"));
        recruitClick(inSheet("recruitLeadEditorSave"));
        QTRY_COMPARE(requests("recruit/lead/add"), 1);
        QTRY_VERIFY(t->events().contains(QStringLiteral("success:线索已保存")));
        // Checked without waiting: when the success message is there, the sheet is already closed
        // and the list has already asked for its reload.
        QVERIFY(!t->sheet());
        QCOMPARE(t->leadLoads(), loads + 1);
        const QJsonObject sent = lastBody("recruit/lead/add");
        // The name was typed with a blank on both sides and is sent without them.
        QCOMPARE(sent.value(u"name").toString(), QStringLiteral("陈一鸣"));
        QCOMPARE(sent.value(u"subject").toString(), title);
        QCOMPARE(sent.value(u"activityId").toString(), activityId);
        // Read back from the service through the reload.
        QTRY_VERIFY(t->cardOf(QStringLiteral("陈一鸣")));
        QCOMPARE(t->cardOf(QStringLiteral("陈一鸣"))->lead().phone, QStringLiteral("微信同号 abc"));
        // The status went from the button with the same number in its name to the service and back
        // to the card.
        QCOMPARE(t->cardOf(QStringLiteral("陈一鸣"))->lead().status, 5);
    }

    // Typing starts in the name; Escape or a click beside the sheet asks before typed text
    // goes: 取消 keeps the sheet and the text, 放弃 closes it; nothing typed, nothing asked.
    void typedTextIsGivenUpOnlyWhenAsked_data()
    {
        // An answer to give up matters only when something was typed; without typed text no dialog
        // may come up to take it.
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("giveUp");
        QTest::newRow("escape, kept") << true << true << false;
        QTest::newRow("escape, given up") << true << true << true;
        QTest::newRow("outside click, kept") << false << true << false;
        QTest::newRow("outside click, given up") << false << true << true;
        QTest::newRow("escape, nothing typed") << true << false << false;
    }
    void typedTextIsGivenUpOnlyWhenAsked()
    {
        QFETCH(bool, escape);
        QFETCH(bool, typed);
        QFETCH(bool, giveUp);
        t->open();
        recruitClick(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsAdd")));
        QTRY_VERIFY(inSheet("recruitLeadEditor"));
        auto *name = inSheet<QLineEdit>("recruitLeadEditorName");
        // The focus arrives after the sheet is shown, so it is awaited. The keys then go to
        // whatever has the focus, which proves that typing needs no click first.
        QTRY_COMPARE(QApplication::focusWidget(), name);
        if (typed)
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Chen"));
        // Guarded, because the sheet is destroyed when it closes and the checks below ask whether
        // it still exists.
        QPointer<ModalSheet> sheet = t->sheet();
        // Set before the key or the click, as the question is answered from this value when it
        // comes up.
        AppDialog::setNextAnswerForTesting(giveUp);
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(2, 2));
        if (!typed) {
            QTRY_VERIFY(!sheet);
            // The sheet closing is not enough here; the list of shown dialogs must be empty too.
            QVERIFY(AppDialog::shownForTesting().isEmpty());
            return;
        }
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(AppDialog::shownForTesting().first().title, QStringLiteral("放弃已填写的内容？"));
        if (giveUp) {
            QTRY_VERIFY(!sheet);
            QCOMPARE(requests("recruit/lead/add"), 0);
            return;
        }
        // A sheet closing by mistake would need a moment to go, so the check comes 50 ms later.
        QTest::qWait(50);
        QVERIFY(sheet && sheet->isVisible());
        // The plain pointer to the field is still good, because the line above has just shown that
        // its sheet is alive.
        QCOMPARE(name->text(), QStringLiteral("Chen"));
    }

    void editingAScannedLeadKeepsItsReferrer()
    {
        // Source 1 with a referrer makes this a scanned lead, whose referrer the editor shows but
        // does not let anyone change.
        const QString id = t->addLead(QStringLiteral("赵可"), 0,
                                      {{QStringLiteral("source"), 1}, {QStringLiteral("referrerName"), QStringLiteral("推广员小周")},
                                       {QStringLiteral("grade"), QStringLiteral("二年级")}});
        t->open();
        openEditorOf(QStringLiteral("赵可"));
        QCOMPARE(inSheet<QLabel>("recruitLeadEditorTitle")->text(), QStringLiteral("编辑线索"));
        QVERIFY(!inSheet("recruitLeadEditorReferrer"));
        QCOMPARE(inSheet<QLabel>("recruitLeadEditorReferrerLine")->text(),
                 QStringLiteral("推广来源：推广员小周（首次扫码归属不可修改）"));
        QCOMPARE(inSheet<QLineEdit>("recruitLeadEditorGrade")->text(), QStringLiteral("二年级"));
        QVERIFY(inSheet<QPushButton>("recruitLeadStatus_0")->isChecked());
        type("recruitLeadEditorGrade", QStringLiteral("三年级"));
        recruitClick(inSheet("recruitLeadStatus_1"));
        QVERIFY(inSheet<QPushButton>("recruitLeadStatus_1")->isChecked());
        // The status buttons exclude each other: checking 1 has to release 0.
        QVERIFY(!inSheet<QPushButton>("recruitLeadStatus_0")->isChecked());
        recruitClick(inSheet("recruitLeadEditorSave"));
        QTRY_VERIFY(t->events().contains(QStringLiteral("success:线索已保存")));
        const QJsonObject sent = lastBody("recruit/lead/update");
        QCOMPARE(sent.value(u"id").toString(), id);
        // The update carries the referrer although it was not editable, so the save keeps the name
        // and does not send it empty.
        QCOMPARE(sent.value(u"referrerName").toString(), QStringLiteral("推广员小周"));
        // Read from the stored lead, not from the request, to see that the service took both
        // changes.
        QCOMPARE(t->fx->recruit->lead(id).value(u"grade").toString(), QStringLiteral("三年级"));
        QCOMPARE(t->fx->recruit->lead(id).value(u"status").toInt(), 1);
    }

    void failedSaveKeepsTheInputAndTakesOneClick()
    {
        t->open();
        recruitClick(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsAdd")));
        QTRY_VERIFY(inSheet("recruitLeadEditor"));
        type("recruitLeadEditorName", QStringLiteral("周乐乐"));
        inSheet<QPlainTextEdit>("recruitLeadEditorRemark")->setPlainText(QString(300, u'备'));
        // QPlainTextEdit has no length limit of its own, so the editor has to cut the text: 300
        // characters go in and 255 stay.
        QCOMPARE(inSheet<QPlainTextEdit>("recruitLeadEditorRemark")->toPlainText().size(), 255);
        TestService::Reply refused = TestService::failure(500, QStringLiteral("线索已存在"));
        // Holding the reply keeps the save under way, which gives the case time to click a second
        // time.
        refused.hold = true;
        t->fx->f->service->script(QStringLiteral("recruit/lead/add"), refused);
        auto *save = inSheet<QPushButton>("recruitLeadEditorSave");
        recruitClick(save);
        QTRY_COMPARE(t->fx->f->service->heldCount(), 1);
        QVERIFY(!save->isEnabled());
        recruitClick(save);
        t->fx->f->service->releaseHeld();
        QTRY_VERIFY(t->events().contains(QStringLiteral("error:线索已存在")));
        QTRY_VERIFY(save->isEnabled());
        // One request after two clicks, as the second one met a disabled button.
        QCOMPARE(requests("recruit/lead/add"), 1);
        QVERIFY(t->sheet());
        // The refused save leaves the sheet open with its text, and nothing was stored.
        QCOMPARE(inSheet<QLineEdit>("recruitLeadEditorName")->text(), QStringLiteral("周乐乐"));
        QVERIFY(t->fx->recruit->leads().isEmpty());

        // A reply without the new lead is no proof it was added.
        t->fx->f->service->script(QStringLiteral("recruit/lead/add"), TestService::envelope(QJsonValue::Null));
        // Cleared so that the checks below see the messages of this attempt alone.
        t->fx->f->overlay->events.clear();
        recruitClick(save);
        // The reply was a success without a message of its own, so the general failure text is
        // shown.
        QTRY_VERIFY(t->events().contains(QStringLiteral("error:操作失败，请稍后重试")));
        QVERIFY(!t->events().join(u' ').contains(QStringLiteral("success:")));
        QVERIFY(t->sheet());
        QCOMPARE(inSheet<QLineEdit>("recruitLeadEditorName")->text(), QStringLiteral("周乐乐"));
    }

    // A save whose answer is lost says its result is not confirmed and keeps the form: saving
    // the same form again is the same write, one lead. A lead added again after a plain
    // answer, as the tutor means it, is a second one.
    void aSaveWhoseAnswerIsLostIsOneLead()
    {
        t->open();
        // Both forms get the same name, so the two leads at the end cannot be told apart by their
        // content.
        const auto startLead = [this] {
            recruitClick(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsAdd")));
            QTRY_VERIFY(inSheet("recruitLeadEditor"));
            type("recruitLeadEditorName", QStringLiteral("周乐乐"));
        };
        startLead();
        // The app's own asking stays out of the way: the tutor's save again settles it here.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply lost;
        // The answer breaks off in the middle of its body, so the client cannot know whether the
        // lead was added.
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        t->fx->f->service->answerLate(QStringLiteral("recruit/lead/add"), lost);
        recruitClick(inSheet("recruitLeadEditorSave"));
        // An unknown result is told as a toast and not as an error, since calling it a failure
        // could be wrong: here the lead has been stored.
        QTRY_VERIFY(t->events().contains(QStringLiteral("toast:") + L()->errorOutcomeUnconfirmed()));
        QVERIFY(!t->events().join(u'|').contains(QStringLiteral("error:")));
        QVERIFY(t->sheet());
        QTRY_VERIFY(inSheet<QPushButton>("recruitLeadEditorSave")->isEnabled());
        // The service did the write before its answer was lost, so there is one lead already,
        // while the form still waits to be saved again.
        QCOMPARE(t->fx->recruit->leads().size(), 1);

        recruitClick(inSheet("recruitLeadEditorSave"));
        QTRY_VERIFY(t->events().contains(QStringLiteral("success:线索已保存")));
        QTRY_VERIFY(!t->sheet());
        QCOMPARE(t->fx->recruit->leads().size(), 1);
        // The repeated save sends the same key as the first one. That is what marks the two
        // requests as one write, and the service still has one lead afterwards.
        const QStringList keys = t->fx->f->service->keysSentTo(QStringLiteral("recruit/lead/add"));
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.first(), keys.last());

        startLead();
        recruitClick(inSheet("recruitLeadEditorSave"));
        // A new form with the same name adds a second lead, so equal content alone does not make
        // two saves one.
        QTRY_COMPARE(t->fx->recruit->leads().size(), 2);
        QTRY_VERIFY(!t->sheet());
        // The first success message is still in the list, so the case waits for the second instead
        // of looking for one.
        QTRY_COMPARE(t->events().count(QStringLiteral("success:线索已保存")), 2);
    }

    void deleteNamesTheLeadAsLoaded()
    {
        const QString id = t->addLead(QStringLiteral("王小雨"), 0);
        t->open();
        openEditorOf(QStringLiteral("王小雨"));
        // The changed name is not saved. The question must still name the lead by the loaded one,
        // which is the lead that would go.
        type("recruitLeadEditorName", QStringLiteral("改过的名字"));
        // Refused the first time: nothing may be sent, and the button must be usable again for the
        // second try.
        AppDialog::setNextAnswerForTesting(false);
        recruitClick(inSheet("recruitLeadEditorDelete"));
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        const AppDialogRequest asked = AppDialog::shownForTesting().constFirst();
        QCOMPARE(asked.title, QStringLiteral("删除线索"));
        QCOMPARE(asked.content, QStringLiteral("确定删除「王小雨」吗？"));
        QCOMPARE(asked.confirmText, std::optional<QString>(QStringLiteral("删除")));
        QTRY_VERIFY(inSheet("recruitLeadEditorDelete")->isEnabled());
        QCOMPARE(requests("recruit/lead/delete"), 0);

        const int loads = t->leadLoads();
        AppDialog::setNextAnswerForTesting(true);
        recruitClick(inSheet("recruitLeadEditorDelete"));
        QTRY_COMPARE(requests("recruit/lead/delete"), 1);
        // Compared as a whole, so the request has the id and nothing more.
        QCOMPARE(lastBody("recruit/lead/delete"), QJsonObject({{QStringLiteral("leadId"), id}}));
        QTRY_VERIFY(!t->sheet());
        QTRY_COMPARE(t->leadLoads(), loads + 1);
        // It was the only lead, so after the reload the list shows its empty state.
        QTRY_VERIFY(t->page->findChild<QWidget *>(QStringLiteral("recruitLeadsEmpty")));
        // Deleting closes the editor too, but must not report the lead as saved.
        QVERIFY(!t->events().contains(QStringLiteral("success:线索已保存")));
    }

    void nextFollowRowPicksAndClears()
    {
        // Stored two years back: before the picker's first day.
        const QDateTime old = QDateTime::currentDateTime().addDays(-730);
        t->addLead(QStringLiteral("旧线索"), 0, {{QStringLiteral("nextFollowDate"), old.toMSecsSinceEpoch()}});
        t->open();
        openEditorOf(QStringLiteral("旧线索"));
        // The row shows the stored date even though the picker could not offer it.
        QCOMPARE(nextFollowText(), QStringLiteral("下次跟进：") + old.date().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(!inSheet("recruitLeadNextFollowClear")->isHidden());
        recruitClick(inSheet("recruitLeadNextFollowClear"));
        QCOMPARE(nextFollowText(), QStringLiteral("下次跟进：未设置"));
        QVERIFY(inSheet("recruitLeadNextFollowClear")->isHidden());

        auto *row = inSheet<RecruitLeadFollowDateRow>("recruitLeadFollowDateRow");
        // Clearing emptied the row, so the old date is set again directly; the picker cannot reach
        // a day two years back.
        row->setDate(old);
        recruitClick(inSheet("recruitLeadNextFollowPick"));
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY(calendar = t->sheet()->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar")));
        const QDate today = QDate::currentDate();
        QCOMPARE(calendar->minimumDate(), today.addDays(-365));
        QCOMPARE(calendar->maximumDate(), today.addDays(3650));
        // The stored day lies 730 days back and the picker starts at 365, so it opens on its first
        // day.
        QCOMPARE(calendar->selectedDate(), today.addDays(-365));
        // Done takes the day shown, never the stored one outside the span.
        recruitClick(t->sheet()->findChild<QPushButton *>(QStringLiteral("pickerDone")));
        // A picked day is kept as midnight local time, whatever time the stored date had.
        QTRY_COMPARE(row->date(), std::optional<QDateTime>(QDateTime(today.addDays(-365), QTime(0, 0))));
        recruitClick(inSheet("recruitLeadNextFollowPick"));
        pickDay(today.addDays(3));
        QTRY_COMPARE(row->date(), std::optional<QDateTime>(QDateTime(today.addDays(3), QTime(0, 0))));
        QCOMPARE(nextFollowText(), QStringLiteral("下次跟进：") + today.addDays(3).toString(QStringLiteral("yyyy-MM-dd")));
    }

    void narrowWindowShowsASheet()
    {
        // Narrowed before the editor is opened, because the case checks the form it takes when it
        // opens.
        t->fx->window->resize(700, 800);
        t->addLead(QStringLiteral("小林"), 0);
        t->open();
        openEditorOf(QStringLiteral("小林"));
        auto *editor = inSheet("recruit_lead_editor_sheet");
        QVERIFY(editor);
        // The sheet takes 65 percent of the window's height, rounded down: 520 of 800.
        QCOMPARE(editor->height(), int(t->fx->window->height() * 0.65));
        QVERIFY(inSheet("recruit_lead_editor_form"));
        QVERIFY(inSheet("recruit_lead_editor_save_bar"));
    }

    // The steps build on each other: the record, the status and the date of the first save are
    // still expected near the end, after a slow save, a failed save and a failed load.
    void followUpRecords()
    {
        const QString id = t->addLead(QStringLiteral("李想"), 4);
        t->open();
        // Taken before the sheet opens, as the base for the single reload expected when it closes.
        const int loads = t->leadLoads();
        recruitClick(t->cardOf(QStringLiteral("李想"))->findChild<QWidget *>(QStringLiteral("recruitLeadFollow")));
        QTRY_VERIFY(inSheet("recruitFollowEmpty"));
        QCOMPARE(inSheet<QLabel>("recruitFollowTitle")->text(), QStringLiteral("李想 · 跟进记录"));
        QCOMPARE(inSheet<QLabel>("recruitFollowEmpty")->text(), QStringLiteral("还没有跟进记录"));
        // The sheet starts from the lead's present status, 4, and not from a default.
        QVERIFY(inSheet<QPushButton>("recruitLeadStatus_4")->isChecked());

        // An empty note records the status change.
        recruitClick(inSheet("recruitLeadStatus_1"));
        recruitClick(inSheet("recruitLeadNextFollowPick"));
        const QDate day = QDate::currentDate().addDays(2);
        pickDay(day);
        // The picker's result reaches the row a little later, so the save waits until the new day
        // is shown.
        QTRY_COMPARE(nextFollowText(), QStringLiteral("下次跟进：") + day.toString(QStringLiteral("yyyy-MM-dd")));
        recruitClick(inSheet("recruitFollowSave"));
        QTRY_VERIFY(t->events().contains(QStringLiteral("success:跟进记录已保存")));
        QJsonObject sent = lastBody("recruit/lead/follow/add");
        // The note was empty, so the sheet writes the text itself from the name of the chosen
        // status.
        QCOMPARE(sent.value(u"content").toString(), QStringLiteral("状态更新为：已试听"));
        QCOMPARE(sent.value(u"status").toInt(), 1);
        // The date is sent as milliseconds since the epoch, for midnight local time of the picked
        // day.
        QCOMPARE(sent.value(u"nextFollowDate").toInteger(), QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
        QTRY_COMPARE(t->sheet()->findChildren<QWidget *>(QStringLiteral("recruitFollowRecord")).size(), 1);

        // A note of its own; saving clears it and keeps status and date. The button waits.
        inSheet<QPlainTextEdit>("recruitFollowNote")->setPlainText(QStringLiteral("  已电话沟通  "));
        TestService::Reply slow = TestService::envelope(QJsonObject());
        // Held so that the button can be seen in its waiting state. The scripted reply also stands
        // in for the real handling: this note is not stored, and the history further down still
        // has one record.
        slow.hold = true;
        t->fx->f->service->script(QStringLiteral("recruit/lead/follow/add"), slow);
        recruitClick(inSheet("recruitFollowSave"));
        QTRY_COMPARE(t->fx->f->service->heldCount(), 1);
        QCOMPARE(inSheet<QPushButton>("recruitFollowSave")->text(), QStringLiteral("保存中…"));
        QVERIFY(!inSheet("recruitFollowSave")->isEnabled());
        t->fx->f->service->releaseHeld();
        // The button's text coming back marks the end of the save; the checks after it depend on
        // that.
        QTRY_COMPARE(inSheet<QPushButton>("recruitFollowSave")->text(), QStringLiteral("保存本次跟进"));
        // The blanks around the note are cut before it is sent.
        QCOMPARE(lastBody("recruit/lead/follow/add").value(u"content").toString(), QStringLiteral("已电话沟通"));
        QVERIFY(inSheet<QPlainTextEdit>("recruitFollowNote")->toPlainText().isEmpty());
        QVERIFY(inSheet<QPushButton>("recruitLeadStatus_1")->isChecked());
        QCOMPARE(nextFollowText(), QStringLiteral("下次跟进：") + day.toString(QStringLiteral("yyyy-MM-dd")));

        // A failed save keeps the note.
        inSheet<QPlainTextEdit>("recruitFollowNote")->setPlainText(QStringLiteral("家长在外地"));
        // This reply is a failure with a message, which is shown as it is, while the note stays
        // for another try.
        t->fx->f->service->script(QStringLiteral("recruit/lead/follow/add"), TestService::failure(500, QStringLiteral("跟进服务繁忙")));
        recruitClick(inSheet("recruitFollowSave"));
        QTRY_VERIFY(t->events().contains(QStringLiteral("error:跟进服务繁忙")));
        QTRY_VERIFY(inSheet("recruitFollowSave")->isEnabled());
        QCOMPARE(inSheet<QPlainTextEdit>("recruitFollowNote")->toPlainText(), QStringLiteral("家长在外地"));

        // A failed load offers a retry in place of the history.
        t->fx->f->service->script(QStringLiteral("recruit/lead/follow/list"), TestService::failure(500, QStringLiteral("记录加载失败")));
        auto *sheetContent = inSheet<RecruitLeadFollowSheet>("recruitLeadFollowSheet");
        // The history was loaded when the sheet opened, so the load is started again by hand to
        // meet the scripted failure.
        sheetContent->load();
        QTRY_VERIFY(inSheet("recruitFollowRetry"));
        // The button has the server's message followed by the invitation to click.
        QCOMPARE(inSheet<QPushButton>("recruitFollowRetry")->text(), QStringLiteral("记录加载失败，点击重试"));
        recruitClick(inSheet("recruitFollowRetry"));
        // The retry gets the real history: the one record of the first save.
        QTRY_COMPARE(t->sheet()->findChildren<QWidget *>(QStringLiteral("recruitFollowRecord")).size(), 1);
        QCOMPARE(t->fx->recruit->lead(id).value(u"status").toInt(), 1);

        // Closing it reloads the list.
        recruitClick(inSheet("recruitFollowClose"));
        QTRY_VERIFY(!t->sheet());
        // The count is one higher over the whole case, so the saves in between have not each
        // reloaded the list behind the sheet.
        QTRY_COMPARE(t->leadLoads(), loads + 1);
    }
};

KESTROVA_TEST_MAIN(TestRecruitLeadEditor)
#include "tst_recruit_lead_editor.moc"
