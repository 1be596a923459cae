#pragma once

#include <QColor>
#include <QString>

struct MonthViewSettings {
    // 6, or 1 when the month is collapsed to the selected week.
    int numberOfWeeksInView = 6;
    int appointmentDisplayCount = 4;
    QString dayFormat = QStringLiteral("EE");
    bool showLeadingAndTrailingDates = true;
    bool showAgenda = false;
    // Share of the calendar's height given to the agenda under the month.
    double agendaHeightFraction = 0.4;
    // The agenda's empty-day text; invalid colours and a size of 0 take the theme's.
    QColor agendaPlaceholderColor;
    QColor agendaPlaceholderBackground;
    int agendaPlaceholderPixelSize = 0;

    bool operator==(const MonthViewSettings &) const = default;
};
