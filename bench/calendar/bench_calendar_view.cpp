// Repaint cost of the week view with 500 lessons. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_calendar_view
#include "core/calendar/calendar_data_source.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/time_slot_view.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {
// Filling `records` tells nobody. A view that already shows this source learns of a change through
// `notify`, which the relayout bench calls itself.
class StaticSource : public CalendarDataSource {
public:
    QList<Appointment> records;
    QList<Appointment> appointments() const override { return records; }
};

// Starts fall on quarter hours from 6:00 to 20:45 and lessons last 30 to 120 minutes, so the
// latest can end at 22:45, past the last hour the view shows.
QList<Appointment> weekOfLessons(const QDate &monday, int count)
{
    static const QList<QColor> colors{QColor(0xFF2563EB), QColor(0xFF16A34A), QColor(0xFFDB2777),
                                      QColor(0xFFF59E0B), QColor(0xFF7C3AED), QColor(0xFF0891B2)};
    // A fixed seed, so that runs can be compared on the same week.
    QRandomGenerator random(42);
    QList<Appointment> lessons;
    for (int i = 0; i < count; ++i) {
        Appointment lesson;
        lesson.id = QString::number(i);
        lesson.subject = QStringLiteral("Lesson %1 with a student").arg(i);
        // A draw of 10 gives 360 + 150 = 510 minutes, which is 8:30.
        const int minute = 6 * 60 + int(random.bounded(15 * 4)) * 15;
        lesson.start = QDateTime(monday.addDays(random.bounded(7)), QTime(minute / 60, minute % 60));
        lesson.end = lesson.start.addSecs(60 * (30 + 15 * int(random.bounded(7))));
        lesson.color = colors[i % colors.size()];
        // Every tenth one weekly, so expansion is part of the load.
        if (i % 10 == 0) {
            // Seventy days are ten whole weeks: the weekday stays, and the weekly rule puts an
            // occurrence back on the day first drawn.
            lesson.start = lesson.start.addDays(-70);
            lesson.end = lesson.end.addDays(-70);
            lesson.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
        }
        lessons.append(lesson);
    }
    return lessons;
}
} // namespace

class BenchCalendarView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this once before the benches, which all share this one view, so each has to leave
    // it as it found it.
    void initTestCase()
    {
        m_source.records = weekOfLessons(QDate(2024, 5, 13), 500);
        m_controller.setView(CalendarViewType::Week);
        m_controller.setDisplayDate(QDateTime(QDate(2024, 5, 15), QTime(0, 0)));
        TimeSlotViewSettings settings;
        settings.startHour = 6;
        settings.endHour = 22;
        m_view.setTimeSlotViewSettings(settings);
        m_view.setController(&m_controller);
        m_view.setDataSource(&m_source);
        m_view.resize(1280, 800);
        m_view.show();
        // A hidden widget ignores `repaint()`, so the benches would time nothing without this
        // wait.
        QVERIFY(QTest::qWaitForWindowExposed(&m_view));
    }

    // What a scroll or a hover costs: the pane repaints from its laid-out lessons.
    void repaintWeek()
    {
        auto *pane = m_view.findChild<TimeSlotView *>();
        QVERIFY(pane);
        // `repaint()` paints before it returns, while `update()` would only queue a paint and
        // merge repeated requests.
        QBENCHMARK {
            pane->repaint();
        }
    }

    // A new week or new data: expansion and layout, then one paint.
    void relayoutAndRepaintWeek()
    {
        auto *pane = m_view.findChild<TimeSlotView *>();
        // The reset belongs inside the measured body: ahead of it, only the first pass could meet
        // changed data.
        QBENCHMARK {
            m_source.notify(CalendarDataSource::Change::Reset, {});
            pane->repaint();
        }
    }

    // Every pointer move of a drag: the week with a ghost and its time indicator.
    void repaintWeekWhileDragging()
    {
        auto *pane = m_view.findChild<TimeSlotView *>();
        const TimeSlotFrame frame = pane->frame();
        // Down Wednesday's first column until a lesson answers the tap.
        QPoint from;
        // Day 2 is Wednesday, counting from Monday as 0. The spy is new for each click, so its
        // first signal belongs to that click, and the target is checked because a tap can report
        // something other than a lesson.
        for (int y = int(frame.headerHeight) + 4; y < pane->height() && from.isNull(); y += 4) {
            QSignalSpy tapped(&m_view, &CalendarView::tapped);
            QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(int(frame.dayLeft(2)) + 4, y));
            if (!tapped.isEmpty()
                && tapped.first().first().value<CalendarTapDetails>().target
                       == CalendarTapDetails::Target::Appointment)
                from = QPoint(int(frame.dayLeft(2)) + 4, y);
        }
        QVERIFY(!from.isNull());
        QTest::mousePress(pane, Qt::LeftButton, {}, from);
        QTest::mouseMove(pane, from + QPoint(frame.dayWidth(2), 40));
        // Makes sure a drag is under way, one day to the right and 40 pixels down; otherwise the
        // loop would time a plain repaint.
        QVERIFY(pane->ghost().has_value());
        QBENCHMARK {
            pane->repaint();
        }
        // Back to the press point before letting go, so the drop does not land a day later in the
        // view the next bench uses.
        QTest::mouseMove(pane, from);
        QTest::mouseRelease(pane, Qt::LeftButton, {}, from);
    }

    // Paints into an image of the window's size. Setting up the painter is part of each measured
    // pass.
    void renderWeekOffscreen()
    {
        QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
        QBENCHMARK {
            QPainter painter(&image);
            m_view.renderView(&painter, image.size());
        }
    }

private:
    StaticSource m_source;
    CalendarController m_controller;
    // Declared last and so destroyed first, while the source and controller it was given pointers
    // to still exist.
    CalendarView m_view;
};

QTEST_MAIN(BenchCalendarView)
#include "bench_calendar_view.moc"
