// The timetable's share page over the loopback service: the preview of the cached lessons,
// its marks, views and hidden titles, the draggable button, the poster and the workbooks.
#include "test_registry.h"
#include "test_env.h"
#include "lesson_table_page_fixture.h"
#include "recording_share_service.h"
#include "xlsx_reader.h"
#include "core/service/share_service.h"
#include "core/app/app_paths.h"
#include "core/app/file_revealer.h"
#include "core/util/schedule_excel_export.h"
#include "ui/calendar/calendar_pane.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/export/print_utils.h"
#include "ui/lesson_table/lesson_table_app_bar.h"
#include "ui/lesson_table/share_export_button.h"
#include "ui/lesson_table/share_lesson_table_page.h"
#include "ui/lesson_table/share_preview.h"
#include "ui/widgets/lesson_guide.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>

using TestEnv::await;

namespace {
// 13 May 2024 is a Monday, the first day of the week the tests expect to see. The fixture's
// `wednesday` lies in the same week: the outputs test adds four days to it and reads 5/19 in the
// workbook.
const QDate shareMonday(2024, 5, 13);

// Puts a recording share service, a print handler and a reveal handler in place of the real ones,
// so an output leaves a trace in `shares`, `printed` or `revealed` instead of reaching the
// desktop. A test must declare it before it opens the share page.
struct ShareFixture : PageFixture {
    std::shared_ptr<RecordingShareService> shares = std::make_shared<RecordingShareService>();
    QList<QByteArray> printed;
    QStringList revealed;

    // The tour's flag is stored as seen by default, so that the tour doesn't come up over a page
    // another test is clicking on. Only guideShowsOnce passes false.
    explicit ShareFixture(bool guideSeen = true)
    {
        ServiceLocator::instance().put<ShareService>(shares);
        PrintUtils::setPrintHandlerForTesting([this](const QByteArray &pdf) { printed << pdf; });
        FileRevealer::setHandlerForTesting([this](const QString &path) { revealed << path; });
        if (guideSeen)
            await(storage->setBool(ShareLessonTablePage::guideShownKey, true));
    }
    // The print and reveal handlers are process-wide and capture `this`, so they must be cleared
    // before the lists they append to are gone. The poster step and the dark look are reset here
    // too, not at the end of the tests that set them: a failed QVERIFY returns early, but this
    // still runs.
    ~ShareFixture()
    {
        ShareLessonTablePage::setPosterStepForTesting({});
        PrintUtils::setPrintHandlerForTesting({});
        FileRevealer::setHandlerForTesting({});
        ServiceLocator::instance().remove<ShareService>();
        AppTheme::apply(*qApp, false);
    }

    // The timetable's share button, then the page it pushed.
    ShareLessonTablePage *openShare()
    {
        auto *button = page->appBar()->findChild<QWidget *>(QStringLiteral("lessonTableShare"));
        if (!button)
            return nullptr;
        // The current route is read straight after the click, so the push has to happen while the
        // click is handled. If another kind of page is on top, the cast gives null and both waits
        // below are skipped.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        auto *share = qobject_cast<ShareLessonTablePage *>(routes->currentPage());
        // A window that is not exposed, or a calendar still loading after stateWaitMs, also ends
        // in null. Callers therefore need just one QVERIFY on the result before they read geometry
        // or click.
        if (share && !QTest::qWaitForWindowExposed(share->window()))
            return nullptr;
        if (share && !QTest::qWaitFor([share] { return !share->calendar()->isLoading(); }, TestEnv::stateWaitMs))
            return nullptr;
        return share;
    }
};

TimeSlotView *shareSlots(ShareLessonTablePage *share)
{
    // Null when the calendar holds no time slot view. The helpers and tests dereference the result
    // without a check, so call it only on a page returned by openShare() and in a view that has
    // time slots.
    return share->calendar()->findChild<TimeSlotView *>();
}

QPoint shareSlotPoint(ShareLessonTablePage *share, const QDate &date, int hour, int minute)
{
    // The date must be among the visible ones, since indexOf gives -1 otherwise and the point
    // lands outside the columns. In the week from 13 May, Friday 14:05 is column 4 and minute 14 *
    // 60 + 5 = 845, taken a quarter into the column and one pixel below that minute's line.
    const TimeSlotFrame frame = shareSlots(share)->frame();
    const int day = int(share->calendar()->visibleDates().indexOf(date));
    return QPointF(frame.dayLeft(day) + frame.dayWidth(day) / 4, frame.yForMinute(hour * 60 + minute) + 1).toPoint();
}

QList<QPair<QDateTime, QDateTime>> shareMarks(ShareLessonTablePage *share)
{
    // Reduces the regions to plain start and end pairs that QCOMPARE can check, in the page's own
    // order. The tests lean on that order: they expect a new mark to be the last one.
    QList<QPair<QDateTime, QDateTime>> marks;
    for (const TimeRegion &region : share->availableRegions())
        marks.append({region.start, region.end});
    return marks;
}

QPair<QDateTime, QDateTime> shareHour(const QDate &date, int hour, int minute = 0)
{
    // Marks last an hour whatever the slot length, so the end is always start + 3600 s:
    // shareHour(friday, 10, 30) runs from 10:30 to 11:30.
    const QDateTime start(date, QTime(hour, minute));
    return {start, start.addSecs(3600)};
}

// Clicks an output of the sheet the share button opens, then waits for it to end.
bool shareRunOutput(ShareLessonTablePage *share, const QString &output)
{
    // The spy is attached before the first click, so an output that ends early is still counted.
    QSignalSpy finished(share, &ShareLessonTablePage::outputFinished);
    ShareExportButton *button = share->shareButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ModalSheet *sheet = ModalSheet::current(share);
    if (!sheet)
        return false;
    auto *tile = sheet->findChild<QWidget *>(output);
    if (!tile)
        return false;
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    // wait() only notices a signal that arrives while it runs. If the output ended before that,
    // the wait times out after ten seconds and the count decides. True means the output ended, not
    // that it worked: failuresAreShown gets true for outputs that fail.
    return finished.wait(10000) || finished.size() == 1;
}

bool shareNear(QRgb pixel, QRgb wanted, int tolerance = 10)
{
    // Compares channel by channel and ignores alpha. The tolerance of 10 still tells the two mark
    // greens apart: 16A34A and 4ADE80 have reds of 22 and 74, a difference of 52.
    return qAbs(qRed(pixel) - qRed(wanted)) <= tolerance && qAbs(qGreen(pixel) - qGreen(wanted)) <= tolerance
        && qAbs(qBlue(pixel) - qBlue(wanted)) <= tolerance;
}

bool shareRowHas(const QImage &image, int y, int from, int to, QRgb wanted)
{
    // The range is half open and cut to the image's width, but `y` is not, so the caller must pass
    // a row inside the image. One matching pixel is enough, which lets grid lines or text cross
    // the row.
    for (int x = qMax(0, from); x < qMin(image.width(), to); ++x)
        if (shareNear(image.pixel(x, y), wanted))
            return true;
    return false;
}
} // namespace

// Tests of the page build their own ShareFixture on the stack, so storage, recorded calls and
// pages don't carry over from one data row to the next. The time slot settings and the button
// geometry are tested through static functions and need no page.
class TestShareLessonTablePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test's workbooks keep their first names: an earlier one is never replaced.
    void init() { QDir(AppPaths::exportDir()).removeRecursively(); }

    // The stored timetable hours, interval and days off; the labels are always 24-hour.
    void timeSlotsComeFromTheTimetableSettings_data()
    {
        // The optional keeps a key that was never written apart from one stored as empty text,
        // because the two must give different days off. Days count from Monday as 1, so 6 and 7
        // are the weekend.
        QTest::addColumn<std::optional<QString>>("daysOff");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("never stored: the weekend") << std::optional<QString>() << QList<int>{6, 7};
        QTest::newRow("stored empty: no day off") << std::optional<QString>(QString()) << QList<int>{};
        QTest::newRow("Sunday only") << std::optional<QString>(QStringLiteral("7")) << QList<int>{7};
        QTest::newRow("unreadable: the weekend") << std::optional<QString>(QStringLiteral("x")) << QList<int>{6, 7};
    }
    void timeSlotsComeFromTheTimetableSettings()
    {
        QFETCH(std::optional<QString>, daysOff);
        QFETCH(QList<int>, expected);
        // Each row gets new storage; otherwise the days off written by an earlier row would still
        // be there for the row that stores none.
        const std::shared_ptr<StorageService> storage = TestEnv::putFreshStorage();
        if (daysOff)
            await(storage->setString(TimetablePrefs::noWorkingDays, *daysOff));
        await(storage->setInt(TimetablePrefs::startHour, 8));
        await(storage->setInt(TimetablePrefs::endHour, 24));
        await(storage->setInt(TimetablePrefs::timeInterval, 30));
        await(storage->setInt(TimetablePrefs::hourStyle, 0));
        const TimeSlotViewSettings slots = ShareLessonTablePage::readTimeSlots(storage.get());
        QCOMPARE(slots.nonWorkingDays, expected);
        QCOMPARE(slots.startHour, 8.0);
        QCOMPARE(slots.endHour, 24.0);
        QCOMPARE(slots.timeIntervalMinutes, 30);
        // A negative value cannot be a pixel height. The hours are fitted to the view instead,
        // which opensOnTheCachedWeekAndLoadsNothing checks on the real page.
        QCOMPARE(slots.timeIntervalHeight, -1.0);
        QCOMPARE(slots.timeFormat, QStringLiteral("HH:mm"));
        QCOMPARE(slots.dateFormat, QStringLiteral("d"));
        QCOMPARE(slots.dayFormat, QStringLiteral("EEE"));
        ServiceLocator::instance().remove<StorageService>();
    }

    // The timetable's share action shows the cached week and asks the service for nothing,
    // whatever the view or the week shown.
    void opensOnTheCachedWeekAndLoadsNothing()
    {
        ShareFixture f;
        const Timetable table(f);
        f.show();
        // The timetable page makes requests of its own when shown, so the counts are taken after
        // show() and the share page must leave them as they are. Comparing with zero would blame
        // it for the other page's loads.
        const int firstLoads = f.service->countOf(NewLessonDateSource::firstLoadPath);
        const int rangeLoads = f.service->countOf(NewLessonDateSource::rangeLoadPath);
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        QCOMPARE(share->objectName(), QStringLiteral("shareLessonTablePage"));
        QCOMPARE(share->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("分享课表"));
        QCOMPARE(share->currentView(), CalendarViewType::Week);
        QCOMPARE(share->calendar()->visibleDates().first(), shareMonday);
        QStringList lessons;
        for (const CalendarPane::AccessibleItem &item : shareSlots(share)->accessibleItems())
            lessons << item.name;
        QVERIFY2(lessons.join(u'|').contains(QStringLiteral("钢琴")), qPrintable(lessons.join(u'|')));
        QVERIFY(lessons.join(u'|').contains(QStringLiteral("数学")));
        // Every hour from 6 to 22 in sight, nothing to scroll.
        const TimeSlotFrame frame = shareSlots(share)->frame();
        QCOMPARE(frame.scrollY, 0.0);
        QVERIFY(frame.yForMinute(22 * 60) <= shareSlots(share)->height() + 0.5);
        // Together with the line above this pins 22:00, minute 1320, to the bottom edge: not more
        // than half a pixel below it, so nothing is cut off, and not more than two above it, so no
        // gap is left. The slack allows for rounding.
        QVERIFY(frame.yForMinute(22 * 60) >= shareSlots(share)->height() - 2);

        // Three moves that could each call for new lessons: another view, a step forward, and a
        // jump 60 days past `wednesday`.
        share->setCurrentView(CalendarViewType::Day);
        share->calendarController()->forward();
        share->calendarController()->setDisplayDate(at(wednesday.addDays(60), 9));
        // No signal announces a request that is not made, so the event loop gets a moment in which
        // a queued one could reach the service before the counts are compared.
        QTest::qWait(50);
        QCOMPARE(f.service->countOf(NewLessonDateSource::firstLoadPath), firstLoads);
        QCOMPARE(f.service->countOf(NewLessonDateSource::rangeLoadPath), rangeLoads);
        QVERIFY(!share->calendar()->isLoading());
    }

    // A tap toggles an hour from the tapped slot: cells, lessons and day headers alike; the
    // calendar's own header is ignored; marks outlive a change of view.
    void tapsToggleOneHourMarks()
    {
        ShareFixture f;
        const Timetable table(f);
        // Stored before the pages are opened, so that the share page finds it when it reads its
        // settings. With hour-long slots the 10:35 tap below would fall into the 10:00 slot and
        // remove the first mark instead of adding a second.
        await(f.storage->setInt(TimetablePrefs::timeInterval, 30));
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        TimeSlotView *slots = shareSlots(share);
        const QDate friday = shareMonday.addDays(4);

        // 14:05 lies in the 14:00 to 14:30 slot, so the mark starts at 14:00, not at the tapped
        // minute, and still lasts the full hour to 15:00.
        QTest::mouseClick(slots, Qt::LeftButton, {}, shareSlotPoint(share, friday, 14, 5));
        QCOMPARE(shareMarks(share), (QList<QPair<QDateTime, QDateTime>>{shareHour(friday, 14)}));
        // No selected cell over the mark.
        QVERIFY(!share->calendarController()->selectedDate().isValid());
        QTest::mouseClick(slots, Qt::LeftButton, {}, shareSlotPoint(share, friday, 14, 5));
        QVERIFY(share->availableRegions().isEmpty());

        // Half-hour slots: two overlapping marks; the first tapped again leaves the second.
        QTest::mouseClick(slots, Qt::LeftButton, {}, shareSlotPoint(share, friday, 10, 5));
        // 10:35 is inside the first mark, 10:00 to 11:00, yet it adds a mark of its own from
        // 10:30. A tap is matched with a mark by the start of its slot, not by the time the mark
        // covers.
        QTest::mouseClick(slots, Qt::LeftButton, {}, shareSlotPoint(share, friday, 10, 35));
        QCOMPARE(shareMarks(share), (QList<QPair<QDateTime, QDateTime>>{shareHour(friday, 10), shareHour(friday, 10, 30)}));
        QTest::mouseClick(slots, Qt::LeftButton, {}, shareSlotPoint(share, friday, 10, 5));
        QCOMPARE(shareMarks(share), (QList<QPair<QDateTime, QDateTime>>{shareHour(friday, 10, 30)}));

        // On a lesson: from the tapped slot. On a day's header: from its midnight.
        QTest::mouseClick(slots, Qt::LeftButton, {}, shareSlotPoint(share, wednesday, 10, 5));
        // Friday's 10:30 mark is still in the list, so only the last entry is compared here and in
        // the next checks.
        QCOMPARE(shareMarks(share).last(), shareHour(wednesday, 10));
        const TimeSlotFrame frame = slots->frame();
        const int tuesday = 1;
        // Half the header's height is inside the band of day names, above the hour grid, and
        // column 1 is Tuesday in a week that starts on Monday.
        QTest::mouseClick(slots, Qt::LeftButton, {},
                          QPointF(frame.dayLeft(tuesday) + frame.dayWidth(tuesday) / 2, frame.headerHeight / 2).toPoint());
        // Midnight is outside the hours on show, so this mark can be found in the list but not
        // seen in the grid.
        QCOMPARE(shareMarks(share).last(), shareHour(shareMonday.addDays(1), 0));
        // Friday 10:30, Wednesday 10:00 and Tuesday 0:00.
        QCOMPARE(share->availableRegions().size(), 3);

        // Emitted by hand, so the page's handler runs without the test having to know where the
        // calendar draws its own header.
        Q_EMIT share->calendar()->tapped({CalendarTapDetails::Target::Header, at(friday, 8), {}});
        QCOMPARE(share->availableRegions().size(), 3);
        // A tap without a time marks the hour from now.
        Q_EMIT share->calendar()->tapped({CalendarTapDetails::Target::CalendarCell, QDateTime(), {}});
        // Equality needs the fixture's clock to stand still between the page's reading and the two
        // made here.
        QCOMPARE(shareMarks(share).last(), qMakePair(f.clock.now(), f.clock.now().addSecs(3600)));

        share->setCurrentView(CalendarViewType::WorkWeek);
        share->setCurrentView(CalendarViewType::Day);
        // The three marks from before plus the one from the clock; neither view change may drop or
        // double any.
        QCOMPARE(share->availableRegions().size(), 4);
        share->close();
        share = f.openShare();
        // Marks belong to the page object: they survive a change of view but not closing the page,
        // so a new share page starts empty.
        QVERIFY(share && share->availableRegions().isEmpty());
    }

    // The bar's menu offers day, week and work week; a choice keeps the displayed date.
    void viewMenuSwitchesTheViewKeepingTheDate()
    {
        ShareFixture f;
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        const QDateTime shown = share->calendarController()->displayDate();
        auto *button = share->findChild<QWidget *>(QStringLiteral("shareLessonTableViewMenu"));
        QCOMPARE(button->toolTip(), QStringLiteral("切换"));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QMenu *menu = share->viewMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList labels;
        // The star stands for the check mark, which lets one comparison cover the order, the texts
        // and which view is ticked.
        for (QAction *action : menu->actions())
            labels << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
        QCOMPARE(labels, (QStringList{QStringLiteral("日"), QStringLiteral("周*"), QStringLiteral("工作日")}));
        menu->actions().at(2)->trigger();
        QCOMPARE(share->currentView(), CalendarViewType::WorkWeek);
        // The page and the calendar's controller each report a view, and the two must agree after
        // a switch.
        QCOMPARE(share->calendarController()->view(), CalendarViewType::WorkWeek);
        QCOMPARE(share->calendarController()->displayDate(), shown);
        QCOMPARE(share->calendar()->visibleDates().size(), 5);
        // Triggering an action from code doesn't close its menu, so the popup has to be closed
        // before the fixture goes.
        menu->close();
    }

    // Hidden titles blur each tile inside its own bounds; the preview around them is unchanged.
    void hiddenTitlesBlurInsideTheTile()
    {
        ShareFixture f;
        const Timetable table(f);
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        TimeSlotView *slots = shareSlots(share);
        auto *toggle = share->findChild<QWidget *>(QStringLiteral("shareLessonTableTitleToggle"));
        QCOMPARE(toggle->toolTip(), QStringLiteral("隐藏课名"));
        QRect tile;
        for (const CalendarPane::AccessibleItem &item : slots->accessibleItems())
            if (item.name.contains(QStringLiteral("钢琴")))
                tile = item.rect;
        // If no lesson had the title, `tile` would stay empty and the pixel checks below would
        // compare nothing.
        QVERIFY(!tile.isEmpty());
        const QImage before = slots->grab().toImage();
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        QVERIFY(share->hidesTitles());
        QCOMPARE(toggle->toolTip(), QStringLiteral("显示课名"));
        const QImage after = slots->grab().toImage();
        QVERIFY(before.copy(tile) != after.copy(tile));
        // Around the tile, a band as wide as the blur's reach stays as it was.
        const QRect around = tile.adjusted(-20, -20, 20, 20);
        // Samples every second pixel of a frame 20 px wide around the tile. The tile grown by one
        // pixel is left out, as its edge may be drawn across the boundary, and so are points
        // outside the picture.
        for (int y = around.top(); y <= around.bottom(); y += 2)
            for (int x = around.left(); x <= around.right(); x += 2)
                if (!tile.adjusted(-1, -1, 1, 1).contains(x, y) && before.rect().contains(x, y))
                    QVERIFY2(before.pixel(x, y) == after.pixel(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void buttonGeometry_data()
    {
        QTest::addColumn<QPoint>("asked");
        QTest::addColumn<QPoint>("clamped");
        QTest::addColumn<QPoint>("snapped");
        // With a button of 108 x 52, the largest x is 800 - 108 - 16 = 676 and the largest y is
        // 600 - 52 - 16 = 532; the smallest are 16 and 12. Snapping compares the button's centre
        // with the middle of the body: asked for x 200, the centre is 254, left of 400, so x
        // becomes 16 and y stays.
        const QSize body(800, 600);
        QTest::newRow("inside, left half") << QPoint(200, 300) << QPoint(200, 300) << QPoint(16, 300);
        QTest::newRow("past the top left") << QPoint(-50, -50) << QPoint(16, 12) << QPoint(16, 12);
        QTest::newRow("past the bottom right") << QPoint(900, 900) << QPoint(676, 532) << QPoint(676, 532);
        // Centre at 346 + 54 = 400, the middle: the right side.
        QTest::newRow("centre on the middle") << QPoint(346, 100) << QPoint(346, 100) << QPoint(676, 100);
        QTest::newRow("just left of it") << QPoint(345, 100) << QPoint(345, 100) << QPoint(16, 100);
    }
    void buttonGeometry()
    {
        QFETCH(QPoint, asked);
        QFETCH(QPoint, clamped);
        QFETCH(QPoint, snapped);
        const QSize body(800, 600);
        QCOMPARE(SharePreview::clampButton(asked, body), clamped);
        // Snapping is given a position that was clamped first, the same order as in a drag: the
        // edges limit the move, then letting go picks the side.
        QCOMPARE(SharePreview::snapButton(SharePreview::clampButton(asked, body), body), snapped);
        QCOMPARE(SharePreview::defaultButton(body), QPoint(676, 532));
    }

    // The button starts at the bottom right, stops at the edges while dragged, snaps to the
    // nearer side when let go, and stays inside when the window shrinks.
    void shareButtonDragsWithinBoundsAndSnaps()
    {
        ShareFixture f;
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        ShareExportButton *button = share->shareButton();
        const QSize body = share->body()->size();
        QCOMPARE(button->pos(), QPoint(body.width() - 124, body.height() - 68));
        QCOMPARE(button->size(), QSize(108, 52));

        const QPoint grab = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, {}, grab);
        // A short move comes before the far one, so the drag is under way when the pointer jumps
        // well past the top left corner.
        QTest::mouseMove(button, grab + QPoint(-20, -20));
        QTest::mouseMove(button, grab + QPoint(-3000, -3000));
        QCOMPARE(button->pos(), QPoint(16, 12));
        // The button has moved since the press, so `grab` no longer describes where the pointer
        // is. The cursor's own position is mapped into the button instead.
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFromGlobal(QCursor::pos()));
        QTRY_COMPARE(button->pos(), QPoint(16, 12));
        // Press and release on the same button would otherwise be a click; after a drag they must
        // not open the sheet.
        QVERIFY(!ModalSheet::current(share));

        // Let go right of the middle: to the right side, the height kept.
        QTest::mousePress(button, Qt::LeftButton, {}, grab);
        QTest::mouseMove(button, grab + QPoint(20, 20));
        QTest::mouseMove(button, grab + QPoint(body.width() / 2, 200));
        // Read before the release, because the snap may change x only and this is what the height
        // is compared with afterwards.
        const int top = button->y();
        QTest::mouseRelease(button, Qt::LeftButton, {}, grab + QPoint(body.width() / 2, 200));
        QTRY_COMPARE(button->pos(), QPoint(body.width() - 124, top));

        f.window.resize(960, 640);
        QTRY_VERIFY(share->body()->height() < body.height());
        const QSize smaller = share->body()->size();
        // The button keeps to the right side, and its height changes only if it no longer fits. In
        // a body 560 high the limit is 560 - 68 = 492: a top of 232 stays, one of 520 becomes 492.
        QCOMPARE(button->pos(), QPoint(smaller.width() - 124, qMin(top, smaller.height() - 68)));
    }

    // The export button floats over the preview, yet its sheet's dimmed ground dims it too, in
    // either look.
    void theExportButtonDimsUnderItsSheet_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theExportButtonDimsUnderItsSheet()
    {
        QFETCH(bool, dark);
        ShareFixture f;
        const Timetable table(f);
        AppTheme::apply(*qApp, dark);
        f.window.resize(960, 640);
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        ShareExportButton *button = share->shareButton();
        QWidget *window = button->window();
        // Taken in window coordinates before the sheet opens, so both measurements read the same
        // patch even when something lies over the button.
        const QRect area(button->mapTo(window, QPoint(0, 0)), button->size());
        // Mean lightness, 0 to 255, of every second pixel, leaving out a 4 px rim. The grab is in
        // device pixels, so each point is multiplied by the ratio: at ratio 2, (100, 50) is read
        // at (200, 100).
        const auto lightness = [&] {
            const QImage shot = window->grab().toImage();
            const double ratio = window->devicePixelRatioF();
            qint64 sum = 0;
            int count = 0;
            for (int y = area.top() + 4; y < area.bottom() - 4; y += 2)
                for (int x = area.left() + 4; x < area.right() - 4; x += 2, ++count)
                    sum += shot.pixelColor(QPointF(QPointF(x, y) * ratio).toPoint()).lightness();
            return count ? sum / count : 0;
        };
        const qint64 bright = lightness();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTRY_VERIFY(ModalSheet::current(share));
        const qint64 dimmed = lightness();
        // The patch must lose more than 30 percent of its lightness: from 200 it has to fall below
        // 140. A button left above the dimmed ground would keep its value.
        QVERIFY2(dimmed < bright * 7 / 10, qPrintable(QStringLiteral("%1 -> %2").arg(bright).arg(dimmed)));
        ModalSheet::current(share)->dismiss();
    }

    // The poster: the preview as captured in the light look, as wide as the window, over the
    // blue footer; the preview itself stays dark.
    void posterHasTheLightLookAndTheWindowsWidth()
    {
        ShareFixture f;
        const Timetable table(f);
        AppTheme::apply(*qApp, true);
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        const QDate friday = shareMonday.addDays(4);
        TimeSlotView *slots = shareSlots(share);
        QTest::mouseClick(slots, Qt::LeftButton, {}, shareSlotPoint(share, friday, 14, 5));
        const TimeSlotFrame frame = slots->frame();
        // 14:30 is the middle of the 14:00 to 15:00 mark, well away from its edges.
        const int markY = int(frame.yForMinute(14 * 60 + 30));
        const int fridayLeft = int(frame.dayLeft(4));
        const int fridayRight = int(frame.dayLeft(5));
        const QImage preview = slots->grab().toImage();
        QVERIFY(shareRowHas(preview, markY, fridayLeft, fridayRight, 0xFF4ADE80));

        const std::optional<QByteArray> bytes = await(share->composePoster());
        QVERIFY(bytes);
        const QImage poster = QImage::fromData(*bytes, "PNG");
        // The poster is measured in device pixels, hence the ratio: a window 1200 wide at ratio 2
        // gives 2400.
        QCOMPARE(poster.width(), qRound(f.window.width() * f.window.devicePixelRatioF()));
        QVERIFY(poster.height() > share->calendar()->height());
        QCOMPARE(poster.pixel(4, poster.height() - 1), 0xFF2563EB);
        // Turns preview coordinates into poster coordinates. One factor with no offset is enough
        // because the timetable starts at the poster's top left corner and the footer lies beneath
        // it.
        const double scale = double(poster.width()) / share->calendar()->width();
        // An empty cell is white, the mark light green.
        const QPoint empty = QPointF(QPointF(frame.dayLeft(4) + frame.dayWidth(4) / 2, frame.yForMinute(20 * 60 + 30)) * scale).toPoint();
        QCOMPARE(poster.pixel(empty), 0xFFFFFFFF);
        QVERIFY(shareRowHas(poster, int(markY * scale), int(fridayLeft * scale), int(fridayRight * scale), 0xFF16A34A));
        QVERIFY(!shareRowHas(poster, int(markY * scale), int(fridayLeft * scale), int(fridayRight * scale), 0xFF4ADE80));
        QVERIFY(!share->isCapturing());
        // Pixel for pixel the picture taken before composing, so the light look used for the
        // capture must be undone by the time the task ends.
        QCOMPARE(slots->grab().toImage(), preview);

        // One poster at a time: asked for while one is being made, nothing.
        QCoro::Task<std::optional<QByteArray>> first = share->composePoster();
        // A QCoro task starts running when it is called, up to its first suspension, so the poster
        // is already in the making before anything is awaited. That makes the next call the second
        // one.
        QVERIFY(share->isComposing());
        QVERIFY(!await(share->composePoster()));
        // The refused request must not disturb the first, which still yields its picture. Tasks
        // can only be moved, not copied.
        QVERIFY(await(std::move(first)));
        QVERIFY(f.overlay->errors().isEmpty());
    }

    // The four outputs: the poster shared as a picture with its text, saved, printed; the
    // week's workbook with every title even while they are hidden.
    void outputsShareSavePrintAndExport()
    {
        ShareFixture f;
        const Timetable table(f);
        // The week's last day belongs to it.
        f.lessons->addLesson(f.lessons->defaultScheduleId(),
                             FakeLessonApi::single(at(wednesday.addDays(4), 16), 60, QStringLiteral("周日课")));
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        share->setHideTitles(true);

        QVERIFY(shareRunOutput(share, QStringLiteral("shareOutput_share")));
        QCOMPARE(f.shares->calls.size(), 1);
        const RecordingShareService::Call shared = f.shares->calls.first();
        QCOMPARE(shared.files.size(), 1);
        // Under the week's name where pictures are saved, never in a hidden folder.
        QCOMPARE(QFileInfo(shared.files.first()).completeBaseName(),
                 ScheduleExcelExport::weekName(SharePreview::weekStart(f.clock.now()).date()));
        QCOMPARE(QFileInfo(shared.files.first()).absolutePath(), QDir(AppPaths::pictureSaveDir()).absolutePath());
        QVERIFY(!QImage(shared.files.first()).isNull());
        QCOMPARE(shared.text, QStringLiteral("我的课程表"));
        QCOMPARE(shared.anchor.size(), QSizeF(2, 2));

        QVERIFY(shareRunOutput(share, QStringLiteral("shareOutput_save")));
        // Saved and offered; the folder opens only from the toast's 打开文件夹.
        QVERIFY(f.revealed.isEmpty());
        // Still the one call from the share before: saving hands nothing to the share service.
        QCOMPARE(f.shares->calls.size(), 1);
        QTRY_VERIFY(f.overlay->events.last().endsWith(QStringLiteral("|打开文件夹")));
        f.overlay->lastAction();
        QCOMPARE(f.revealed.size(), 1);
        // Named after the week it shows, beside the one the share saved.
        QVERIFY2(QRegularExpression(QStringLiteral("/课程表_\\d{8}-\\d{8} \\(2\\)\\.png$")).match(f.revealed.first()).hasMatch(),
                 qPrintable(f.revealed.first()));
        QVERIFY(!QImage(f.revealed.first()).isNull());

        QVERIFY(shareRunOutput(share, QStringLiteral("shareOutput_print")));
        QCOMPARE(f.printed.size(), 1);
        QVERIFY(f.printed.first().startsWith("%PDF"));

        // The workbook is clicked through by hand, because its tile opens a second sheet that asks
        // for the range, and shareRunOutput handles only one sheet.
        QSignalSpy finished(share, &ShareLessonTablePage::outputFinished);
        ShareExportButton *button = share->shareButton();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QWidget *excel = ModalSheet::current(share)->findChild<QWidget *>(QStringLiteral("shareOutput_excel"));
        QTest::mouseClick(excel, Qt::LeftButton, {}, excel->rect().center());
        ModalSheet *range = nullptr;
        // The outputs sheet may still be the current one for a moment, so the condition also looks
        // for the week's tile and assigns `range` anew on each try.
        QTRY_VERIFY((range = ModalSheet::current(share)) && range->findChild<QWidget *>(QStringLiteral("shareRange_week")));
        QCOMPARE(range->findChild<QLabel *>(QStringLiteral("shareRangeTitle"))->text(), QStringLiteral("导出范围"));
        auto *week = range->findChild<QWidget *>(QStringLiteral("shareRange_week"));
        QTest::mouseClick(week, Qt::LeftButton, {}, week->rect().center());
        QVERIFY(finished.wait(10000));
        // The poster and the workbook; saving and printing added none.
        QCOMPARE(f.shares->calls.size(), 2);
        const QString workbook = f.shares->calls.last().files.value(0);
        QCOMPARE(QFileInfo(workbook).fileName(), QStringLiteral("课程表_20240513-20240519.xlsx"));
        const XlsxReader book(workbook);
        // Column B is Monday, so D is Wednesday and H is Sunday, with the day headings in row 3.
        // The titles must be here although the page is hiding them.
        QCOMPARE(book.text(QStringLiteral("D4")), QStringLiteral("钢琴\n10:00-11:00"));
        QCOMPARE(book.text(QStringLiteral("D5")), QStringLiteral("数学\n16:00-17:00"));
        QCOMPARE(book.text(QStringLiteral("H3")), QStringLiteral("周日\n5/19"));
        // Sunday's only lesson is in row 5, not row 4: rows follow the starting time, so it lines
        // up with Wednesday's lesson at 16:00.
        QCOMPARE(book.text(QStringLiteral("H5")), QStringLiteral("周日课\n16:00-17:00"));
        QVERIFY(f.overlay->errors().isEmpty());
    }

    // The workbook's range follows the displayed date: a Sunday's week starts the Monday six
    // days before; the month is the displayed date's even when the week crosses into the next.
    void workbookRangeFollowsTheDisplayedDate_data()
    {
        QTest::addColumn<QDate>("displayed");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("file");
        QTest::newRow("a Sunday's week") << QDate(2024, 5, 19) << QStringLiteral("shareRange_week")
                                         << QStringLiteral("课程表_20240513-20240519.xlsx");
        QTest::newRow("a Monday's week") << QDate(2024, 5, 20) << QStringLiteral("shareRange_week")
                                         << QStringLiteral("课程表_20240520-20240526.xlsx");
        // 31 May 2024 is a Friday whose week runs to 2 June, so a month taken from the week's end
        // would give 202406.
        QTest::newRow("the month of the last day") << QDate(2024, 5, 31) << QStringLiteral("shareRange_month")
                                                   << QStringLiteral("课程表_202405.xlsx");
    }
    void workbookRangeFollowsTheDisplayedDate()
    {
        QFETCH(QDate, displayed);
        QFETCH(QString, range);
        QFETCH(QString, file);
        ShareFixture f;
        const Timetable table(f);
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        // Moves the calendar away from the date it opened on, so the file name can only match if
        // the range comes from the displayed date.
        share->calendarController()->setDisplayDate(QDateTime(displayed, QTime(9, 0)));
        QSignalSpy finished(share, &ShareLessonTablePage::outputFinished);
        ShareExportButton *button = share->shareButton();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QWidget *excel = ModalSheet::current(share)->findChild<QWidget *>(QStringLiteral("shareOutput_excel"));
        QTest::mouseClick(excel, Qt::LeftButton, {}, excel->rect().center());
        QWidget *choice = nullptr;
        QTRY_VERIFY(ModalSheet::current(share) && (choice = ModalSheet::current(share)->findChild<QWidget *>(range)));
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->rect().center());
        QVERIFY(finished.wait(10000));
        QCOMPARE(f.shares->calls.size(), 1);
        QCOMPARE(QFileInfo(f.shares->calls.first().files.value(0)).fileName(), file);
        if (range == QLatin1String("shareRange_month")) {
            // Both May lessons of the cached weeks are in; none of June.
            const XlsxReader book(f.shares->calls.first().files.value(0));
            QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("我的课程表 (2024年5月)"));
        }
    }

    // A poster that cannot be made, or a share that fails, says so and hands nothing on.
    void failuresAreShown()
    {
        ShareFixture f;
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        // The hook throws while the poster is being made, and its message must turn up in the
        // error shown to the user.
        ShareLessonTablePage::setPosterStepForTesting([] { throw std::runtime_error("no memory"); });
        QVERIFY(shareRunOutput(share, QStringLiteral("shareOutput_share")));
        QVERIFY(shareRunOutput(share, QStringLiteral("shareOutput_print")));
        QVERIFY(f.shares->calls.isEmpty());
        QVERIFY(f.printed.isEmpty());
        QCOMPARE(f.overlay->errors(), (QStringList{QStringLiteral("生成图片失败: no memory"),
                                                   QStringLiteral("生成图片失败: no memory")}));
        // The flag has to be released when making a poster throws; left set, it would refuse every
        // later poster on this page.
        QVERIFY(!share->isComposing());

        // With the hook cleared the poster is made again, so the next failure comes from the share
        // service alone.
        ShareLessonTablePage::setPosterStepForTesting({});
        f.shares->failure = QStringLiteral("no target");
        QVERIFY(shareRunOutput(share, QStringLiteral("shareOutput_share")));
        // The texts are compared exactly, colon included: full-width here, half-width with a space
        // in the poster's message.
        QCOMPARE(f.overlay->errors().last(), QStringLiteral("分享失败：no target"));
    }

    // Closed during the pause after the sheet: the output does not run.
    void closingDuringThePauseRunsNothing()
    {
        ShareFixture f;
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        ShareExportButton *button = share->shareButton();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QWidget *tile = ModalSheet::current(share)->findChild<QWidget *>(QStringLiteral("shareOutput_share"));
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        // Closed right after the tile is clicked, while the pause before the output is still
        // running. `share` is not used again after this.
        share->close();
        // Waits 200 ms past the pause, so an output that was merely late would have shown up in
        // the calls.
        QTest::qWait(ShareLessonTablePage::actionPauseMs + 200);
        QVERIFY(f.shares->calls.isEmpty());
    }

    // The tour shows once, its flag written before it shows; leaving at once keeps it.
    void guideShowsOnce()
    {
        ShareFixture f(false);
        f.show();
        ShareLessonTablePage *share = f.openShare();
        QVERIFY(share);
        share->close();
        QTest::qWait(ShareLessonTablePage::guideDelayMs + 150);
        // Leaving before the delay is over must not use up the tour: with the flag unset, the next
        // opening still shows it.
        QVERIFY(!f.storage->getBool(ShareLessonTablePage::guideShownKey));
        QVERIFY(!f.window.findChild<LessonGuide *>());

        share = f.openShare();
        QVERIFY(share);
        LessonGuide *guide = nullptr;
        QTRY_VERIFY((guide = f.window.findChild<LessonGuide *>()));
        QVERIFY(f.storage->getBool(ShareLessonTablePage::guideShownKey));
        QCOMPARE(guide->stepTitle(), QStringLiteral("标记方便约课的时间"));
        QCOMPARE(guide->stepText(), QStringLiteral("点击课表空白处即可添加标记，再次点击可以取消。"));
        QTest::keyClick(guide, Qt::Key_Escape);
        QTRY_VERIFY(!f.window.findChild<LessonGuide *>());
        share->close();

        share = f.openShare();
        QVERIFY(share);
        // The wait has to outlast the delay, otherwise the tour's absence would prove nothing.
        QTest::qWait(ShareLessonTablePage::guideDelayMs + 150);
        QVERIFY(!f.window.findChild<LessonGuide *>());
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in this .cpp file; without
// it the class's meta-object code would be missing when linking.
KESTROVA_TEST_MAIN(TestShareLessonTablePage)
#include "tst_share_lesson_table_page.moc"
