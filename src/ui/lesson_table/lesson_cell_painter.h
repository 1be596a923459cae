#pragma once

#include "ui/calendar/calendar_painters.h"

#include <QColor>
#include <QList>
#include <QString>

class QPainter;
class QRectF;

// How a lesson looks on the timetable: the cell of the time-slot views, the agenda row under
// the month, and the tag badges both carry.
namespace LessonCellPainter {

// One badge of a tag string, decoded once and kept.
struct TagBadge {
    QColor color;
    QColor textColor;
    // One of the twelve icon keys, else empty.
    QString icon;
    // The label's first user-perceived character when there is no icon; may be empty.
    QString text;
    double width = 0;
};

inline constexpr double badgeHeight = 12;
inline constexpr double badgeGap = 1;

// The badges of a tag string in its order; none for an empty one.
const QList<TagBadge> &tagBadges(const QString &tagString);
double badgesWidth(const QList<TagBadge> &badges);
// Draws the badges left to right from topLeft.
void paintTagBadges(QPainter &painter, const QPointF &topLeft, const QList<TagBadge> &badges);

// The calendar's appointment painter for the timetable.
void paint(QPainter &painter, const QRectF &rect, const Appointment &appointment,
           AppointmentPaintForm form, const AppThemeColors &colors);

// " (hh:mm AM-hh:mm PM)": English twelve-hour times in any language.
QString agendaTimeRange(const QDateTime &start, const QDateTime &end);

} // namespace LessonCellPainter
