/*
 * Checks the day, week and month views from outside: taps, keys and source changes go in; tap
 * details, loaded ranges, painted blocks and pixels come out. The fake source answers a load at
 * once unless answerAtOnce is off, and then the test answers itself through notify. Tests that
 * edit the records after showing the view call notify or handleLoadMore to bring the edit in. Many
 * install a painter that logs its calls, which tells a real repaint from a copy of the kept
 * picture. Painting and sliding go on in the event loop, so tests let it run before reading
 * results.
 */
#include "test_registry.h"
#include "calendar_fixture.h"

#include "ui/calendar/calendar_view.h"
#include "ui/calendar/default_calendar_painters.h"
#include "ui/calendar/month_view.h"
#include "ui/calendar/time_slot_view.h"
#include "ui/theme/app_theme.h"

#include "core/util/worker_thread.h"

#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>
#include <algorithm>

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace CalendarViewTests {
using namespace CalendarFixture;

// kDay is Wednesday 15 May 2024, so its week runs from Monday the 13th to Sunday the 19th and kDay
// sits in column 2. The dates, columns and month ranges expected below all follow from that.
class TestCalendarView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first column is the number of a CalendarViewType: 0 is the day, 1 the week, 2 the work
    // week. The rows take in both corners of the week: the axis starts at 06:00, and its last
    // half-hour slot starts at 21:30.
    void tapOnASlotGivesItsStart_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("week, Wednesday 14:30") << 1 << kDay << 14 << 30;
        QTest::newRow("week, Monday first slot") << 1 << QDate(2024, 5, 13) << 6 << 0;
        QTest::newRow("week, Sunday last slot") << 1 << QDate(2024, 5, 19) << 21 << 30;
        QTest::newRow("day, 09:00") << 0 << kDay << 9 << 0;
        QTest::newRow("work week, Friday 18:30") << 2 << QDate(2024, 5, 17) << 18 << 30;
    }

    void tapOnASlotGivesItsStart()
    {
        QFETCH(int, view);
        QFETCH(QDate, date);
        QFETCH(int, hour);
        QFETCH(int, minute);
        Fixture f{CalendarViewType(view)};
        QVERIFY(f.show());
        const CalendarTapDetails details = f.tap(f.slots(), f.slotPoint(date, hour, minute));
        QCOMPARE(details.target, CalendarTapDetails::Target::CalendarCell);
        QCOMPARE(details.date, at(date, hour, minute));
        QVERIFY(details.appointments.isEmpty());
        // A tap on a cell also selects it, time included. A tap on the header, tested next, must
        // leave the selection unset.
        QCOMPARE(f.controller.selectedDate(), at(date, hour, minute));
    }

    void tapOnTheViewHeaderGivesTheDayAtMidnight()
    {
        for (CalendarViewType type : {CalendarViewType::Day, CalendarViewType::Week}) {
            Fixture f{type};
            QVERIFY(f.show());
            // The x comes from any slot of the day's column; y 20 lies inside the header, above
            // the slots.
            const QPoint point(f.slotPoint(kDay, 6, 0).x(), 20);
            const CalendarTapDetails details = f.tap(f.slots(), point);
            QCOMPARE(details.target, CalendarTapDetails::Target::ViewHeader);
            QCOMPARE(details.date, at(kDay, 0));
            QVERIFY(!f.controller.selectedDate().isValid());
        }
    }

    void overlappingLessonsSitSideBySide()
    {
        Fixture f;
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 10), 60),
                            FakeCalendarSource::lesson(QStringLiteral("b"), at(kDay, 10, 30), 60)};
        f.source.notify(CalendarDataSource::Change::Add, f.source.records);
        QVERIFY(f.show());

        // The last argument of slotPoint is a fraction of the day column's width. Two lanes split
        // the column, so 0.2 falls in the left one and 0.7 in the right one, while 0.99 is past
        // both.
        const CalendarTapDetails left = f.tap(f.slots(), f.slotPoint(kDay, 10, 30, 0.2));
        QCOMPARE(left.target, CalendarTapDetails::Target::Appointment);
        // The date is that of the tapped slot, 10:30, although the lesson hit started at 10:00.
        QCOMPARE(left.date, at(kDay, 10, 30));
        QCOMPARE(ids(left.appointments), QStringList{QStringLiteral("a")});
        const CalendarTapDetails right = f.tap(f.slots(), f.slotPoint(kDay, 10, 30, 0.7));
        QCOMPARE(ids(right.appointments), QStringList{QStringLiteral("b")});
        // Beside both, in the day's gutter, the cell is still reachable.
        QCOMPARE(f.tap(f.slots(), f.slotPoint(kDay, 10, 30, 0.99)).target,
                 CalendarTapDetails::Target::CalendarCell);
    }

    // In the wide day view a lone lesson keeps a readable width, starting at the day's left;
    // the rest of the row stays a free slot. In a week the column still sets the width.
    void aLoneLessonKeepsAReadableWidthInTheDayView()
    {
        Fixture f{CalendarViewType::Day};
        f.view.resize(1280, 700);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 10), 60)};
        f.source.notify(CalendarDataSource::Change::Add, f.source.records);
        QVERIFY(f.show());
        QList<QRectF> drawn;
        f.view.setAppointmentPainter([&drawn](QPainter &, const QRectF &rect, const Appointment &,
                                              AppointmentPaintForm, const AppThemeColors &) {
            drawn.append(rect);
        });
        // The picture has the size of the resized view, so the logged rectangle can be set against
        // the taps below.
        f.view.toImage(QSize(1280, 700));
        QCOMPARE(drawn.size(), 1);
        QVERIFY2(drawn[0].width() <= TimeSlotFrame::kMaximumPieceWidth, qPrintable(QString::number(drawn[0].width())));
        QVERIFY(drawn[0].width() >= 320);
        // Beside a ruler of about 56 pixels the day is some 1224 wide. A tenth of that is about
        // 122 pixels, well within a block of at least 320, while eight tenths is about 979 and
        // must be free.
        QCOMPARE(ids(f.tap(f.slots(), f.slotPoint(kDay, 10, 30, 0.1)).appointments), QStringList{QStringLiteral("a")});
        QCOMPARE(f.tap(f.slots(), f.slotPoint(kDay, 10, 30, 0.8)).target, CalendarTapDetails::Target::CalendarCell);

        drawn.clear();
        f.controller.setView(CalendarViewType::Week);
        f.view.toImage(QSize(1280, 700));
        QCOMPARE(drawn.size(), 1);
        // A week column here is about (1280 - 56) / 7 = 175 pixels wide, so the column is the
        // limit and not the maximum.
        QVERIFY(drawn[0].width() < TimeSlotFrame::kMaximumPieceWidth / 2);
    }

    // A lesson that changes where it stands paints its own block again and no other; a paint
    // the pane did not ask for (an overlay sliding over it) paints none. A lesson that moves
    // paints the whole pane again.
    void aChangedLessonPaintsItsBlockAlone()
    {
        Fixture f;
        // i % 3 - 1 spreads the six lessons over Tuesday, Wednesday and Thursday, each at its own
        // hour: 0 and 3 on Tuesday at 8 and 11, 1 and 4 on Wednesday at 9 and 12, 2 and 5 on
        // Thursday at 10 and 13. None overlap, so a change to one cannot shift the lane of
        // another.
        for (int i = 0; i < 6; ++i)
            f.source.records.append(FakeCalendarSource::lesson(QString::number(i), at(kDay.addDays(i % 3 - 1), 8 + i), 60));
        QStringList painted;
        f.view.setAppointmentPainter([&painted](QPainter &, const QRectF &, const Appointment &a,
                                                AppointmentPaintForm, const AppThemeColors &) {
            // The mark tells a block painted with the new state from one painted with the old.
            painted << a.id + (a.states == 1 ? QStringLiteral(" done") : QString());
        });
        QVERIFY(f.show());
        // Compared as a set, because showing the window may paint a lesson more than once.
        QCOMPARE(QSet<QString>(painted.cbegin(), painted.cend()).size(), 6);

        painted.clear();
        // repaint() paints before it returns, so an empty log means that the pane copied its
        // picture and called no lesson painter.
        f.slots()->repaint();
        QCOMPARE(painted, QStringList());

        f.source.records[2].states = 1;
        // The notification names just the changed record. Its time is the same, so its block keeps
        // its place and the log must hold that one entry and nothing else.
        f.source.notify(CalendarDataSource::Change::Reset, {f.source.records[2]});
        QTRY_COMPARE(painted, QStringList{QStringLiteral("2 done")});

        painted.clear();
        // Start and end move together, from 12:00 to 20:00, so the lesson keeps its hour but
        // leaves its place. Both the old and the new place then need painting, and all six lessons
        // are expected in the log.
        f.source.records[4].start = at(kDay, 20);
        f.source.records[4].end = at(kDay, 21);
        f.source.notify(CalendarDataSource::Change::Reset, {f.source.records[4]});
        QTRY_VERIFY(!painted.isEmpty());
        QCOMPARE(QSet<QString>(painted.cbegin(), painted.cend()).size(), 6);
    }

    // Each row names the field the test changes. The last branch there takes whatever the others
    // do not match, so a new row needs a branch of its own.
    void aLessonChangedInPlacePaintsItsBlock_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed") << QStringLiteral("subject");
        QTest::newRow("recoloured") << QStringLiteral("color");
        QTest::newRow("retagged") << QStringLiteral("tags");
        QTest::newRow("students changed") << QStringLiteral("memberIds");
    }

    // Whatever a lesson shows changes, its block is painted again, and the picture shows it.
    void aLessonChangedInPlacePaintsItsBlock()
    {
        QFETCH(QString, change);
        Fixture f;
        for (int i = 0; i < 4; ++i)
            f.source.records.append(FakeCalendarSource::lesson(QString::number(i), at(kDay.addDays(i - 1), 8 + i), 60));
        // Lesson 2 starts out with tags and members, so those rows change one value into another
        // rather than filling an empty field.
        f.source.records[2].tags = QStringLiteral("作业:#2563EB:#FFFFFF:book");
        f.source.records[2].memberIds = QStringLiteral("m1,m2");
        QStringList painted;
        f.view.setAppointmentPainter([&painted](QPainter &p, const QRectF &rect, const Appointment &a,
                                                AppointmentPaintForm, const AppThemeColors &) {
            painted << a.subject + u'|' + a.tags + u'|' + a.memberIds.value_or(QString());
            p.fillRect(rect, a.color);
        });
        QVERIFY(f.show());
        // Lesson 2 stands on kDay + 1 at 10:00, so 10:15 is inside its block. The point stays good
        // because no row changes the time.
        const QPoint block = f.slotPoint(kDay.addDays(1), 10, 15);

        // A reference into the source's own list, so the edit is made in the source itself. The
        // list must not grow or shrink while it is held.
        Appointment &lesson = f.source.records[2];
        if (change == u"subject")
            lesson.subject = QStringLiteral("2 钢琴");
        else if (change == u"color")
            lesson.color = QColor(0xFFE11D48);
        else if (change == u"tags")
            lesson.tags = QStringLiteral("考试:#DC2626:#FFFFFF:star");
        else
            lesson.memberIds = QStringLiteral("m1");
        painted.clear();
        f.source.notify(CalendarDataSource::Change::Reset, {lesson});
        // The entry joins subject, tags and members, so an old value in one of them would not
        // match. The colour is missing from it, and the pixel below covers that.
        QTRY_COMPARE(painted, QStringList{lesson.subject + u'|' + lesson.tags + u'|' + *lesson.memberIds});
        const QImage shown = f.slots()->grab().toImage();
        // The grabbed image is in device pixels while the point is in widget coordinates, hence
        // the factor.
        QCOMPARE(shown.pixelColor(block * shown.devicePixelRatio()).rgb(), lesson.color.rgb());
    }

    // A band is painted once however the pane's picture came: whole, a day at a time as a week
    // slides in (there and back) or is read, or around one changed lesson, even where its
    // painter sets a clip of its own.
    void aBandIsPaintedOnceHoweverThePictureWasPainted()
    {
        Fixture f;
        // 1 January 2024 was a Monday, matching BYDAY=MO, so the band recurs each Monday from
        // 12:00 to 13:00.
        TimeRegion rest;
        rest.start = at(QDate(2024, 1, 1), 12);
        rest.end = at(QDate(2024, 1, 1), 13);
        rest.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=MO");
        f.view.setTimeRegions({rest});
        f.view.setTimeRegionPainter([](QPainter &p, const QRectF &rect, const TimeRegion &, const AppThemeColors &) {
            p.setClipRect(rect);
            // The fill is translucent on purpose: a second coat over the first would give a darker
            // pixel. Comparing one pixel of the band is therefore enough to tell one painting from
            // two.
            p.fillRect(rect, QColor(0x17, 0x64, 0x74, 0x40));
        });
        f.view.setAppointmentPainter([](QPainter &p, const QRectF &rect, const Appointment &a,
                                        AppointmentPaintForm, const AppThemeColors &) {
            p.fillRect(rect, a.color);
        });
        const QDate monday = kDay.addDays(-2);
        // The lesson is on Friday, far from Monday's band, so repainting its block gives no cause
        // to touch the band.
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("late"), at(kDay.addDays(2), 16), 60)};
        QVERIFY(f.show());
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        auto *slide = f.view.findChild<QWidget *>(QStringLiteral("calendarSlide"));
        // Reads the middle of the band, at 12:30, once the posted updates are delivered and the
        // pane has a kept picture. If the picture does not come in time the colour is invalid and
        // does not equal a painted one.
        const auto band = [&f](const QDate &day) {
            QCoreApplication::sendPostedEvents();
            if (!QTest::qWaitFor([&f] { return f.slots()->keepsPicture(); }))
                return QColor();
            const QImage shown = f.slots()->grab().toImage();
            return shown.pixelColor(f.slotPoint(day, 12, 30) * shown.devicePixelRatio());
        };
        const QColor once = band(monday);
        const QImage first = f.slots()->grab().toImage();
        // 14:30 on the same Monday is bare ground. Unless the band differs from it, the
        // comparisons that follow would prove nothing.
        QVERIFY(once != first.pixelColor(f.slotPoint(monday, 14, 30) * first.devicePixelRatio()));

        QTest::keyClick(f.slots(), Qt::Key_Right);
        QTRY_VERIFY(!slide->isVisible());
        // The rule gives the following Monday a band too, which must match the one read first.
        QCOMPARE(band(monday.addDays(7)), once);
        QTest::keyClick(f.slots(), Qt::Key_Left);
        QTRY_VERIFY(!slide->isVisible());
        QCOMPARE(band(monday), once);

        // A lesson on a later day changed where it stands: its block alone is painted again.
        f.source.records[0].color = QColor(0xFFE11D48);
        f.source.notify(CalendarDataSource::Change::Reset, {f.source.records[0]});
        QCOMPARE(band(monday), once);

        // Adds 7 x 8 = 56 lessons of 45 minutes. The hours leave out 12 and 13, and the lesson at
        // 11 ends at 11:45, so the point read at 12:30 stays uncovered.
        for (int day = 0; day < 7; ++day)
            for (int hour : {8, 9, 10, 11, 14, 15, 16, 17})
                f.source.records.append(FakeCalendarSource::lesson(QStringLiteral("%1-%2").arg(day).arg(hour),
                                                                   at(monday.addDays(day), hour), 45));
        f.source.notify(CalendarDataSource::Change::Reset, f.source.records);
        // Checked before the event loop runs: the notification itself must start the painting in
        // strips, or the last comparison would not cover that path.
        QVERIFY(f.slots()->isPaintingStrips());
        QTRY_VERIFY(!f.slots()->isPaintingStrips());
        QCOMPARE(band(monday), once);
    }

    // A week of many lessons read at once is painted a day a turn, then shown whole.
    void aReadWeekIsPaintedADayATurn()
    {
        Fixture f;
        QVERIFY(f.show());
        int painted = 0;
        // Installed after the view is shown, and the counter is set to zero before each turn, so
        // only the painting of the week read below is counted.
        f.view.setAppointmentPainter([&painted](QPainter &, const QRectF &, const Appointment &,
                                                AppointmentPaintForm, const AppThemeColors &) { ++painted; });
        const QDate monday = f.view.visibleDates().first();
        for (int day = 0; day < 7; ++day)
            for (int hour = 8; hour < 18; ++hour)
                f.source.records.append(FakeCalendarSource::lesson(QStringLiteral("%1-%2").arg(day).arg(hour),
                                                                   at(monday.addDays(day), hour), 45));
        f.source.notify(CalendarDataSource::Change::Reset, f.source.records);
        QVERIFY(f.slots()->isPaintingStrips());
        int turns = 0;
        int most = 0;
        int total = 0;
        // One processEvents call is one turn. The limit of 50 ends the loop if the painting never
        // finishes, and the check after it then fails.
        while (f.slots()->isPaintingStrips() && turns < 50) {
            painted = 0;
            QCoreApplication::processEvents();
            most = qMax(most, painted);
            total += painted;
            ++turns;
        }
        QVERIFY(!f.slots()->isPaintingStrips());
        // Seven days of ten lessons make 70, so each is painted just once over all turns. With at
        // most ten a turn, that takes no fewer than seven turns; a turn that paints nothing does
        // no harm.
        QCOMPARE(total, 70);
        QVERIFY2(most <= 10, qPrintable(QString::number(most)));
        QVERIFY(turns >= 7);
        painted = 0;
        f.slots()->repaint();
        QCOMPARE(painted, 0);
    }

    // The pane's first picture, megabytes of fresh memory, is made on a worker thread; until it
    // comes, and while it is painted, the pane paints itself whole, and looks the same after.
    void theFirstPictureIsMadeOffTheWindowThread()
    {
        QList<bool> madeOnWindowThread;
        // The listener is set for the whole process and writes to a local list. The guard is
        // declared after the list, so it removes the listener before the list goes.
        WorkerThread::setReadListenerForTesting([&madeOnWindowThread](const QString &what, bool onWindowThread) {
            if (what == u"calendar frame")
                madeOnWindowThread << onWindowThread;
        });
        const auto unlisten = qScopeGuard([] { WorkerThread::setReadListenerForTesting({}); });
        Fixture f;
        for (int i = 0; i < 3; ++i)
            f.source.records.append(FakeCalendarSource::lesson(QString::number(i), at(kDay.addDays(i - 1), 9 + i), 60));
        int painted = 0;
        f.view.setAppointmentPainter([&painted](QPainter &painter, const QRectF &rect, const Appointment &,
                                                AppointmentPaintForm, const AppThemeColors &) {
            painter.fillRect(rect, Qt::darkCyan);
            ++painted;
        });
        // The picture cannot have come before the event loop runs again.
        f.view.show();
        const QImage before = f.slots()->grab().toImage();
        // No picture is kept yet, so the grab has to call the painter for each of the three
        // lessons.
        QVERIFY(painted >= 3);
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QTRY_VERIFY(f.slots()->keepsPicture());
        // One entry, and false: a single frame was made, and not on the window's thread.
        QCOMPARE(madeOnWindowThread, QList<bool>{false});
        painted = 0;
        const QImage after = f.slots()->grab().toImage();
        // The second grab calls no painter, so its pixels come from the kept picture, and they
        // must equal what direct painting gave.
        QCOMPARE(painted, 0);
        QCOMPARE(after, before);
    }

    void lessonCrossingMidnightShowsOnBothDays()
    {
        Fixture f;
        // Ten hours from 21:00 end at 07:00 the next day. With an axis from 06:00 to 22:00 that
        // leaves one hour to see on each day: 21:00 to 22:00, then 06:00 to 07:00.
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("late"), at(kDay, 21), 10 * 60)};
        QVERIFY(f.show());
        const CalendarTapDetails evening = f.tap(f.slots(), f.slotPoint(kDay, 21, 30));
        QCOMPARE(ids(evening.appointments), QStringList{QStringLiteral("late")});
        const CalendarTapDetails morning = f.tap(f.slots(), f.slotPoint(kDay.addDays(1), 6, 30));
        QCOMPARE(ids(morning.appointments), QStringList{QStringLiteral("late")});
        // The tap reports the slot touched on the second morning, while the appointment keeps its
        // real start on the evening before. The pieces are a matter of drawing and do not split
        // the record.
        QCOMPARE(morning.date, at(kDay.addDays(1), 6, 30));
        QCOMPARE(morning.appointments.first().start, at(kDay, 21));
    }

    void seriesOccurrencesAreDrawnWithoutExclusions()
    {
        Fixture f;
        Appointment series = FakeCalendarSource::lesson(QStringLiteral("s"), at(QDate(2024, 4, 1), 16), 60);
        series.recurrenceRule = QStringLiteral("FREQ=DAILY");
        // The exclusion carries the time of the occurrence, 16:00, and not just the day.
        series.exceptionDates = {at(kDay, 16)};
        f.source.records = {series};
        QVERIFY(f.show());
        const CalendarTapDetails tuesday = f.tap(f.slots(), f.slotPoint(kDay.addDays(-1), 16, 0));
        QCOMPARE(ids(tuesday.appointments), QStringList{QStringLiteral("s")});
        QVERIFY(tuesday.appointments.first().isOccurrence);
        // An occurrence bears its own start, 14 May, and not the 1 April on which the series
        // begins.
        QCOMPARE(tuesday.appointments.first().start, at(kDay.addDays(-1), 16));
        QCOMPARE(f.tap(f.slots(), f.slotPoint(kDay, 16, 0)).target,
                 CalendarTapDetails::Target::CalendarCell);
    }

    void changesApplyWhatTheyNameAndPagingReadsNothingAgain()
    {
        Fixture f;
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 8), 60),
                            FakeCalendarSource::lesson(QStringLiteral("b"), at(kDay, 10), 60)};
        QVERIFY(f.show());
        // From here on a load stays unanswered until the test calls notify, as with a source that
        // reads later.
        f.source.answerAtOnce = false;
        // Gives the ids under a tap at the full hour. A tap on a free cell carries no
        // appointments, so an empty list means that no lesson is there.
        auto shownAt = [&f](const QDate &day, int hour) {
            return ids(f.tap(f.slots(), f.slotPoint(day, hour, 0)).appointments);
        };
        QCOMPARE(shownAt(kDay, 10), QStringList{QStringLiteral("b")});
        // Taken once the first week is shown. The count must be the same after an addition, a
        // removal and a page turn.
        const int reads = f.source.reads;

        // The lesson belongs to the following week, which is not on screen when the addition is
        // announced. It must be kept until that week is paged to.
        const Appointment c = FakeCalendarSource::lesson(QStringLiteral("c"), at(kDay.addDays(7), 14), 60);
        f.source.records.append(c);
        f.source.notify(CalendarDataSource::Change::Add, {c});
        f.source.records.removeFirst();
        // The removed lesson is passed as a newly built record, so the view cannot depend on
        // getting the same object back.
        f.source.notify(CalendarDataSource::Change::Remove,
                        {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 8), 60)});
        QVERIFY(shownAt(kDay, 8).isEmpty());
        // Paging to a week already there: the source answers that nothing changed.
        QTest::keyClick(f.slots(), Qt::Key_Right);
        f.source.notify(CalendarDataSource::Change::Add, {});
        QCOMPARE(f.view.visibleDates().first(), kDay.addDays(5));
        QCOMPARE(shownAt(kDay.addDays(7), 14), QStringList{QStringLiteral("c")});
        QCOMPARE(f.source.reads, reads);

        // A reset naming a record the source no longer holds takes it away.
        f.source.records.removeLast();
        f.source.notify(CalendarDataSource::Change::Reset, {c});
        QVERIFY(shownAt(kDay.addDays(7), 14).isEmpty());
        QTest::keyClick(f.slots(), Qt::Key_Left);
        f.source.notify(CalendarDataSource::Change::Add, {});
        QCOMPARE(shownAt(kDay, 10), QStringList{QStringLiteral("b")});
    }

    void everyRangeChangeAsksForMoreAndSpinsUntilNotified()
    {
        Fixture f;
        // The spy exists before the view is shown, so the range set by showing it is the first of
        // the four counted below.
        QSignalSpy changed(&f.view, &CalendarView::viewChanged);
        QVERIFY(f.show());
        using Range = QPair<QDate, QDate>;
        QCOMPARE(f.source.loads, (QList<Range>{{QDate(2024, 5, 13), QDate(2024, 5, 19)}}));
        QVERIFY(!f.view.isLoading());

        f.source.answerAtOnce = false;
        f.controller.setView(CalendarViewType::Month);
        // May 2024 starts on a Wednesday. The month shows whole weeks, six of them, from Monday 29
        // April to Sunday 9 June, and asks for all 42 days.
        QCOMPARE(f.source.loads.last(), Range(QDate(2024, 4, 29), QDate(2024, 6, 9)));
        QVERIFY(f.view.isLoading());
        // An empty notification is enough to end the loading state: it means that the answer came,
        // not that there was something in it.
        f.source.notify(CalendarDataSource::Change::Reset, {});
        QVERIFY(!f.view.isLoading());

        f.controller.setView(CalendarViewType::Day);
        QCOMPARE(f.source.loads.last(), Range(kDay, kDay));
        // The load for the day before is still unanswered; the next range is asked for all the
        // same.
        f.controller.forward();
        QCOMPARE(f.source.loads.last(), Range(kDay.addDays(1), kDay.addDays(1)));
        // The four are the week, the month, the day and the day after. The load count is four as
        // well, and a new time on a shown day must not raise it.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.last().first().value<QList<QDate>>(), QList<QDate>{kDay.addDays(1)});

        // Moving within the shown days is no new range.
        f.controller.setDisplayDate(at(kDay.addDays(1), 15));
        QCOMPARE(f.source.loads.size(), 4);
    }

    void weeklyRegionShowsEveryWednesdayAndLetsTapsThrough()
    {
        Fixture f;
        TimeRegion rest;
        // 3 January 2024 was a Wednesday, as the weekly rule requires, so the first band is also
        // an occurrence of the rule.
        rest.start = at(QDate(2024, 1, 3), 12);
        rest.end = at(QDate(2024, 1, 3), 13);
        rest.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=WE");
        // With interaction off, a tap goes through the band to the cell below. With it on, as at
        // the end of the test, the band takes the tap and the view reports none.
        rest.enablePointerInteraction = false;
        f.view.setTimeRegions({rest});
        QList<QRectF> drawn;
        f.view.setTimeRegionPainter(
            [&drawn](QPainter &, const QRectF &rect, const TimeRegion &, const AppThemeColors &) {
                drawn.append(rect);
            });
        QVERIFY(f.show());

        for (const QDate &wednesday : {kDay, kDay.addDays(7)}) {
            drawn.clear();
            // A repaint alone copies the pane's last paint.
            f.slots()->update();
            f.slots()->repaint();
            const TimeSlotFrame frame = f.slots()->frame();
            const int column = int(f.view.visibleDates().indexOf(wednesday));
            QCOMPARE(column, 2);
            // One rectangle and no more: the other six days get no band.
            QCOMPARE(drawn.size(), 1);
            QCOMPARE(drawn.first().left(), frame.dayLeft(column));
            // The edges are compared exactly: the band covers 12:00 to 13:00 of the axis, not a
            // rounded number of slots.
            QCOMPARE(drawn.first().top(), frame.yForMinute(12 * 60));
            QCOMPARE(drawn.first().bottom(), frame.yForMinute(13 * 60));
            const CalendarTapDetails details = f.tap(f.slots(), f.slotPoint(wednesday, 12, 30));
            QCOMPARE(details.target, CalendarTapDetails::Target::CalendarCell);
            QCOMPARE(details.date, at(wednesday, 12, 30));
            f.controller.forward();
            // The page slides in over the pane first.
            QTRY_VERIFY(!f.view.findChild<QWidget *>(QStringLiteral("calendarSlide"))->isVisible());
        }

        rest.enablePointerInteraction = true;
        f.view.setTimeRegions({rest});
        QSignalSpy tapped(&f.view, &CalendarView::tapped);
        // Two steps forward have led to the week of 29 May, which is kDay + 14. The click is sent
        // directly instead of through tap, since no tapped signal is expected.
        QTest::mouseClick(f.slots(), Qt::LeftButton, {}, f.slotPoint(kDay.addDays(14), 12, 30));
        QCOMPARE(tapped.size(), 0);
    }

    void monthDayTapSelectsItAndFillsTheAgenda()
    {
        Fixture f{CalendarViewType::Month};
        MonthViewSettings month;
        month.showAgenda = true;
        f.view.setMonthViewSettings(month);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 9), 60),
                            FakeCalendarSource::lesson(QStringLiteral("b"), at(kDay, 13), 60),
                            FakeCalendarSource::lesson(QStringLiteral("c"), at(kDay.addDays(1), 9), 60)};
        QStringList agenda;
        f.view.setAppointmentPainter([&agenda](QPainter &, const QRectF &, const Appointment &a,
                                               AppointmentPaintForm form, const AppThemeColors &) {
            // The same painter serves the lessons in the month's cells, so the log keeps just
            // those drawn for the agenda.
            if (form == AppointmentPaintForm::MonthAgenda)
                agenda << a.id;
        });
        QVERIFY(f.show());
        const MonthFrame frame = f.month()->frame();
        // The agenda takes 40 % of the height below the month.
        QCOMPARE(frame.agenda.height(), 700 - frame.gridBottom());
        // 40 % of 700 is 280; the margin allows for a grid that does not end exactly there.
        QVERIFY(qAbs(frame.agenda.height() - 280) < 7);

        // A date's place in visibleDates is also the number of its cell: 15 May is 16 days after
        // 29 April, so it is cell 16.
        const int cell = int(f.view.visibleDates().indexOf(kDay));
        const CalendarTapDetails details = f.tap(f.month(), frame.cellRect(cell).center().toPoint());
        QCOMPARE(details.target, CalendarTapDetails::Target::CalendarCell);
        QCOMPARE(details.date, at(kDay, 0));
        // Unlike a tap on a time slot, a tap on a day's cell brings that day's lessons along. c is
        // on the next day and must be missing.
        QCOMPARE(ids(details.appointments), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(f.controller.selectedDate(), at(kDay, 0));

        f.month()->repaint();
        // The log was not cleared after the view was shown, so this also shows that the agenda
        // drew no lesson before a day was selected.
        QCOMPARE(agenda, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The frame is taken again after the selection. Rows count from zero, so row 1 is the
        // second lesson, b.
        const CalendarTapDetails row = f.tap(f.month(), f.month()->frame().agendaRow(1, 0).center().toPoint());
        QCOMPARE(row.target, CalendarTapDetails::Target::Appointment);
        QCOMPARE(ids(row.appointments), QStringList{QStringLiteral("b")});
    }

    void collapsedMonthShowsOneWeekAndPagesByWeek()
    {
        Fixture f{CalendarViewType::Month};
        MonthViewSettings month;
        month.numberOfWeeksInView = 1;
        f.view.setMonthViewSettings(month);
        QVERIFY(f.show());
        QCOMPARE(f.view.visibleDates().size(), 7);
        // The one week shown is the one holding the display date. A step forward then moves seven
        // days, to 20 May, instead of a month.
        QCOMPARE(f.view.visibleDates().first(), QDate(2024, 5, 13));
        f.controller.forward();
        QCOMPARE(f.view.visibleDates().first(), QDate(2024, 5, 20));
    }

    // The time ruler is measured when first needed and again once its labels change.
    void rulerFitsTheTimeLabels()
    {
        Fixture f;
        const double narrow = f.slots()->frame().rulerWidth;
        // The frame is read without showing the view. The short labels need no more than the
        // minimum, which makes this the base for the comparisons below.
        QCOMPARE(narrow, TimeSlotFrame::kMinimumRulerWidth);
        TimeSlotViewSettings settings = f.view.timeSlotViewSettings();
        settings.timeFormat = QStringLiteral("HH:mm:ss AP");
        f.view.setTimeSlotViewSettings(settings);
        const double wide = f.slots()->frame().rulerWidth;
        // Seconds and an AM or PM mark make the label clearly longer. The ten pixels of margin
        // keep a rounding difference from passing for a new measurement.
        QVERIFY2(wide > narrow + 10, qPrintable(QString::number(wide)));
        QCOMPARE(f.slots()->fixedLeft(), int(wide));
        settings.timeFormat = QStringLiteral("HH:mm");
        f.view.setTimeSlotViewSettings(settings);
        // Back to short labels, the ruler must shrink again: the width follows the present labels
        // and not the widest so far.
        QCOMPARE(f.slots()->frame().rulerWidth, narrow);
    }

    void keysAndWheelScrollAndPage()
    {
        Fixture f;
        TimeSlotViewSettings settings = f.view.timeSlotViewSettings();
        // From 06:00 to 22:00 there are 32 half-hour slots, and at 60 pixels each they need 1920.
        // That is far more than the window's 700, so there is something to scroll.
        settings.timeIntervalHeight = 60;
        f.view.setTimeSlotViewSettings(settings);
        QVERIFY(f.show());
        QScrollBar *bar = f.slots()->scrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0);

        QTest::keyClick(f.slots(), Qt::Key_PageDown);
        QVERIFY(bar->value() > 0);
        QTest::keyClick(f.slots(), Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        // An angle delta of -120 is one notch towards the user. sendEvent delivers it at once, so
        // the bar can be read on the next line.
        QWheelEvent down(QPointF(200, 300), f.slots()->mapToGlobal(QPointF(200, 300)), {},
                         QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.slots(), &down);
        QVERIFY(bar->value() > 0);

        QTest::keyClick(f.slots(), Qt::Key_Right);
        QCOMPARE(f.controller.displayDate().date(), kDay.addDays(7));
        // PageDown alone scrolled within the day; with Ctrl, PageUp turns back a whole week.
        QTest::keyClick(f.slots(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(f.controller.displayDate().date(), kDay);

        f.controller.setView(CalendarViewType::Month);
        QWheelEvent up(QPointF(200, 200), f.month()->mapToGlobal(QPointF(200, 200)), {},
                       QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.month(), &up);
        // In the month the wheel turns pages: a notch up leads to April and keeps the day of the
        // month, 15.
        QCOMPARE(f.controller.displayDate().date(), QDate(2024, 4, 15));
    }

    void pagingSlidesWithoutHoldingInput()
    {
        Fixture f;
        const QDate nextWeek = kDay.addDays(7);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("L1"), at(nextWeek, 10), 60)};
        QVERIFY(f.show());
        auto *slide = f.view.findChild<QWidget *>(QStringLiteral("calendarSlide"));
        // The slide widget exists from the start and is merely hidden, so it can be looked up once
        // and watched.
        QVERIFY(slide && !slide->isVisible());

        QTest::keyClick(f.slots(), Qt::Key_Right);
        QVERIFY(slide->isVisible());
        // A click during the slide reaches the new week under it.
        const QPoint lesson = f.slotPoint(nextWeek, 10, 0);
        // childAt finds the pane although the slide lies over it, so mouse input passes through
        // the slide.
        QWidget *hit = f.view.childAt(f.slots()->mapTo(&f.view, lesson));
        QCOMPARE(hit, f.slots());
        QCOMPARE(f.tap(hit, lesson).target, CalendarTapDetails::Target::Appointment);
        QTest::keyClick(f.slots(), Qt::Key_Right);
        // A second key press during the slide counts in full: two presses, fourteen days.
        QCOMPARE(f.controller.displayDate().date(), kDay.addDays(14));
        QTRY_VERIFY(!slide->isVisible());

        // Another view, or the same days, appear at once.
        f.controller.setView(CalendarViewType::Day);
        QVERIFY(!slide->isVisible());
        f.controller.setDisplayDate(f.controller.displayDate());
        QVERIFY(!slide->isVisible());
    }

    // weeks is the direction of the step: 1 adds seven days to each shown day, -1 takes them away.
    void aPageSlidingInIsPaintedOnceADayAtATimeInTheOrderItShows_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("weeks");
        QTest::newRow("later week, from the left") << int(Qt::Key_Right) << 1;
        QTest::newRow("earlier week, from the right") << int(Qt::Key_Left) << -1;
    }

    void aPageSlidingInIsPaintedOnceADayAtATimeInTheOrderItShows()
    {
        QFETCH(int, key);
        QFETCH(int, weeks);
        Fixture f;
        QStringList painted;
        // What was painted while the slide showed.
        QStringList paintedSliding;
        // Null until the slide has been found, and the painter tests it first, since lessons may
        // be painted before that.
        QPointer<QWidget> sliding;
        f.view.setAppointmentPainter([&painted, &paintedSliding, &sliding](QPainter &p, const QRectF &rect, const Appointment &a,
                                                                           AppointmentPaintForm, const AppThemeColors &) {
            painted.append(a.subject);
            if (sliding && sliding->isVisible())
                paintedSliding.append(a.subject);
            p.fillRect(rect, a.color);
        });
        QVERIFY(f.show());
        sliding = f.view.findChild<QWidget *>(QStringLiteral("calendarSlide"));
        QVERIFY(sliding);
        const QList<QDate> shownDays = f.view.visibleDates();
        QCOMPARE(shownDays.size(), 7);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("shown"), at(kDay, 10), 60, QColor(0xFFE11D48))};
        QStringList order;
        for (const QDate &day : shownDays) {
            // Each lesson of the other week bears its own date as its name, so the log reads as a
            // list of days. Each day has exactly one, at noon.
            const QString name = day.addDays(7 * weeks).toString(Qt::ISODate);
            f.source.records.append(FakeCalendarSource::lesson(name, at(day.addDays(7 * weeks), 12), 60,
                                                               QColor(0xFF2563EB)));
            order.append(name);
        }
        // An earlier week comes in with its last day first, so the expected order runs from Sunday
        // to Monday.
        if (weeks < 0)
            std::reverse(order.begin(), order.end());
        // The window's activation repaints the pane: over before the slide.
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        // The records were filled in after the view was shown, so the load is called by hand to
        // bring them in. It is complete before the key press, and the logs are cleared after it.
        f.source.handleLoadMore(shownDays.first(), shownDays.last());
        QTRY_VERIFY(painted.contains(QStringLiteral("shown")));
        QCoreApplication::sendPostedEvents();
        const QPoint shownAt = f.slotPoint(kDay, 10, 0);
        // The other week is in already, as a cached week is: its load answers within the key.
        painted.clear();
        paintedSliding.clear();

        QTest::keyClick(f.slots(), Qt::Key(key));
        // The key paints none of the week coming in; the week going is a copy of what was shown.
        QCOMPARE(painted, QStringList());
        auto *slide = f.view.findChild<QWidget *>(QStringLiteral("calendarSlide"));
        QVERIFY(slide->isVisible());
        // The slide is held and moved by hand: however slow the machine, every day is painted
        // while it shows.
        auto *animation = slide->findChild<QVariantAnimation *>();
        QVERIFY(animation && animation->state() == QAbstractAnimation::Running);
        animation->pause();
        const QImage start = slide->grab().toImage();
        // The point was taken while the old week was shown. It goes from the pane to the view and
        // from there to the slide, whose first picture must still have the old red lesson at that
        // place.
        const QPoint inSlide = slide->mapFrom(&f.view, f.slots()->mapTo(&f.view, shownAt));
        QCOMPARE(QColor(start.pixel(inSlide * start.devicePixelRatio())).rgb(), QColor(0xFFE11D48).rgb());

        // A day at a time, from the side the week comes in, the days the slide reaches first
        // when it draws them, and not again when the slide uncovers the calendar.
        for (int step = 1; step < 10; ++step) {
            animation->setCurrentTime(animation->duration() * step / 10);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(paintedSliding.size(), order.size());
        animation->setCurrentTime(animation->duration());
        QVERIFY(!slide->isVisible());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(paintedSliding, order);
        // paintedSliding settles the order; this list settles the number. Sorted and equal, it
        // shows that no day was painted again when the slide went away. ISO dates sort as text in
        // date order.
        QStringList eachOnce = painted;
        eachOnce.sort();
        QStringList days = order;
        days.sort();
        QCOMPARE(eachOnce, days);
        const QImage end = f.slots()->grab().toImage();
        // shownDays[3] is a Thursday, so the pixel checked is in the middle of the week, away from
        // both ends of the slide.
        const QPoint lesson = f.slotPoint(shownDays[3].addDays(7 * weeks), 12, 0);
        QCOMPARE(QColor(end.pixel(lesson * end.devicePixelRatio())).rgb(), QColor(0xFF2563EB).rgb());
    }

    void aChangeDuringTheSlideIsPaintedWhenTheSlideEnds()
    {
        Fixture f;
        const QDate nextWeek = kDay.addDays(7);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("next"), at(nextWeek, 12), 60)};
        int paints = 0;
        f.view.setAppointmentPainter([&paints](QPainter &p, const QRectF &rect, const Appointment &a,
                                               AppointmentPaintForm, const AppThemeColors &) {
            ++paints;
            p.fillRect(rect, a.color);
        });
        QVERIFY(f.show());
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        // Updates left from showing and activating the window are delivered first, so that the
        // count from zero holds only what the page turn causes.
        QCoreApplication::sendPostedEvents();
        paints = 0;
        QTest::keyClick(f.slots(), Qt::Key_Right);
        auto *slide = f.view.findChild<QWidget *>(QStringLiteral("calendarSlide"));
        // Held while the lesson is painted ahead and the slot chosen.
        auto *animation = slide->findChild<QVariantAnimation *>();
        QVERIFY(animation && animation->state() == QAbstractAnimation::Running);
        animation->pause();
        QTRY_COMPARE(paints, 1);
        // A slot chosen under the slide: what was painted ahead no longer holds.
        QVERIFY(slide->isVisible());
        // Thursday at 16:00 is free, as the only lesson is on Wednesday at noon. The tap selects
        // the slot, which changes the pane's look without touching a lesson.
        const QPoint free = f.slotPoint(nextWeek.addDays(1), 16, 0);
        QCOMPARE(f.tap(f.slots(), free).target, CalendarTapDetails::Target::CalendarCell);
        QCoreApplication::processEvents();
        QVERIFY(slide->isVisible());
        // Still one: the selection's repaint is held back while the slide covers the pane, and
        // comes as the second paint once the slide has gone.
        QCOMPARE(paints, 1);
        animation->setCurrentTime(animation->duration());
        QVERIFY(!slide->isVisible());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(paints, 2);
    }

    // Resized while its first frame is still being made, the pane makes one of its new size: it
    // keeps a picture again, so what moves over it copies the picture instead of painting lessons.
    void aPaneResizedBeforeItsFirstFrameKeepsAPictureAgain()
    {
        Fixture f;
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 10), 60)};
        f.view.show();
        // The frame of the first size is on its way from the worker thread.
        f.view.resize(f.view.size() + QSize(120, 80));
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QTRY_VERIFY(f.slots()->keepsPicture());
    }

    // A done lesson's layer is filled in parts to keep it off the raster engine's threads: each
    // pixel as the one rounded-rectangle path would paint it, over any ground, in any clip.
    void aTranslucentRoundedFillPaintsAsItsPath_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QColor>("color");
        const QColor dim = QColor::fromRgbF(0, 0, 0, 0.18);
        // With a radius of 8, heights of 30 and 33 leave 14 and 17 straight rows between the
        // corners, one on each side of the change from a single path to parts. Heights of 80 and
        // 297 leave 64 and 281.
        QTest::newRow("short, one path") << QRectF(7, 5, 50, 30) << 8 << dim;
        QTest::newRow("just tall enough") << QRectF(7, 5, 50, 33) << 8 << dim;
        QTest::newRow("straight rows in one part") << QRectF(12, 9, 33, 80) << 8 << dim;
        QTest::newRow("straight rows in several parts") << QRectF(3, 2, 61, 297) << 8 << dim;
        QTest::newRow("small corners") << QRectF(20, 40, 9, 150) << 4 << QColor(37, 99, 235, 120);
    }
    void aTranslucentRoundedFillPaintsAsItsPath()
    {
        QFETCH(QRectF, box);
        QFETCH(int, radius);
        QFETCH(QColor, color);
        // A striped ground, as a frame under a lesson holds, and a clip as a strip's cuts through.
        QImage ground(80, 320, QImage::Format_RGB32);
        // The three channels repeat every 29 columns, 31 rows and 47 diagonals, so neighbouring
        // pixels differ and a row shifted or blended twice would show. The values stay within 0 to
        // 255: red ends at 236, green goes down to 50, blue ends at 228.
        for (int y = 0; y < ground.height(); ++y)
            for (int x = 0; x < ground.width(); ++x)
                ground.setPixel(x, y, qRgb(40 + 7 * (x % 29), 200 - 5 * (y % 31), 90 + 3 * ((x + y) % 47)));
        // The whole image, a cut at x = 36 and a cut on all sides. Each of the clips has to meet
        // each box in the table, or the check that something was painted fails.
        for (const QRect clip : {ground.rect(), QRect(0, 0, 36, 320), QRect(18, 20, 60, 61)}) {
            QImage parts = ground;
            QImage path = ground;
            {
                // The inner braces end each painter before its image is compared, since a painter
                // must be finished before its result is read.
                QPainter painter(&parts);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipRect(clip);
                DefaultCalendarPainters::fillRoundedRect(painter, box, radius, color);
            }
            {
                QPainter painter(&path);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipRect(clip);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawRoundedRect(box, radius, radius);
            }
            QVERIFY(path != ground);
            // Compared pixel for pixel with no tolerance, so the antialiased corners and the seams
            // between the parts count too.
            QCOMPARE(parts, path);
        }
    }

    void rendersEveryViewOffscreenInTheTheme()
    {
        for (bool dark : {false, true}) {
            for (CalendarViewType type : {CalendarViewType::Day, CalendarViewType::Week,
                                          CalendarViewType::WorkWeek, CalendarViewType::Month}) {
                Fixture f{type};
                const AppThemeColors &colors = dark ? AppThemeColors::dark() : AppThemeColors::light();
                f.view.setPalette(AppTheme::palette(colors, dark));
                f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 10), 120,
                                                               QColor(0xFFE11D48))};
                f.view.setAppointmentPainter(
                    [](QPainter &p, const QRectF &rect, const Appointment &a, AppointmentPaintForm,
                       const AppThemeColors &) { p.fillRect(rect, a.color); });
                // Never shown: the share page renders without a window.
                const QImage image = f.view.toImage(QSize(700, 900), 2);
                // The second argument of toImage is the scale: 700 x 900 at 2 gives 1400 x 1800
                // real pixels. Points worked out below are doubled for the same reason.
                QCOMPARE(image.size(), QSize(1400, 1800));
                QCOMPARE(f.view.visibleDates().contains(kDay), true);
                QCOMPARE(QColor(image.pixel(2, 1796)).rgb(), colors.surface.rgb());

                // The checks from here on need a time axis, which the month does not have.
                if (type == CalendarViewType::Month)
                    continue;
                TimeSlotFrame frame = f.slots()->frame();
                // The pane was never laid out at the picture's size, so size and geometry are
                // replaced in a copy of its frame. The slots get what the 56-pixel header leaves
                // of the height, 844 pixels.
                frame.size = QSizeF(700, 900);
                frame.geometry = TimeSlotGeometry(f.view.timeSlotViewSettings(), 900 - 56);
                const int day = int(f.view.visibleDates().indexOf(kDay));
                // 11:00 is the middle of the two-hour lesson, and 5 pixels in from the day's left
                // is within its block.
                const QPointF lesson(frame.dayLeft(day) + 5, frame.yForMinute(11 * 60));
                QCOMPARE(QColor(image.pixel((lesson * 2).toPoint())).rgb(), QColor(0xFFE11D48).rgb());

                // Today's column: the soft primary laid over the surface, as a translucent fill
                // would give it; a lone day has none.
                QColor tint = colors.primarySoft;
                tint.setAlphaF(dark ? 0.35 : 0.45);
                QImage over(1, 1, QImage::Format_ARGB32_Premultiplied);
                over.fill(colors.surface);
                // The temporary painter ends with this statement, so the blended pixel can be read
                // afterwards. Letting Qt do the blending gives the same rounding as a real
                // translucent fill.
                QPainter(&over).fillRect(QRect(0, 0, 1, 1), tint);
                // 07:10 is free of lessons and lies off the slot lines, so the pixel is the plain
                // ground of the column.
                const QPointF column(frame.dayLeft(day) + frame.dayWidth(day) / 2,
                                     frame.yForMinute(7 * 60 + 10));
                const QRgb expected = type == CalendarViewType::Day ? colors.surface.rgb() : over.pixel(0, 0);
                QCOMPARE(QColor(image.pixel((column * 2).toPoint())).rgb(), QColor(expected).rgb());
            }
        }
    }

    // The share image: the whole day in one tall picture, never shown on screen.
    void longRenderShowsEveryHour()
    {
        Fixture f;
        TimeSlotViewSettings settings = f.view.timeSlotViewSettings();
        // Both limits change, from the usual 06:00 to 22:00 to a full day; otherwise neither
        // lesson would be on the axis.
        settings.startHour = 0;
        settings.endHour = 24;
        f.view.setTimeSlotViewSettings(settings);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("early"), at(kDay, 0, 30), 60,
                                                       QColor(0xFF16A34A)),
                            FakeCalendarSource::lesson(QStringLiteral("late"), at(kDay, 23), 60,
                                                       QColor(0xFFE11D48))};
        f.view.setAppointmentPainter([](QPainter &p, const QRectF &rect, const Appointment &a,
                                        AppointmentPaintForm, const AppThemeColors &) {
            p.fillRect(rect, a.color);
        });
        const QSize size = f.view.fullSize(700);
        // 48 half-hour slots at 40 pixels under the 56-pixel header.
        QCOMPARE(size, QSize(700, 56 + 48 * 40));
        const QImage image = f.view.toImage(size);
        const int column = int(f.view.visibleDates().indexOf(kDay));
        // Column 2 and 0.3 of a day's width: 56 + 644 x 2.3 / 7 is about 267, inside Wednesday's
        // column and left of its middle.
        const double x = 56 + (700 - 56) * (column + 0.3) / 7;
        // Forty pixels are half an hour, so 40 + 20 below the header is 00:45, in the middle of
        // the first half hour of the early lesson.
        QCOMPARE(QColor(image.pixel(int(x), 56 + 40 + 20)), QColor(0xFF16A34A));
        // Twenty pixels above the bottom is 23:45, so the late lesson must reach the last slot and
        // the picture must not stop short of midnight.
        QCOMPARE(QColor(image.pixel(int(x), size.height() - 20)), QColor(0xFFE11D48));
    }
};

} // namespace CalendarViewTests
using CalendarViewTests::TestCalendarView;

// The macro is given the bare class name, which the using line above makes visible outside the
// namespace.
KESTROVA_TEST_MAIN(TestCalendarView)
#include "tst_calendar_view.moc"
