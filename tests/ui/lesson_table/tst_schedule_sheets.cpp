/*
 * Checks the options, rename, delete and create sheets, the schedule row and the view grid by
 * themselves, with no service behind them. init() gives each test a shown window and a recording
 * overlay registered in the service locator, and cleanup() takes both away. The sheets are
 * coroutines: a test starts one, finds it through ModalSheet::current(), clicks in it, and waits
 * for the variable that is set after the co_await. The task and the variables it refers to are
 * locals of the test, so the test has to see the sheet finished before it returns.
 */
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "core/calendar/calendar_view_type.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/create_schedule_sheet.h"
#include "ui/lesson_table/drawer_view_grid.h"
#include "ui/lesson_table/schedule_delete_dialog.h"
#include "ui/lesson_table/schedule_list_item.h"
#include "ui/lesson_table/schedule_options_sheet.h"
#include "ui/lesson_table/schedule_rename_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/elided_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "view_type_metatype.h"

// The drawer's sheets and pieces on their own, clicked as a user would.
class TestScheduleSheets : public QObject {
    Q_OBJECT

    QWidget *m_window = nullptr;
    // Shared with the service locator: the sheets report to it there, and the tests read the
    // recorded events here.
    std::shared_ptr<RecordingOverlay> m_overlay;

    // Asked anew each time, since it is null once a sheet has closed and a test may open a second
    // one.
    ModalSheet *sheet() { return ModalSheet::current(m_window); }
    template <class T = QPushButton>
    T *inSheet(const QString &name)
    {
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
    void click(QWidget *widget)
    {
        // A null widget fails the test but returns only from this helper, not from the test that
        // called it.
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp, false); }
    // Runs before each test, so no sheet and no recorded event carries over from the one before.
    void init()
    {
        m_window = new QWidget;
        m_window->resize(900, 640);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_overlay = std::make_shared<RecordingOverlay>();
        ServiceLocator::instance().put<LoadingOverlay>(m_overlay);
    }
    void cleanup()
    {
        // Takes along everything parented to the window, which is why the rows created with new in
        // the tests are not deleted there.
        delete m_window;
        ServiceLocator::instance().remove<LoadingOverlay>();
    }

    void optionsOfferDeleteExceptForTheDefault()
    {
        std::optional<ScheduleOptionsSheet::Action> chosen;
        bool done = false;
        // The coroutine uses its captures through the lambda object, so run has to outlive the
        // task. Declaring it first ensures that, as locals are destroyed in reverse order.
        auto run = [&](bool canDelete) -> QCoro::Task<void> {
            done = false;
            chosen = co_await ScheduleOptionsSheet::choose(m_window, QStringLiteral("数学"), canDelete);
            done = true;
        };
        // A QCoro task runs at once up to its first suspension, so the sheet already exists on the
        // next line and needs no waiting.
        auto task = run(false);
        QVERIFY(inSheet(QStringLiteral("scheduleRenameRow")));
        QVERIFY(!inSheet(QStringLiteral("scheduleDeleteRow")));
        QCOMPARE(inSheet<ElidedLabel>(QStringLiteral("scheduleOptionsTitle"))->fullText(), QStringLiteral("数学"));
        QTest::keyClick(sheet(), Qt::Key_Escape);
        QTRY_VERIFY(done);
        // An empty result means that the sheet was dismissed without a choice, here with Escape.
        QVERIFY(!chosen);

        // The second run first sets done back to false, so the wait below cannot pass on the value
        // left by the first.
        auto second = run(true);
        QCOMPARE(inSheet(QStringLiteral("scheduleDeleteRow"))->text(), QStringLiteral("删除"));
        click(inSheet(QStringLiteral("scheduleDeleteRow")));
        QTRY_VERIFY(done);
        QCOMPARE(chosen, ScheduleOptionsSheet::Action::remove);
    }

    void renameSendsTheTrimmedNameAndStaysOpenUntilAccepted()
    {
        QStringList sent;
        bool accept = false;
        // Stands in for the request: it notes each name it is given and answers with accept, which
        // the test turns from refusal to success.
        ScheduleRenameDialog::Submit submit = [&](QString name) -> QCoro::Task<bool> {
            sent << name;
            co_return accept;
        };
        bool closed = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await ScheduleRenameDialog::run(m_window, QStringLiteral("默认课程表"), submit);
            closed = true;
        };
        auto task = run();
        auto *field = inSheet<QLineEdit>(QStringLiteral("scheduleRenameField"));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("默认课程表"));
        QCOMPARE(field->placeholderText(), QStringLiteral("请输入新的课表名称"));
        // Focus arrives through the event loop, so it is awaited. The Return key later goes to
        // this field.
        QTRY_VERIFY(field->hasFocus());

        field->setText(QStringLiteral("   "));
        click(inSheet(QStringLiteral("scheduleRenameConfirm")));
        // A name of spaces only is empty once trimmed: it must not reach submit at all, and the
        // sheet stays open.
        QVERIFY(sent.isEmpty());
        QVERIFY(sheet());

        field->setText(QStringLiteral("  周末班 "));
        click(inSheet(QStringLiteral("scheduleRenameConfirm")));
        QTRY_COMPARE(sent, QStringList{QStringLiteral("周末班")});
        QVERIFY(!closed);
        // Only the copy that is sent is trimmed; after a refusal the field still holds what was
        // typed, spaces included.
        QCOMPARE(field->text(), QStringLiteral("  周末班 "));
        // The button coming back shows that the refused attempt is over, so the Return key below
        // starts a new one.
        QTRY_VERIFY(inSheet(QStringLiteral("scheduleRenameConfirm"))->isEnabled());

        accept = true;
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(closed);
        // Two calls: the refused one and the accepted one. The blank name did not count.
        QCOMPARE(sent.size(), 2);
    }

    void renameWithoutSubmitDoesNothing()
    {
        bool closed = false;
        auto run = [&]() -> QCoro::Task<void> {
            // With an empty submit there is nothing to call: confirming must neither fail nor
            // close the dialog, and cancelling is the way out.
            co_await ScheduleRenameDialog::run(m_window, QStringLiteral("默认课程表"), {});
            closed = true;
        };
        auto task = run();
        inSheet<QLineEdit>(QStringLiteral("scheduleRenameField"))->setText(QStringLiteral("新名字"));
        click(inSheet(QStringLiteral("scheduleRenameConfirm")));
        // Gives a wrongly started close time to show, as something that does not happen cannot be
        // awaited.
        QTest::qWait(50);
        QVERIFY(!closed);
        click(inSheet(QStringLiteral("scheduleRenameCancel")));
        QTRY_VERIFY(closed);
    }

    void deleteConfirmationShowsTheNameAsText()
    {
        // Three states are needed: empty while the question is open, then false or true for the
        // answer.
        std::optional<bool> answer;
        auto run = [&]() -> QCoro::Task<void> {
            answer = co_await ScheduleDeleteDialog::confirm(m_window, QStringLiteral("<b>周末</b>"));
        };
        auto task = run();
        auto *title = inSheet<QLabel>(QStringLiteral("scheduleDeleteTitle"));
        QCOMPARE(title->text(), QStringLiteral("删除课表「<b>周末</b>」？"));
        // Without plain text, QLabel's default would take the tags in a schedule name for markup
        // and show it in bold. The description below has a <b> of its own.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QVERIFY(inSheet<QLabel>(QStringLiteral("scheduleDeleteDescription"))->text().contains(
            QStringLiteral("<b>上课记录</b>")));
        click(inSheet(QStringLiteral("scheduleDeleteCancel")));
        QTRY_COMPARE(answer, std::optional<bool>(false));

        // Emptied so that the false from the first run is not taken for an answer to the second.
        answer.reset();
        auto second = run();
        click(inSheet(QStringLiteral("scheduleDeleteConfirm")));
        QTRY_COMPARE(answer, std::optional<bool>(true));
    }

    void createSheetRefusesABlankNameAndSendsTheChosenColour()
    {
        std::optional<CreateScheduleSheet::Result> result;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await CreateScheduleSheet::ask(m_window);
            done = true;
        };
        auto task = run();
        auto *panel = inSheet<CreateScheduleSheet>(QStringLiteral("createScheduleSheet"));
        QVERIFY(panel);
        // The starting colour varies, so only its range can be checked: 0 to 7 for the eight
        // colours.
        QVERIFY(panel->colorIndex() >= 0 && panel->colorIndex() < 8);
        auto *field = inSheet<QLineEdit>(QStringLiteral("createScheduleName"));
        QTRY_VERIFY(field->hasFocus());

        field->setText(QStringLiteral("   "));
        click(inSheet(QStringLiteral("createScheduleSubmit")));
        // The toast is recorded during the click, so it is compared without waiting; the sheet
        // stays open for another try.
        QCOMPARE(m_overlay->events, QStringList{QStringLiteral("toast:请输入课表名称")});
        QVERIFY(!done);

        click(inSheet<QAbstractButton>(QStringLiteral("scheduleColor3")));
        QCOMPARE(panel->colorIndex(), 3);
        QVERIFY(inSheet<QAbstractButton>(QStringLiteral("scheduleColor3"))->isChecked());
        // The field takes on the chosen colour, written as #AARRGGBB: #ffc8497b is the same value
        // as the 0xFFC8497B in the result.
        QVERIFY(field->styleSheet().contains(QStringLiteral("#ffc8497b")));
        field->setText(QStringLiteral(" 暑假班  "));
        click(inSheet(QStringLiteral("createScheduleSubmit")));
        QTRY_VERIFY(done);
        QCOMPARE(result->name, QStringLiteral("暑假班"));
        QCOMPARE(result->color, QRgb(0xFFC8497B));
    }

    void createSheetStartsWithEachColour()
    {
        QSet<int> seen;
        // The start is picked at random, so sheets are opened until all 8 colours have turned up.
        // If each is equally likely, the chance of one still missing after 200 tries is about 2 in
        // 100 billion.
        for (int attempt = 0; attempt < 200 && seen.size() < 8; ++attempt) {
            auto task = CreateScheduleSheet::ask(m_window);
            seen << inSheet<CreateScheduleSheet>(QStringLiteral("createScheduleSheet"))->colorIndex();
            click(inSheet(QStringLiteral("createScheduleCancel")));
            // The old sheet must be gone before the next one is asked for, or the lookup could
            // still find the old one.
            QTRY_VERIFY(!sheet());
        }
        QCOMPARE(seen.size(), 8);
    }

    void scheduleItemTapsAndLongPresses()
    {
        ScheduleEntity other;
        other.id = QStringLiteral("s2");
        other.name = QStringLiteral("周末");
        auto *item = new ScheduleListItem(other, QStringLiteral("周末"), false, m_window);
        item->setGeometry(0, 0, 300, 48);
        item->show();
        QSignalSpy taps(item, &ScheduleListItem::tapped);
        QSignalSpy options(item, &ScheduleListItem::optionsRequested);
        QVERIFY(!item->findChild<QWidget *>(QStringLiteral("scheduleCurrentCheck")));
        QVERIFY(!item->findChild<QLabel *>(QStringLiteral("scheduleDefaultChip")));

        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(40, 24));
        QCOMPARE(taps.size(), 1);
        QTest::mousePress(item, Qt::LeftButton, {}, QPoint(40, 24));
        // The options are asked for while the button is still down. The release after it must not
        // count as a tap as well, so taps stays at 1.
        QTRY_COMPARE(options.size(), 1);
        QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(40, 24));
        QCOMPARE(taps.size(), 1);
        // The menu button leads to the same signal as the long press, which makes 2.
        click(item->findChild<QToolButton *>(QStringLiteral("scheduleMoreButton")));
        QCOMPARE(options.size(), 2);

        ScheduleEntity current;
        current.name = QStringLiteral("默认课程表");
        current.isDefault = true;
        // Never shown: its children exist from construction, so they can be looked up all the
        // same.
        auto *mark = new ScheduleListItem(current, QStringLiteral("默认课程表"), true, m_window);
        QVERIFY(mark->findChild<QWidget *>(QStringLiteral("scheduleCurrentCheck")));
        QVERIFY(!mark->findChild<QToolButton *>(QStringLiteral("scheduleMoreButton")));
        QCOMPARE(mark->findChild<QLabel *>(QStringLiteral("scheduleDefaultChip"))->text(), QStringLiteral("默认"));
    }

    void viewGridMarksTheWeekForViewsItDoesNotOffer()
    {
        DrawerViewGrid grid;
        QSignalSpy chosen(&grid, &DrawerViewGrid::viewChosen);
        grid.setCurrentView(CalendarViewType::TimelineDay);
        // There is no tile for this view, so the grid falls back to position 1; the timeline month
        // does have one, position 5.
        QCOMPARE(grid.selectedPosition(), 1);
        QVERIFY(grid.tile(1)->isChecked());
        grid.setCurrentView(CalendarViewType::TimelineMonth);
        QVERIFY(grid.tile(5)->isChecked());
        QVERIFY(!grid.tile(1)->isChecked());
        QCOMPARE(grid.tile(5)->text(), QStringLiteral("时间线"));
        // Clicking only reports the choice through viewChosen; the check mark stays where
        // setCurrentView() last put it.
        grid.tile(0)->click();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).value<CalendarViewType>(), CalendarViewType::Day);
        // Whether the day becomes current is the owner's choice.
        QVERIFY(grid.tile(5)->isChecked());
        QVERIFY(!grid.tile(0)->isChecked());
    }
};

KESTROVA_TEST_MAIN(TestScheduleSheets)
#include "tst_schedule_sheets.moc"
