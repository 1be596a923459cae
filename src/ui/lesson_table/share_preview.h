#pragma once

#include "core/calendar/calendar_data_source.h"
#include "core/calendar/time_region.h"
#include "ui/calendar/calendar_painters.h"

#include <QImage>
#include <QPointer>
#include <QSize>

class NewLessonDateSource;

// What the timetable's share page draws and decides, apart from its widgets.
namespace SharePreview {

// An "available" mark: one hour from start.
TimeRegion mark(const QDateTime &start);
// Equal in every field, so two marks of the same start and end are the same mark.
bool sameMark(const TimeRegion &a, const TimeRegion &b);
// Removes the mark equal to the one starting at start, else appends it; true when added.
bool toggleMark(QList<TimeRegion> &marks, const QDateTime &start);

// The share button: 108 x 52, kept 16 from the sides, 12 from the top and 16 plus the bottom
// inset from the bottom of a body of size body.
inline constexpr QSize buttonSize{108, 52};
QPoint clampButton(QPoint topLeft, QSize body, int bottomInset = 0);
// The bottom-right corner.
QPoint defaultButton(QSize body, int bottomInset = 0);
// Where a released button goes: the nearer side, the top kept.
QPoint snapButton(QPoint topLeft, QSize body);

// The Monday at 00:00 of anchor's week, and the first day of its month at 00:00.
QDateTime weekStart(const QDateTime &anchor);
QDateTime monthStart(const QDateTime &anchor);

// A lesson tile: the lesson's colour, corner radius 4, its title centred in white; blurred
// within the tile when titles are hidden.
void paintLesson(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                 bool hideTitles);
// A mark: green outline and tint, a check and "可约" when there is room.
void paintMark(QPainter &painter, const QRectF &rect, const AppThemeColors &colors);
// The mark's green for a set of colours (lighter on a dark one).
QColor markColor(const AppThemeColors &colors);

// A Gaussian blur (three box passes) of a premultiplied image; outside counts as clear.
QImage blurred(const QImage &image, double sigma);

// The lesson cache as the preview sees it: its records and changes, but never a load and
// never an edit.
class CacheView : public CalendarDataSource {
public:
    explicit CacheView(NewLessonDateSource *cache, QObject *parent = nullptr);

    QList<Appointment> appointments() const override;
    void handleLoadMore(const QDate &firstVisibleDay, const QDate &lastVisibleDay) override;
    QVariant clonePayload(const Appointment &original, const Appointment &copy) const override;
    quintptr recordKey(const Appointment &record) const override;
    QList<bool> holds(const QList<Appointment> &records) const override;

private:
    QPointer<NewLessonDateSource> m_cache;
};

} // namespace SharePreview
