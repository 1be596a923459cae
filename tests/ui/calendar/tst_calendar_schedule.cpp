#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "calendar_fixture.h"

#include "ui/calendar/load_more_spinner.h"
#include "ui/calendar/schedule_month_header.h"
#include "ui/calendar/schedule_view.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QScrollBar>

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace CalendarScheduleTests {
using namespace CalendarFixture;

namespace {
ScheduleView *schedule(const Fixture &f)
{
    return f.view.findChild<ScheduleView *>();
}

// A lesson on every weekday of May 2024 at 10:00, and one on 15 May at 14:00.
QList<Appointment> mayLessons()
{
    QList<Appointment> lessons;
    for (QDate day(2024, 5, 1); day.month() == 5; day = day.addDays(1)) {
        if (day.dayOfWeek() <= 5)
            lessons << FakeCalendarSource::lesson(day.toString(QStringLiteral("MMdd")), at(day, 10), 60);
    }
    lessons << FakeCalendarSource::lesson(QStringLiteral("afternoon"), at(kDay, 14), 60);
    return lessons;
}

// The row of a day, and where its lessons sit on screen.
int rowOf(ScheduleView *view, const QDate &date)
{
    const QList<ScheduleRow> &rows = view->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == ScheduleRow::Kind::Day && rows[i].date == date)
            return i;
    }
    return -1;
}

QPoint onScreen(ScheduleView *view, const QRectF &contentRect)
{
    return contentRect.center().toPoint() - QPoint(0, view->scrollBar()->value());
}
} // namespace

class TestCalendarSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAtTheDisplayDateAndTapsRowsAndDays()
    {
        Fixture f{CalendarViewType::Schedule};
        f.source.records = mayLessons();
        QVERIFY(f.show());
        ScheduleView *view = schedule(f);
        QVERIFY(view);
        QCOMPARE(f.view.visibleDates().first(), QDate(2024, 5, 1));
        QCOMPARE(f.view.visibleDates().last(), QDate(2024, 5, 31));

        const int row = rowOf(view, kDay);
        QCOMPARE(view->rows()[row].appointments.size(), 2);
        // The display date's day is the first thing shown.
        QCOMPARE(double(view->scrollBar()->value()), view->frame().tops[row]);

        const CalendarTapDetails lesson =
            f.tap(view, onScreen(view, view->frame().appointmentRect(row, 1)));
        QCOMPARE(lesson.target, CalendarTapDetails::Target::Appointment);
        QCOMPARE(ids(lesson.appointments), QStringList{QStringLiteral("afternoon")});
        QCOMPARE(lesson.date, at(kDay, 14));

        const QPoint dayLabel(20, onScreen(view, view->frame().rowRect(row)).y());
        const CalendarTapDetails day = f.tap(view, dayLabel);
        QCOMPARE(day.target, CalendarTapDetails::Target::ViewHeader);
        QCOMPARE(day.date, at(kDay, 0));

        // Back to the start of the month: its picture heads the list.
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(f.tap(view, QPoint(300, 60)).target, CalendarTapDetails::Target::Header);
    }

    void scrollingToTheEndLoadsTheNextMonthUnderAStripSpinner()
    {
        Fixture f{CalendarViewType::Schedule};
        f.source.records = mayLessons();
        f.source.records << FakeCalendarSource::lesson(QStringLiteral("june"), at(QDate(2024, 6, 3), 9), 60);
        QVERIFY(f.show());
        ScheduleView *view = schedule(f);
        using Range = QPair<QDate, QDate>;
        QCOMPARE(f.source.loads, (QList<Range>{{QDate(2024, 5, 1), QDate(2024, 5, 31)}}));
        QVERIFY(rowOf(view, QDate(2024, 6, 3)) < 0);

        f.source.answerAtOnce = false;
        QSignalSpy changed(&f.view, &CalendarView::viewChanged);
        QTest::keyClick(view, Qt::Key_End);
        QTRY_COMPARE(f.source.loads.size(), 2);
        QCOMPARE(f.source.loads.last(), Range(QDate(2024, 6, 1), QDate(2024, 6, 30)));
        QVERIFY(f.view.isLoading());
        auto *strip = view->findChild<LoadMoreSpinner *>();
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->height(), 50);
        QCOMPARE(strip->geometry().bottom(), view->height() - 1);
        // Scrolling reports the days on screen, so the title can follow.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().first().value<QList<QDate>>().last(), QDate(2024, 5, 31));

        f.source.notify(CalendarDataSource::Change::Add, {});
        QVERIFY(!f.view.isLoading());
        QVERIFY(rowOf(view, QDate(2024, 6, 3)) > 0);
        // Not at the end any more: nothing else is asked for.
        QTest::qWait(20);
        QCOMPARE(f.source.loads.size(), 2);

        // Paging moves to another month and starts the list again there.
        f.source.answerAtOnce = true;
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(f.view.visibleDates().first(), QDate(2024, 6, 1));
        QCOMPARE(f.source.loads.last(), Range(QDate(2024, 6, 1), QDate(2024, 6, 30)));
    }

    void monthHeaderShowsItsPictureAndTitle()
    {
        QCOMPARE(ScheduleMonthHeader::title(QDate(2024, 1, 1)), QStringLiteral("2024年1月"));
        updateGlobalL(lookupAppLocalizations(QLocale(QStringLiteral("en"))));
        const QString english = ScheduleMonthHeader::title(QDate(2025, 12, 1));
        updateGlobalL(nullptr);
        QCOMPARE(english, QStringLiteral("December 2025"));

        Fixture f{CalendarViewType::Schedule};
        f.controller.setDisplayDate(at(QDate(2024, 11, 1), 0));
        const QImage image = f.view.toImage(QSize(600, 400));
        const QColor surface = AppThemeColors::of(&f.view).surface;
        QVERIFY(QColor(image.pixel(5, 5)) != surface);
        QVERIFY(QColor(image.pixel(5, 145)) != surface);
        QCOMPARE(QColor(image.pixel(5, 160)), surface);
        // White writing from (55, 20).
        int white = 0;
        for (int y = 20; y < 44; ++y) {
            for (int x = 40; x < 200; ++x)
                white += QColor(image.pixel(x, y)).lightness() > 240;
        }
        QVERIFY2(white > 30, qPrintable(QString::number(white)));
        for (int y = 20; y < 44; ++y)
            QVERIFY(QColor(image.pixel(50, y)).lightness() < 240);
    }

    // A picture whose foot meets the list ends in the list's own colour, so the dark theme's
    // banner never ends in a pale wave; the other pictures keep their colours.
    void monthPicturesMeetTheListInItsColour()
    {
        for (const AppThemeColors *colors : {&AppThemeColors::light(), &AppThemeColors::dark()}) {
            for (int month : {1, 12}) {
                QImage image(QSize(600, 140), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::magenta);
                QPainter painter(&image);
                ScheduleMonthHeader::paint(painter, QRectF(0, 0, 600, 140), QDate(2027, month, 1), *colors);
                painter.end();
                for (int x : {5, 300, 595})
                    QCOMPARE(QColor(image.pixel(x, 139)), colors->surface);
            }
        }
    }

    // Beside the list, under the scroll bar's see-through track, the pane shows the list's
    // ground, not what was there before.
    void theStripBesideTheScrollBarIsTheListsGround()
    {
        // The application's look: a see-through track.
        AppTheme::apply(*qApp, false);
        Fixture f{CalendarViewType::Schedule};
        f.source.records = mayLessons();
        f.source.notify(CalendarDataSource::Change::Add, f.source.records);
        QVERIFY(f.show());
        ScheduleView *view = schedule(f);
        auto *bar = view->findChild<QScrollBar *>(QStringLiteral("calendarScheduleScrollBar"));
        QTRY_VERIFY(bar->isVisible());
        // The handle at the top, the bare track below it.
        bar->setValue(bar->minimum());
        const QImage image = view->grab().toImage();
        const QColor surface = AppThemeColors::of(view).surface;
        const int x = view->width() - bar->width() / 2;
        for (int y = view->height() / 2; y < view->height(); y += 17)
            QCOMPARE(QColor(image.pixel(x, y)), surface);
    }
};

} // namespace CalendarScheduleTests
using CalendarScheduleTests::TestCalendarSchedule;

KESTROVA_TEST_MAIN(TestCalendarSchedule)
#include "tst_calendar_schedule.moc"
