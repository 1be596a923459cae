// Not a benchmark: grabs a dense week as the timetable paints it (its lesson and rest painters),
// light and dark, at two window sizes, each after a resize from another size, the whole day
// and its hours from 7 to 21 (taller blocks), into the folder given, so that a change to how
// the week is painted can be compared pixel for pixel:
//   grab_week <folder>            writes week-<light|dark>-<w>x<h>[-tall].png
//   grab_week <folder> <other>    also compares each with the same file in other
//   grab_week --resizes <n>       times n resizes of the week, each until it has painted
//   grab_week --drag <n>          the same, each to a width not seen before, as a dragged edge does
#include "core/util/local_zone.h"
#include "static_calendar_source.h"
#include "ui/app/app_startup.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/time_slot_view.h"
#include "ui/lesson_table/lesson_cell_painter.h"
#include "ui/lesson_table/rest_time_band_painter.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

namespace {
// Mixes title lengths, tags, states and durations, so that one picture shows the lesson painter
// many kinds of cell. Starts run from 7:00 to 19:45 and the longest lesson can end at 21:45, past
// the last hour of the tall look.
QList<Appointment> denseWeek(const QDate &monday)
{
    static const QList<QColor> colors{QColor(0xFF2563EB), QColor(0xFF16A34A), QColor(0xFFDB2777),
                                      QColor(0xFFF59E0B), QColor(0xFF7C3AED), QColor(0xFF0891B2)};
    // The empty entry gives cells without a tag, and the last one ends in an empty part where the
    // others have a word.
    static const QStringList tags{QString(), QStringLiteral("作业:#2563EB:#FFFFFF:book"),
                                  QStringLiteral("考试:#DC2626:#FFFFFF:star"), QStringLiteral("试:#16A34A:#FFFFFF:")};
    // Pictures from two runs can be compared only because this seed gives both the same lessons.
    QRandomGenerator random(7);
    QList<Appointment> lessons;
    for (int i = 0; i < 420; ++i) {
        Appointment lesson;
        lesson.id = QString::number(i);
        // The first match wins: 35 divides by 7 and by 5 and gets the title with names, 10 gets
        // the English one, and 11 the short one.
        lesson.subject = i % 7 == 0 ? QStringLiteral("钢琴课 %1 李华、张子涵、陈一诺").arg(i % 40)
                         : i % 5 == 0 ? QStringLiteral("Piano lesson %1 with a long title").arg(i)
                                      : QStringLiteral("钢琴课 %1").arg(i % 40);
        const int minute = 7 * 60 + int(random.bounded(13 * 4)) * 15;
        lesson.start = QDateTime(monday.addDays(random.bounded(7)), QTime(minute / 60, minute % 60));
        // Also first match: 36 divides by 9 and by 4 and lasts 30 minutes, 8 lasts 120 and 10
        // lasts 60.
        lesson.end = lesson.start.addSecs(60 * (i % 9 == 0 ? 30 : i % 4 == 0 ? 120 : 60));
        lesson.color = colors[i % colors.size()];
        lesson.states = i % 3 == 1 ? 0 : 1;
        lesson.tags = tags[i % tags.size()];
        if (i % 10 == 0) {
            // A shift by whole weeks keeps the weekday, so each series still shows up in the
            // grabbed week.
            lesson.start = lesson.start.addDays(-70);
            lesson.end = lesson.end.addDays(-70);
            lesson.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
        }
        lessons.append(lesson);
    }
    return lessons;
}
} // namespace

// Exits with 0 when done and nothing differs, 1 when the window or the week is not painted in
// time, 2 without arguments and 3 when a picture differs.
int main(int argc, char *argv[])
{
    LocalZone::pinProcessZone();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: grab_week <folder> [<folder to compare with>]\n");
        return 2;
    }
    AppStartup::prepareLook(app);
    const bool dragging = QString::fromLocal8Bit(argv[1]) == QStringLiteral("--drag");
    // Dragging is a kind of timing, so both options share the loop below and differ only in the
    // sizes they ask for.
    const bool timing = dragging || QString::fromLocal8Bit(argv[1]) == QStringLiteral("--resizes");
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // In the timing modes the first argument is an option, and a folder of that name must not be
    // made.
    if (!timing)
        QDir().mkpath(out.path());
    const QDate monday(2024, 5, 13);
    StaticCalendarSource source;
    source.records = denseWeek(monday);
    CalendarController controller;
    controller.setView(CalendarViewType::Week);
    controller.setDisplayDate(QDateTime(monday.addDays(2), QTime(0, 0)));
    CalendarView view;
    view.setAppointmentPainter(&LessonCellPainter::paint);
    view.setTimeRegionPainter(&RestTimeBandPainter::paint);
    TimeRegion rest;
    rest.start = QDateTime(monday, QTime(12, 0));
    rest.end = QDateTime(monday, QTime(13, 30));
    // Repeats from Monday on, so the one region gives a band on each day of the week.
    rest.recurrenceRule = QStringLiteral("FREQ=DAILY");
    rest.text = QStringLiteral("午休");
    view.setTimeRegions({rest});
    view.setController(&controller);
    view.setDataSource(&source);
    view.resize(1440, 900);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    if (timing) {
        const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
        auto *pane = view.findChild<TimeSlotView *>();
        QList<double> times;
        // Neighbours in this cycle differ, and the first differs from the 1440 by 900 set above,
        // so each step is a real resize.
        const QList<QSize> sizes{QSize(1280, 800), QSize(960, 640), QSize(1440, 900)};
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            // A drag grows both sides at each step, from 960 by 640 at first to 1010 by 670 at
            // step 10, so no size comes twice.
            view.resize(dragging ? QSize(960 + 5 * i, 640 + 3 * i) : sizes[i % sizes.size()]);
            // Delivers the resize and the events it has queued within the timed span, without
            // waiting for the event loop.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // Taken before the wait below, so the figure covers the handling of the events and not
            // that wait. The wait lets the next resize start from a finished week.
            times << double(timer.nsecsElapsed()) / 1e6;
            if (!QTest::qWaitFor([&] { return pane->keepsPicture(); }, 30000)) {
                std::fprintf(stderr, "the week was not painted whole at %dx%d (painting strips: %d, visible: %d)\n",
                             pane->width(), pane->height(), pane->isPaintingStrips(), pane->isVisible());
                return 1;
            }
        }
        std::sort(times.begin(), times.end());
        // With 20 times the median is index 10, the upper of the two middle values.
        std::printf("%d resizes: median %.1f ms, longest %.1f ms\n", count, times[times.size() / 2], times.last());
        return 0;
    }
    int differ = 0;
    // Pairs of tall and dark. With two sizes each, a run makes eight pictures.
    const QList<QPair<bool, bool>> looks{{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto &[tall, dark] : looks) {
        // New settings on each turn, so a look that is not tall gets the default hours again.
        TimeSlotViewSettings hours;
        if (tall) {
            hours.startHour = 7;
            hours.endHour = 21;
        }
        view.setTimeSlotViewSettings(hours);
        AppTheme::apply(app, dark);
        for (const QSize size : {QSize(960, 640), QSize(1280, 800)}) {
            // From another size, as a resize reaches it.
            view.resize(1100, 700);
            // Gives the size in between time to take effect; without it the view might never be
            // laid out at 1100 by 700.
            QTest::qWait(50);
            view.resize(size);
            auto *pane = view.findChild<TimeSlotView *>();
            // The pane can be partly painted for a while, so the grab waits until it holds a whole
            // picture.
            if (!QTest::qWaitFor([&] { return pane->keepsPicture(); }, 30000))
                return 1;
            QTest::qWait(50);
            const QImage grab = view.grab().toImage();
            // The name is also the key for the comparison, so both folders must use the same
            // pattern, as in week-dark-1280x800-tall.png.
            const QString name = QStringLiteral("week-%1-%2x%3%4.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(tall ? QStringLiteral("-tall") : QString());
            grab.save(out.filePath(name));
            if (argc < 3)
                continue;
            // A loaded PNG may have another pixel format than the grab, so it is converted first.
            // A file that cannot be read gives a null image, which the size check below catches.
            const QImage other = QImage(QDir(QString::fromLocal8Bit(argv[2])).filePath(name))
                                     .convertToFormat(grab.format());
            int pixels = 0;
            if (other.size() != grab.size()) {
                // Marks pictures that cannot be compared pixel by pixel. Being non-zero, it counts
                // as a difference.
                pixels = -1;
            } else {
                for (int y = 0; y < grab.height(); ++y)
                    for (int x = 0; x < grab.width(); ++x)
                        pixels += grab.pixel(x, y) != other.pixel(x, y);
            }
            std::printf("%s: %d pixels differ\n", qPrintable(name), pixels);
            // Counts pictures, not pixels.
            differ += pixels != 0;
        }
    }
    return differ == 0 ? 0 : 3;
}
