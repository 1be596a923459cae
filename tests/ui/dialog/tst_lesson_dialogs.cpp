// The lesson dialogs clicked through as a tutor would: conflict warning, colour sheet and the
// two scope questions, plus the answers their test seams give in place of opening.
#include "test_registry.h"
#include "look_scope.h"
#include "ui/theme/app_typography.h"
#include "core/app/constants.h"
#include "core/bean/lesson/scope.h"
#include "ui/dialog/calendar_color_picker.h"
#include "ui/dialog/choice_row.h"
#include "ui/dialog/delete_lesson_dialog.h"
#include "ui/dialog/delete_recurrence_dialog.h"
#include "ui/dialog/lesson_conflict_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/select_update_scope_dialog.h"
#include "test_env.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <ctime>

using TestEnv::await;

namespace {
// Builds a one-hour lesson whose id and day both follow from index: index 2 gives id "L2",
// starting at 14:05 on 3 May 2024. The title is optional, so a caller can pass a lesson that has
// none at all as well as one with an empty string.
NewLessonEntity lesson(int index, std::optional<QString> title)
{
    NewLessonEntity entity;
    entity.id = QStringLiteral("L%1").arg(index);
    entity.title = std::move(title);
    entity.startTime = QDateTime(QDate(2024, 5, 1), QTime(14, 5)).addDays(index);
    entity.endTime = entity.startTime.addSecs(3600);
    return entity;
}
} // namespace

// Each test shows a dialog on a fresh window, drives it by object name through the helpers, then
// awaits the pending task for the answer. The clicks have to come before the await, since the
// answer depends on them. A slot ending in _data fills the rows for the slot of the same name, and
// QFETCH reads them by column name and type, so the two must be changed together.
class TestLessonDialogs : public QObject {
    Q_OBJECT

    ModalSheet *sheet() { return ModalSheet::current(window.get()); }
    // Looks the widget up by type and object name below the open sheet. Null means either that no
    // sheet is open or that nothing of that type has the name, so a test for absence needs other
    // proof that the sheet is there.
    template <class T>
    T *find(const QString &name)
    {
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
    // QVERIFY2 returns from this helper alone: a missing widget records a failure under its name,
    // and the calling test goes on with its next line.
    void click(const QString &name)
    {
        auto *widget = find<QWidget>(name);
        QVERIFY2(widget, qPrintable(name));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Needs an open sheet. The point (4, 4) is in the sheet's own coordinates, in its top left
    // corner and away from the panel that holds the content.
    void clickBeside() { QTest::mouseClick(sheet(), Qt::LeftButton, {}, QPoint(4, 4)); }
    // Clicks the choice (when one is given), then the closing button (none: beside the dialog),
    // and checks the scope the dialog completes with (-1: nothing).
    void chooseAndClose(QCoro::Task<std::optional<Scope>> pending, const QString &choose, const QString &close,
                        int scope)
    {
        // An empty choose leaves the dialog's preselected choice in place, which is how the "at
        // once" rows test the default.
        if (!choose.isEmpty())
            click(choose);
        if (close.isEmpty())
            clickBeside();
        else
            click(close);
        // The task is awaited after the closing click, as that click is what completes it.
        // Awaiting first would wait for an answer nobody has given yet.
        const std::optional<Scope> result = await(std::move(pending));
        // No answer is checked apart from the scopes because 0 is a real scope number, and value()
        // would throw on an empty optional.
        if (scope < 0)
            QVERIFY(!result);
        else
            QCOMPARE(scopeNumber(result.value()), scope);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the local time zone once, before the first test, so that lesson times mean the
        // same on every machine. tzset() makes the C library read the changed variable.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void init()
    {
        // A new window for each test, or each data row, undoes the resizing that some colour
        // picker tests do. Those that don't resize can count on 1000 by 700.
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        // Waits until the window system has really activated the window, so that the clicks don't
        // race its appearance.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    // --- conflict ---

    void conflictListIsCappedAndRowsOpenLessons()
    {
        QList<NewLessonEntity> lessons;
        // Ten lessons are more than the capped list can show at once. The first has no title at
        // all.
        for (int index = 0; index < 10; ++index)
            lessons << lesson(index, index == 0 ? std::nullopt : std::optional(QStringLiteral("课%1").arg(index)));
        // An optional that holds a null string, unlike the nullopt of lesson 0. Both cases have to
        // end up with the same label.
        lessons[1].title = QString();
        QList<QString> opened;
        // The callback keeps a reference to opened, so the list has to outlive the dialog. It
        // records ids in the order the rows are clicked.
        auto pending = showLessonConflictDialog(window.get(), lessons,
                                                [&opened](const NewLessonEntity &l) { opened << *l.id; });
        auto *list = find<QScrollArea>(QStringLiteral("lessonConflictList"));
        QVERIFY(list);
        QCOMPARE(list->height(), 220);
        // A maximum above 0 means the rows are taller than the viewport: the height is capped and
        // the rest is reached by scrolling, not dropped.
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        // Lessons without a title, or with an empty one, are listed as untitled.
        QCOMPARE(find<QAbstractButton>(QStringLiteral("lessonConflictRow0"))->accessibleName(),
                 QStringLiteral("未命名课程"));
        QCOMPARE(find<QAbstractButton>(QStringLiteral("lessonConflictRow1"))->accessibleName(),
                 QStringLiteral("未命名课程"));
        QCOMPARE(find<QAbstractButton>(QStringLiteral("lessonConflictRow2"))->accessibleName(),
                 QStringLiteral("课2"));

        click(QStringLiteral("lessonConflictRow2"));
        // The second click on the same row proves that opening a lesson neither closes the dialog
        // nor uses up the row: "L2" has to be recorded twice.
        click(QStringLiteral("lessonConflictRow2"));
        QCOMPARE(opened, (QList<QString>{QStringLiteral("L2"), QStringLiteral("L2")}));
        QVERIFY(sheet());

        click(QStringLiteral("lessonConflictProceed"));
        const auto result = await(std::move(pending));
        QVERIFY(result);
        QVERIFY(result->proceed);
        QVERIFY(!result->dontAskAgain);
    }

    // The box is ticked in each row; what varies is the way out. Proceeding carries the tick into
    // the result, while cancelling or clicking beside gives no result, so the tick is lost with
    // it.
    void conflictDontAskAgainCountsOnlyWithProceed_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("answered");
        QTest::newRow("proceed") << QStringLiteral("lessonConflictProceed") << true;
        QTest::newRow("cancel") << QStringLiteral("lessonConflictCancel") << false;
        QTest::newRow("beside") << QString() << false;
    }
    void conflictDontAskAgainCountsOnlyWithProceed()
    {
        QFETCH(QString, close);
        QFETCH(bool, answered);
        // An empty callback will do here, as this test clicks no lesson row.
        auto pending = showLessonConflictDialog(window.get(), {lesson(0, QStringLiteral("钢琴"))}, {});
        click(QStringLiteral("lessonConflictDontAskAgain"));
        QVERIFY(find<QAbstractButton>(QStringLiteral("lessonConflictDontAskAgain"))->isChecked());
        if (close.isEmpty())
            clickBeside();
        else
            click(close);
        const auto result = await(std::move(pending));
        // Tests for the presence of a result, not its content: cancelling is an empty optional,
        // not a result with proceed set to false.
        QCOMPARE(bool(result), answered);
        if (result)
            QVERIFY(result->proceed && result->dontAskAgain);
    }

    // --- colour ---

    void colorPickerMarksAndReturnsAtOnce()
    {
        auto pending = showCalendarColorPicker(window.get(), Constants::colorNames(), 5);
        QCOMPARE(find<QAbstractButton>(QStringLiteral("colorPickerTile5"))->property("marked").toBool(), true);
        QCOMPARE(find<QAbstractButton>(QStringLiteral("colorPickerTile0"))->property("marked").toBool(), false);
        QCOMPARE(find<QAbstractButton>(QStringLiteral("colorPickerTile5"))->text(), QStringLiteral("天蓝色"));
        // The pattern also fits the scroll area "colorPickerTiles", but that is no button, so the
        // type keeps it out of the count. The 22 tiles are numbered 0 to 21.
        QCOMPARE(sheet()->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^colorPickerTile"))).size(), 22);
        // Clicking the tile that is already marked still answers with its position, so choosing
        // the same colour again differs from cancelling. No confirming click is needed.
        click(QStringLiteral("colorPickerTile5"));
        QCOMPARE(await(std::move(pending)), std::optional<int>(5));

        pending = showCalendarColorPicker(window.get(), Constants::colorNames(), 5);
        click(QStringLiteral("colorPickerTile18"));
        QCOMPARE(await(std::move(pending)), std::optional<int>(18));
    }

    void colorPickerPositions()
    {
        // The position counts from 0: a palette colour gives its own place, here 5. An unknown
        // colour gives 0, the same value as the first palette colour, so 0 doesn't tell the two
        // apart.
        QCOMPARE(CalendarColorPicker::positionOf(QColor::fromRgba(0xFF01A1EF)), 5);
        QCOMPARE(CalendarColorPicker::positionOf(QColor::fromRgba(0xFF123456)), 0);
        // A colour outside the palette opens on the first tile.
        auto pending = showCalendarColorPicker(window.get(), Constants::colorNames(),
                                               CalendarColorPicker::positionOf(QColor(Qt::black)));
        QVERIFY(find<QAbstractButton>(QStringLiteral("colorPickerTile0"))->property("marked").toBool());
        click(QStringLiteral("colorPickerCancel"));
        // Cancelling must give an empty optional and not 0, because 0 is a valid tile position.
        QCOMPARE(await(std::move(pending)), std::optional<int>());

        pending = showCalendarColorPicker(window.get(), Constants::colorNames(), 3);
        clickBeside();
        QCOMPARE(await(std::move(pending)), std::optional<int>());
    }

    // Short of room the tiles scroll, and the sheet's edge never cuts through a colour's name:
    // a row is whole, or only its top quarter, above the name, shows.
    void colorPickerCutsNoNames_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("960x640") << QSize(960, 640);
        QTest::newRow("960x500") << QSize(960, 500);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void colorPickerCutsNoNames()
    {
        QFETCH(QSize, size);
        window->resize(size);
        auto pending = showCalendarColorPicker(window.get(), Constants::colorNames(), 0);
        auto *tiles = find<QScrollArea>(QStringLiteral("colorPickerTiles"));
        // Waits for the layout to give the viewport a height. Without this the geometry below
        // could be measured on an empty rectangle, where each tile would be skipped and the test
        // would pass without checking anything.
        QTRY_VERIFY(tiles->viewport()->height() > 0);
        const QRect view = tiles->viewport()->rect();
        for (auto *tile : sheet()->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^colorPickerTile")))) {
            // Brings the tile into viewport coordinates, so that its rectangle can be intersected
            // with the visible area.
            const QRect at(tile->mapTo(tiles->viewport(), QPoint(0, 0)), tile->size());
            const QRect shown = at & view;
            // A tile wholly hidden or wholly visible has no cut name. The checks below are for
            // tiles the edge runs through.
            if (shown.isEmpty() || shown == at)
                continue;
            const QFontMetrics metrics(AppTypography::font(TextRole::microMedium, tile->font()));
            // The name is taken to be centred vertically. For a tile at 100 that is 48 high with a
            // text height of 16, it starts at 100 + (48 - 16) / 2 = 116.
            const int nameTop = at.top() + (at.height() - metrics.height()) / 2;
            // bottom() is the last visible pixel row, not the one after it, so it has to be
            // strictly smaller. With a name starting at 116, a tile visible down to row 115 passes
            // and one visible down to 116 fails.
            QVERIFY2(shown.bottom() < nameTop, qPrintable(tile->objectName()));
        }
        clickBeside();
        QCOMPARE(await(std::move(pending)), std::optional<int>());
    }

    // In a window 500 high the card may take at most 300, and the tiles alone give way by
    // scrolling.
    void colorPickerOnAShortWindow()
    {
        window->resize(960, 500);
        auto pending = showCalendarColorPicker(window.get(), Constants::colorNames(), 0);
        QWidget *card = sheet()->panel();
        QVERIFY(card->height() <= 300);
        auto *tiles = find<QScrollArea>(QStringLiteral("colorPickerTiles"));
        QVERIFY(tiles->verticalScrollBar()->maximum() > 0);
        // Header and cancel stay inside the card, whole.
        for (const QString &name : {QStringLiteral("colorPickerTitle"), QStringLiteral("colorPickerCancel")}) {
            auto *widget = find<QWidget>(name);
            // The widget's rectangle in card coordinates. contains() wants it entirely inside, so
            // a title or button cut by a single pixel fails.
            const QRect inCard(widget->mapTo(card, QPoint(0, 0)), widget->size());
            QVERIFY2(card->rect().contains(inCard), qPrintable(name));
        }
        clickBeside();
        QCOMPARE(await(std::move(pending)), std::optional<int>());
    }

    void colorLabelsAreWhiteEvenOnCream()
    {
        // Opens with position 0 marked, so the tile that is grabbed, 18, is drawn unmarked.
        auto pending = showCalendarColorPicker(window.get(), Constants::colorNames(), 0);
        const QImage tile = find<QWidget>(QStringLiteral("colorPickerTile18"))->grab().toImage();
        const QColor cream = QColor::fromRgba(0xFFF3F9F1);
        int white = 0, dark = 0;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x) {
                const QColor pixel = tile.pixelColor(x, y);
                // Counts pixels clearly lighter than the cream background, whose red is 243 and
                // blue 241: red has to be above 247 and blue above 245. Pure white passes, the
                // background itself doesn't. Each comparison adds 0 or 1.
                white += pixel.red() > cream.red() + 4 && pixel.blue() > cream.blue() + 4;
                // Lightness runs from 0 to 255. Dark lettering would leave pixels below 160, and
                // the test allows none.
                dark += pixel.lightness() < 160;
            }
        QVERIFY(white > 10);
        QCOMPARE(dark, 0);
        clickBeside();
        // The answer is of no interest here, but awaiting it lets the dialog finish before cleanup
        // destroys the window.
        await(std::move(pending));
    }

    // --- scopes ---

    void updateScope_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("scope"); // -1 for no answer
        QTest::newRow("OK at once") << QString() << QStringLiteral("updateScopeOk") << 0;
        QTest::newRow("this and following") << QStringLiteral("updateScopeAfter") << QStringLiteral("updateScopeOk") << 1;
        QTest::newRow("whole series") << QStringLiteral("updateScopeAll") << QStringLiteral("updateScopeOk") << 2;
        // This row and the next pick another choice before leaving, to show that a selection
        // without OK is discarded.
        QTest::newRow("cancel") << QStringLiteral("updateScopeAll") << QStringLiteral("updateScopeCancel") << -1;
        QTest::newRow("beside") << QStringLiteral("updateScopeAfter") << QString() << -1;
    }
    void updateScope()
    {
        QFETCH(QString, choose);
        QFETCH(QString, close);
        QFETCH(int, scope);
        auto pending = SelectUpdateScopeDialog::show(window.get(), true);
        QCOMPARE(find<QLabel>(QStringLiteral("updateScopeTitle"))->text(), QStringLiteral("选择更新范围"));
        // The choice for the current lesson is preselected, which is why "OK at once" expects
        // scope 0.
        QVERIFY(find<ChoiceRow>(QStringLiteral("updateScopeCurrent"))->isChecked());
        chooseAndClose(std::move(pending), choose, close, scope);
    }

    void updateScopeWithoutChoicesIsTheSeries()
    {
        auto pending = SelectUpdateScopeDialog::show(window.get(), false);
        // find() would also return null if no sheet were open. The click on OK that follows needs
        // the sheet and so rules that out.
        QVERIFY(!find<QWidget>(QStringLiteral("updateScopeChoices")));
        click(QStringLiteral("updateScopeOk"));
        QCOMPARE(await(std::move(pending)), std::optional(Scope::series));
    }

    void deleteScope_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("scope");
        // Deleting one lesson is scope 3, whereas the update dialog's preselected choice is scope
        // 0. The numbers 1 and 2 mean the same in both dialogs.
        QTest::newRow("confirm at once") << QString() << QStringLiteral("deleteRecurrenceConfirm") << 3;
        QTest::newRow("whole series") << QStringLiteral("deleteRecurrenceAll") << QStringLiteral("deleteRecurrenceConfirm") << 2;
        QTest::newRow("this and following") << QStringLiteral("deleteRecurrenceAfter") << QStringLiteral("deleteRecurrenceConfirm") << 1;
        QTest::newRow("series then cancel") << QStringLiteral("deleteRecurrenceAll") << QStringLiteral("deleteRecurrenceCancel") << -1;
        QTest::newRow("beside") << QString() << QString() << -1;
    }
    void deleteScope()
    {
        QFETCH(QString, choose);
        QFETCH(QString, close);
        QFETCH(int, scope);
        // The message carries a stray tag on purpose: its escaped form is looked for in the label
        // below.
        const DeleteRecurrenceDialog::Texts texts{QStringLiteral("这是一节循环课程 <b>"),
                                                  QStringLiteral("仅删除 5月1日 这节课"),
                                                  QStringLiteral("删除 5月1日 及之后的课程")};
        auto pending = DeleteRecurrenceDialog::show(window.get(), texts);
        QVERIFY(find<ChoiceRow>(QStringLiteral("deleteRecurrenceSingle"))->isChecked());
        QCOMPARE(find<ChoiceRow>(QStringLiteral("deleteRecurrenceAfter"))->description(), texts.afterDescription);
        // The caller's message is shown as text, never as markup.
        QVERIFY(find<QLabel>(QStringLiteral("deleteRecurrenceMessage"))->text().contains(QStringLiteral("&lt;b&gt;")));
        chooseAndClose(std::move(pending), choose, close, scope);
    }

    // --- deleting a lesson ---

    void deleteSingle_data()
    {
        // The answer has three states: 1 for delete, 0 for cancel and -1 for a click beside, which
        // gives no value at all.
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("answer");
        QTest::newRow("delete") << QStringLiteral("deleteLessonConfirm") << 1;
        QTest::newRow("cancel") << QStringLiteral("deleteLessonCancel") << 0;
        QTest::newRow("beside") << QString() << -1;
    }
    void deleteSingle()
    {
        QFETCH(QString, close);
        QFETCH(int, answer);
        auto pending = showDeleteLessonDialog(window.get());
        QCOMPARE(find<QLabel>(QStringLiteral("deleteLessonTitle"))->text(), QStringLiteral("删除该课程?"));
        QCOMPARE(find<QPushButton>(QStringLiteral("deleteLessonConfirm"))->text(), QStringLiteral("删除"));
        if (close.isEmpty())
            clickBeside();
        else
            click(close);
        const std::optional<bool> result = await(std::move(pending));
        // Presence is compared first, so that cancel, a false value, isn't mistaken for the empty
        // answer of a click beside.
        QCOMPARE(result.has_value(), answer >= 0);
        if (result)
            QCOMPARE(*result, answer == 1);
        QVERIFY(!sheet());
    }

    void deleteFinishedShowsRefunds_data()
    {
        QTest::addColumn<QList<MemberRefund>>("refunds");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("confirm");
        QTest::newRow("nothing to refund") << QList<MemberRefund>() << QStringList() << QStringLiteral("确认删除");
        // The pieces are listed in the order they must appear. The angle brackets around 1.0 and
        // 1.5 require each number to stand alone between tags, and the name has to arrive escaped.
        // The second student has no name, so only the hours are looked for.
        QTest::newRow("two students in order")
            << QList<MemberRefund>{{QStringLiteral("小明<i>"), 1}, {QString(), 1.5}}
            << QStringList{QStringLiteral("小明&lt;i&gt;"), QStringLiteral(">1.0<"), QStringLiteral(">1.5<")}
            << QStringLiteral("删除并退课时");
    }
    void deleteFinishedShowsRefunds()
    {
        QFETCH(QList<MemberRefund>, refunds);
        QFETCH(QStringList, lines);
        QFETCH(QString, confirm);
        auto pending = showDeleteFinishedLessonDialog(window.get(), QString(), refunds);
        QTextDocument shown;
        // The label holds rich text. Passing it through a document leaves the words as the tutor
        // reads them, so tags within the sentence can't break the match.
        shown.setHtml(find<QLabel>(QStringLiteral("deleteFinishedMessage"))->text());
        const QString message = shown.toPlainText();
        // A lesson without a title still shows the quote marks.
        QVERIFY(message.contains(QStringLiteral("「」")));
        QVERIFY(message.contains(refunds.isEmpty() ? QStringLiteral("将从课表中移除")
                                                   : QStringLiteral("已完成签到")));
        // The refund box must be missing altogether, not just empty, when there is nothing to
        // refund.
        QCOMPARE(find<QWidget>(QStringLiteral("deleteFinishedRefunds")) != nullptr, !refunds.isEmpty());
        const auto rows = sheet()->findChildren<QLabel *>(QStringLiteral("deleteFinishedRefundLine"));
        QCOMPARE(rows.size(), refunds.size());
        QString all;
        for (const QLabel *row : rows)
            all += row->text();
        qsizetype at = 0;
        for (const QString &piece : lines) {
            // Each search starts where the last piece was found, so a piece that exists only
            // earlier in the text counts as missing. That is what checks the order of the
            // students.
            at = all.indexOf(piece, at);
            QVERIFY2(at >= 0, qPrintable(piece));
        }
        QCOMPARE(find<QPushButton>(QStringLiteral("deleteFinishedConfirm"))->text(), confirm);
        click(QStringLiteral("deleteFinishedConfirm"));
        QCOMPARE(await(std::move(pending)), std::optional(true));
    }

    // The refund lines' coloured runs follow the theme in force, dark included.
    void refundLinesTakeTheThemesColours_data()
    {
        addLightAndDarkRows();
    }
    void refundLinesTakeTheThemesColours()
    {
        QFETCH(bool, dark);
        // Held in a variable so that the chosen look stays in force while the dialog is built and
        // read.
        const auto look = lookForScope(dark);
        const AppThemeColors &c = dark ? AppThemeColors::dark() : AppThemeColors::light();
        auto pending = showDeleteFinishedLessonDialog(window.get(), QStringLiteral("钢琴"),
                                                      {{QStringLiteral("小明"), 2}});
        QTextDocument line;
        line.setHtml(find<QLabel>(QStringLiteral("deleteFinishedRefundLine"))->text());
        const auto colourOf = [&line](const QString &piece) {
            // After a find the cursor stands at the end of the match, and charFormat() describes
            // the character just before it, the last one of the piece. A piece that isn't found
            // gives an invalid colour, which matches no theme colour.
            QTextCursor at = line.find(piece);
            return at.isNull() ? QColor() : at.charFormat().foreground().color();
        };
        QCOMPARE(colourOf(QStringLiteral("2.0")), c.success);
        // The name mixes the two.
        const QColor name = colourOf(QStringLiteral("小明"));
        QVERIFY(name.isValid() && name != c.textPrimary && name != c.success);
        // Green stands in for the whole mix: it must lie between the greens of the two source
        // colours. With greens of 40 and 160, for example, 100 passes and 170 fails. qMin and qMax
        // are needed because which of the two is greater can differ between themes.
        QVERIFY(qMin(c.success.green(), c.textPrimary.green()) <= name.green()
                && name.green() <= qMax(c.success.green(), c.textPrimary.green()));
        clickBeside();
        QCOMPARE(await(std::move(pending)), std::nullopt);
    }

    void refundHoursHaveOneDecimal_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1.0 << QStringLiteral("1.0");
        // 0.25 is exact in binary and so a true tie: rounding to even would give 0.2.
        QTest::newRow("half up") << 0.25 << QStringLiteral("0.3");
        QTest::newRow("nearest") << 1.24 << QStringLiteral("1.2");
        // The double nearest to 0.35 lies slightly below it, so rounding its exact value would
        // give 0.3. The expected 0.4 follows the decimal number as written.
        QTest::newRow("half of odd") << 0.35 << QStringLiteral("0.4");
    }
    void refundHoursHaveOneDecimal()
    {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(DeleteLessonDialog::refundHours(hours), text);
    }

    void deleteRecurrenceLabelsNameTheDate()
    {
        // Sets "no answer" as the answer to give. This differs from setting nothing, which would
        // open the dialog.
        DeleteRecurrenceDialog::setNextAnswerForTesting(std::nullopt);
        QCOMPARE(await(showDeleteRecurrenceLessonDialogAt(window.get(), QDateTime(QDate(2024, 5, 1), QTime(9, 0)))),
                 std::optional<Scope>());
        // The labels are built from the lesson's start: month and day without leading zeros, and
        // neither year nor time.
        const DeleteRecurrenceDialog::Texts expected{QStringLiteral("这是重复课程，请选择删除范围"),
                                                     QStringLiteral("5月1日 这一节"),
                                                     QStringLiteral("5月1日 起全部")};
        QCOMPARE(DeleteRecurrenceDialog::shownForTesting(), QList<DeleteRecurrenceDialog::Texts>{expected});
        // The record outlives the test's window. An entry left behind would upset nextAnswerSeams,
        // which expects exactly one.
        DeleteRecurrenceDialog::resetForTesting();
    }

    void deleteLessonSeam()
    {
        // Answers queue up and are used in the order they were set: the first dialog gets true,
        // the second gets none. Both kinds of delete dialog draw on the same queue.
        DeleteLessonDialog::setNextAnswerForTesting(true);
        DeleteLessonDialog::setNextAnswerForTesting(std::nullopt);
        QCOMPARE(await(showDeleteLessonDialog(window.get())), std::optional(true));
        const QList<MemberRefund> refunds{{QStringLiteral("a"), 2}};
        QCOMPARE(await(showDeleteFinishedLessonDialog(window.get(), QStringLiteral("钢琴"), refunds)),
                 std::optional<bool>());
        QVERIFY(!sheet());
        // Both dialogs also share one record. A plain delete leaves an empty entry, a finished
        // lesson one with its title and refunds, so the list shows which dialog was asked for and
        // in what order.
        const QList<std::optional<DeleteLessonDialog::FinishedRequest>> shown{
            std::nullopt, DeleteLessonDialog::FinishedRequest{QStringLiteral("钢琴"), refunds}};
        QCOMPARE(DeleteLessonDialog::shownForTesting(), shown);
        DeleteLessonDialog::resetForTesting();
    }

    // The seams answer without opening anything and record what was asked.
    void nextAnswerSeams()
    {
        LessonConflictDialog::setNextAnswerForTesting(LessonConflictResult{true, true});
        const auto conflict = await(showLessonConflictDialog(window.get(), {lesson(1, QStringLiteral("a"))}, {}));
        QVERIFY(conflict && conflict->dontAskAgain);
        QCOMPARE(LessonConflictDialog::shownForTesting().size(), 1);

        CalendarColorPicker::setNextAnswerForTesting(std::optional<int>());
        QCOMPARE(await(showCalendarColorPicker(window.get(), Constants::colorNames(), 30)), std::optional<int>());
        // The position asked for was 30, beyond the 22 tiles, and is recorded as 21, the last
        // valid one.
        QCOMPARE(CalendarColorPicker::shownForTesting(), QList<int>{21});

        SelectUpdateScopeDialog::setNextAnswerForTesting(Scope::current_after);
        QCOMPARE(await(SelectUpdateScopeDialog::show(window.get(), true)), std::optional(Scope::current_after));
        QCOMPARE(SelectUpdateScopeDialog::shownForTesting(), QList<bool>{true});

        DeleteRecurrenceDialog::setNextAnswerForTesting(Scope::series);
        QCOMPARE(await(DeleteRecurrenceDialog::show(window.get(), {})), std::optional(Scope::series));
        QCOMPARE(DeleteRecurrenceDialog::shownForTesting().size(), 1);
        QVERIFY(!sheet());

        // Each dialog class keeps its own answers and record, so each has to be reset separately.
        LessonConflictDialog::resetForTesting();
        CalendarColorPicker::resetForTesting();
        SelectUpdateScopeDialog::resetForTesting();
        DeleteRecurrenceDialog::resetForTesting();
        QVERIFY(CalendarColorPicker::shownForTesting().isEmpty());
    }

private:
    // Owns the window the dialogs open on. It is set between init() and cleanup(), and sheet()
    // looks there for the open dialog.
    std::unique_ptr<QWidget> window;
};

KESTROVA_TEST_MAIN(TestLessonDialogs)
#include "tst_lesson_dialogs.moc"
