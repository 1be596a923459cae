#pragma once

#include <QLocale>
#include <QString>

// The calendar's own labels and date texts in the language of the application's texts.
namespace CalendarTexts {

// The locale of the global text set, for weekday names and AM/PM markers.
QLocale locale();

QString noEvents();
QString noSelectedDate();

// Formats with date-format letters (d, dd, EE, EEE, EEEE, H, HH, h, hh, mm, a, 'quoted').
QString format(const QDateTime &dateTime, const QString &pattern, const QLocale &locale);

} // namespace CalendarTexts
