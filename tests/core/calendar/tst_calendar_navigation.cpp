/*
 * Checks which dates a calendar view shows, how paging moves the display date, and how date
 * patterns turn into text. The visible dates and the texts come from plain functions called with
 * all their inputs. Paging runs through a controller, whose view and number of month weeks must be
 * set first because they decide the size of a step. Data rows give the view as a number that is
 * cast to CalendarViewType, so renumbering that enum changes what the rows test.
 */
#include "test_registry.h"
#include "core/calendar/calendar_controller.h"
#include "core/calendar/calendar_dates.h"
#include "core/calendar/calendar_texts.h"

#include <QSignalSpy>
#include <QTest>

using Dates = QList<QDate>;

class TestCalendarNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void visibleDates_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QDate>("displayDate");
        QTest::addColumn<QList<int>>("nonWorkingDays");
        QTest::addColumn<int>("monthWeeks");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("count");

        const QDate wednesday(2024, 5, 15);
        QTest::newRow("day") << 0 << wednesday << QList<int>{6, 7} << 6 << wednesday << wednesday << 1;
        QTest::newRow("week starts on Monday")
            << 1 << wednesday << QList<int>{6, 7} << 6 << QDate(2024, 5, 13) << QDate(2024, 5, 19) << 7;
        // Sunday closes the week that began on Monday the 13th and does not open a new one. An
        // implementation that starts weeks on Sunday fails here.
        QTest::newRow("week of a Sunday")
            << 1 << QDate(2024, 5, 19) << QList<int>{} << 6 << QDate(2024, 5, 13) << QDate(2024, 5, 19) << 7;
        QTest::newRow("work week") << 2 << wednesday << QList<int>{6, 7} << 6 << QDate(2024, 5, 13)
                                   << QDate(2024, 5, 17) << 5;
        // Day numbers are Qt's, from 1 for Monday to 7 for Sunday. Only Monday is off here, so the
        // weekend stays and six days remain, from the 14th to the 19th.
        QTest::newRow("work week, Monday off")
            << 2 << wednesday << QList<int>{1} << 6 << QDate(2024, 5, 14) << QDate(2024, 5, 19) << 6;
        // Leaving out all seven days would give an empty view, so the full week is shown instead.
        QTest::newRow("work week with no working day shows the week")
            << 2 << wednesday << QList<int>{1, 2, 3, 4, 5, 6, 7} << 6 << QDate(2024, 5, 13)
            << QDate(2024, 5, 19) << 7;
        // May 2024 begins on a Wednesday: two leading days from April.
        QTest::newRow("month") << 3 << wednesday << QList<int>{6, 7} << 6 << QDate(2024, 4, 29)
                               << QDate(2024, 6, 9) << 42;
        // 1 April 2024 is a Monday, so no leading days are added. Six full weeks are still shown:
        // 42 days, running to 12 May.
        QTest::newRow("month starting on a Monday")
            << 3 << QDate(2024, 4, 10) << QList<int>{} << 6 << QDate(2024, 4, 1) << QDate(2024, 5, 12) << 42;
        // With one month week, the view shows the week around the display date, not the first week
        // of the month.
        QTest::newRow("collapsed month") << 3 << wednesday << QList<int>{} << 1 << QDate(2024, 5, 13)
                                         << QDate(2024, 5, 19) << 7;
        // The timeline month has exactly the days of the month, without filling up to whole weeks;
        // February 2024 has 29.
        QTest::newRow("timeline month") << 7 << QDate(2024, 2, 10) << QList<int>{} << 6
                                        << QDate(2024, 2, 1) << QDate(2024, 2, 29) << 29;
        QTest::newRow("schedule starts with the month") << 8 << wednesday << QList<int>{} << 6
                                                        << QDate(2024, 5, 1) << QDate(2024, 5, 31) << 31;
    }

    void visibleDates()
    {
        QFETCH(int, view);
        QFETCH(QDate, displayDate);
        QFETCH(QList<int>, nonWorkingDays);
        QFETCH(int, monthWeeks);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, count);
        const Dates dates = CalendarDates::visibleDates(CalendarViewType(view), displayDate,
                                                        nonWorkingDays, monthWeeks);
        QCOMPARE(dates.size(), count);
        QCOMPARE(dates.first(), first);
        QCOMPARE(dates.last(), last);
        // The count below 7 leaves out the row in which every day is off, since its full week
        // contains non-working days on purpose.
        if (CalendarViewType(view) == CalendarViewType::WorkWeek && count < 7) {
            for (const QDate &date : dates)
                QVERIFY(!nonWorkingDays.contains(date.dayOfWeek()));
        }
    }

    void forwardAndBackwardMoveByTheView_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("monthWeeks");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("forward");
        QTest::addColumn<QDate>("backward");
        const QDate from(2024, 1, 31);
        QTest::newRow("day") << 0 << 6 << from << QDate(2024, 2, 1) << QDate(2024, 1, 30);
        QTest::newRow("week") << 1 << 6 << from << QDate(2024, 2, 7) << QDate(2024, 1, 24);
        QTest::newRow("work week") << 2 << 6 << from << QDate(2024, 2, 7) << QDate(2024, 1, 24);
        // February 2024 has no 31st, so the step ends on its last day, the 29th. December has one,
        // so going back keeps the day.
        QTest::newRow("month clamps the day") << 3 << 6 << from << QDate(2024, 2, 29) << QDate(2023, 12, 31);
        QTest::newRow("collapsed month pages by week")
            << 3 << 1 << from << QDate(2024, 2, 7) << QDate(2024, 1, 24);
    }

    void forwardAndBackwardMoveByTheView()
    {
        QFETCH(int, view);
        QFETCH(int, monthWeeks);
        QFETCH(QDate, from);
        QFETCH(QDate, forward);
        QFETCH(QDate, backward);
        CalendarController controller;
        controller.setView(CalendarViewType(view));
        controller.setMonthWeeks(monthWeeks);
        // A time other than midnight shows that paging changes the date alone and keeps the time
        // of day.
        const QDateTime start(from, QTime(9, 30));
        controller.setDisplayDate(start);
        // Listening starts after the first setDisplayDate, so that call is not in the count below.
        QSignalSpy moved(&controller, &CalendarController::displayDateChanged);

        controller.forward();
        QCOMPARE(controller.displayDate(), QDateTime(forward, QTime(9, 30)));
        // Back to the start before the second step: after clamping, a step back from 29 February
        // would not reach 31 December.
        controller.setDisplayDate(start);
        controller.backward();
        QCOMPARE(controller.displayDate(), QDateTime(backward, QTime(9, 30)));
        // One signal each for the step forward, the return to the start and the step back.
        QCOMPARE(moved.size(), 3);
    }

    // Paging moves the display date only; the selected date and its time stay, even when both
    // began at the same value.
    void selectionIsKeptWhilePaging()
    {
        CalendarController controller;
        const QDateTime selected(QDate(2024, 5, 15), QTime(14, 30));
        controller.setSelectedDate(selected);
        controller.setDisplayDate(selected);
        controller.forward();
        QCOMPARE(controller.selectedDate(), selected);
    }

    void formatsDateLetters_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("24-hour") << "zh_CN" << "HH:mm" << "14:05";
        // The marker stands where the pattern has the letter a, and its presence goes with the
        // 12-hour count: 14:05 becomes 2:05.
        QTest::newRow("zh marker first") << "zh_CN" << "ah:mm" << "下午2:05";
        QTest::newRow("en marker first") << "en_US" << "ah:mm" << "PM2:05";
        QTest::newRow("zh weekday") << "zh_CN" << "EEE" << "周三";
        // Two letters give the same short name as three, not a name cut to "We".
        QTest::newRow("en weekday, two letters") << "en_US" << "EE" << "Wed";
        QTest::newRow("day of month") << "en_US" << "d" << "15";
        // Text between single quotes is copied as it is and the quotes are dropped, so the t and h
        // are not read as pattern letters.
        QTest::newRow("quoted text") << "en_US" << "d'th'" << "15th";
    }

    void formatsDateLetters()
    {
        QFETCH(QString, locale);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        const QDateTime time(QDate(2024, 5, 15), QTime(14, 5));
        QCOMPARE(CalendarTexts::format(time, pattern, QLocale(locale)), expected);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestCalendarNavigation)
#include "tst_calendar_navigation.moc"
