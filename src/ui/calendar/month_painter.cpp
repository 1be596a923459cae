/*
 * Paints the month view from a ready-made frame: background, weekday names, day cells with their
 * dots, grid lines, the selection outline and, if there is room for it, the agenda of the selected
 * day. appointmentsByDay groups the lessons by date as positions in the context's list, and paint
 * hands that map to both the cells and the agenda. The scroll offset moves the agenda rows alone.
 */
#include "ui/calendar/month_painter.h"

#include "core/calendar/calendar_texts.h"
#include "core/calendar/day_segments.h"
#include "core/l10n/app_localizations.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/calendar_style.h"
#include "ui/calendar/default_calendar_painters.h"
#include "ui/calendar/month_frame.h"

#include <QPainter>

namespace MonthPainter {

namespace {
constexpr double kDotSize = 6;
constexpr double kDotGap = 4;

void paintWeekdays(QPainter &painter, const MonthFrame &frame, const CalendarContext &context,
                   const CalendarStyle &style)
{
    painter.setFont(style.font(11, QFont::Medium, 0.2));
    painter.setPen(style.colors.textMute);
    // The names come from the first seven visible dates, so they follow whichever weekday the
    // dates begin with.
    for (int column = 0; column < 7 && column < context.dates.size(); ++column) {
        const QRectF box(frame.columnLeft(column), 0, frame.columnWidth(column),
                         MonthFrame::kWeekdayRowHeight);
        painter.drawText(box, Qt::AlignCenter,
                         CalendarTexts::format(context.dates[column].startOfDay(),
                                               context.month.dayFormat, context.locale));
    }
}

void paintCell(QPainter &painter, const QRectF &cell, const QDate &date, bool otherMonth,
               const CalendarContext &context, const CalendarStyle &style,
               const QList<int> &appointments)
{
    const bool isToday = date == context.today();
    const QRectF number(cell.left(), cell.top() + 6, cell.width(), 24);
    if (isToday) {
        // The disc shrinks with a narrow cell: at 20 wide it is 16 across, which leaves 2 on
        // either side.
        const double side = qMin(24.0, cell.width() - 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.today);
        painter.drawEllipse(QRectF(number.center().x() - side / 2, number.center().y() - side / 2,
                                   side, side));
    }
    painter.setFont(style.font(13, isToday ? QFont::DemiBold : QFont::Medium));
    // Today wins over the other-month colour, because the number has to stand out against the
    // disc.
    painter.setPen(isToday      ? style.onToday
                   : otherMonth ? style.colors.textMute
                                : style.colors.textPrimary);
    painter.drawText(number, Qt::AlignCenter, QString::number(date.day()));

    const int dots = qMin(int(appointments.size()), context.month.appointmentDisplayCount);
    // The dots start 35 below the cell's top, so a low cell shows its number alone. A display
    // count of zero also ends here.
    if (dots <= 0 || cell.height() < 40)
        return;
    // Three dots take 3 x 6 + 2 x 4 = 26, so in a cell centred on 50 they start at 37, 47 and 57.
    const double width = dots * kDotSize + (dots - 1) * kDotGap;
    double x = cell.center().x() - width / 2;
    const double y = number.bottom() + 5;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
        QColor color = context.appointments[appointments[i]].color;
        if (!color.isValid())
            color = style.colors.primary;
        // Scaling the alpha, rather than setting it, keeps an already see-through colour fainter
        // than an opaque one.
        if (otherMonth)
            color.setAlphaF(color.alphaF() * 0.5);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(x, y, kDotSize, kDotSize));
        x += kDotSize + kDotGap;
    }
}

void monthPainterPaintGrid(QPainter &painter, const MonthFrame &frame, const CalendarContext &context,
               const CalendarStyle &style, const QHash<QDate, QList<int>> &byDay)
{
    const int month = context.displayDate.month();
    // A collapsed month shows one week of any month: nothing in it is "another month".
    const bool collapsed = frame.weeks < 6;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < context.dates.size(); ++i) {
        const QDate &date = context.dates[i];
        const bool otherMonth = !collapsed && date.month() != month;
        // A skipped date still holds its place, since cellRect goes by the index; its cell stays
        // blank within the grid lines.
        if (otherMonth && !context.month.showLeadingAndTrailingDates)
            continue;
        paintCell(painter, frame.cellRect(i), date, otherMonth, context, style, byDay.value(date));
    }

    // The lines come after all the cells, so no cell content covers them, and without antialiasing
    // they stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(style.cellBorder, 1));
    for (int row = 0; row <= frame.weeks; ++row) {
        const double y = MonthFrame::kWeekdayRowHeight + row * frame.rowHeight - 0.5;
        painter.drawLine(QPointF(0, y), QPointF(frame.size.width(), y));
    }
    for (int column = 1; column < 7; ++column) {
        const double x = frame.columnLeft(column) - 0.5;
        painter.drawLine(QPointF(x, MonthFrame::kWeekdayRowHeight), QPointF(x, frame.gridBottom()));
    }

    // A selected day outside the visible dates gives -1 as well, and then no outline is drawn.
    const int selected = context.selectedDate.isValid()
                             ? int(context.dates.indexOf(context.selectedDate.date()))
                             : -1;
    if (selected >= 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(style.colors.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The grid lines run half a pixel before each edge, so those on the right and bottom fall
        // inside the cell. The larger inset there keeps the outline evenly clear of them.
        painter.drawRoundedRect(frame.cellRect(selected).adjusted(1.25, 1.25, -1.75, -1.75), 6, 6);
    }
}

} // namespace

// Looks only at the selected date, not at whether that day has lessons; the caller must have found
// the day empty first.
QString agendaPlaceholder(const CalendarContext &context)
{
    // "No lessons today" only for today; another chosen day just has none.
    if (!context.selectedDate.isValid())
        return CalendarTexts::noSelectedDate();
    return context.selectedDate.date() == context.today() ? CalendarTexts::noEvents() : L()->monthNoLessons();
}

namespace {

void monthPainterPaintAgenda(QPainter &painter, const MonthFrame &frame, const CalendarContext &context,
                 const CalendarStyle &style, const QList<int> &appointments, double scroll)
{
    painter.save();
    // Rows scrolled partly past the agenda's top would otherwise paint over the weeks above.
    painter.setClipRect(frame.agenda, Qt::IntersectClip);
    painter.fillRect(frame.agenda, style.colors.surface);
    if (!context.selectedDate.isValid() || appointments.isEmpty()) {
        const QString text = agendaPlaceholder(context);
        const MonthViewSettings &month = context.month;
        const QFont font = style.font(month.agendaPlaceholderPixelSize > 0
                                          ? month.agendaPlaceholderPixelSize
                                          : 14);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        // Adds 8 on the left and right and 4 above and below, as padding for the optional
        // background.
        const QSizeF textSize(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
        const QRectF box(frame.agenda.center() - QPointF(textSize.width(), textSize.height()) / 2,
                         textSize);
        if (month.agendaPlaceholderBackground.isValid()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(month.agendaPlaceholderBackground);
            painter.drawRoundedRect(box, 6, 6);
        }
        painter.setPen(month.agendaPlaceholderColor.isValid() ? month.agendaPlaceholderColor
                                                              : style.colors.textMute);
        painter.drawText(box, Qt::AlignCenter, text);
    } else {
        const auto &painterFn = context.appointmentPainter
                                    ? context.appointmentPainter
                                    : DefaultCalendarPainters::paintAppointment;
        for (int row = 0; row < appointments.size(); ++row) {
            // Rows lie 60 apart. With the agenda's top at 400 and a scroll of 120, row 0 spans 290
            // to 340 and is skipped, while row 2 starts at 410 and is drawn.
            const QRectF rect = frame.agendaRow(row, scroll);
            if (rect.intersects(frame.agenda))
                painterFn(painter, rect, context.appointments[appointments[row]],
                          AppointmentPaintForm::MonthAgenda, style.colors);
        }
    }
    painter.restore();
    // Drawn after the restore because the line sits just above the agenda, where the clip would
    // cut it off.
    painter.setPen(QPen(style.colors.borderSoft, 1));
    painter.drawLine(QPointF(0, frame.agenda.top() - 0.5),
                     QPointF(frame.size.width(), frame.agenda.top() - 0.5));
}
} // namespace

// A lesson goes under the date of each segment it is split into, so one that runs past midnight
// can appear on two days. Lessons are visited in list order, so each day's list keeps the order of
// context.appointments.
QHash<QDate, QList<int>> appointmentsByDay(const CalendarContext &context)
{
    QHash<QDate, QList<int>> byDay;
    for (int i = 0; i < context.appointments.size(); ++i) {
        const Appointment &appointment = context.appointments[i];
        for (const DaySegment &segment : DaySegments::split(appointment.start, appointment.end))
            byDay[segment.date].append(i);
    }
    return byDay;
}

// byDay must be built from this same context: its numbers index context.appointments directly, and
// after a change to that list they could point at the wrong lesson or past its end.
void paint(QPainter &painter, const MonthFrame &frame, const CalendarContext &context,
           const CalendarStyle &style, const QHash<QDate, QList<int>> &byDay, double agendaScroll)
{
    painter.fillRect(QRectF(QPointF(0, 0), frame.size), style.colors.surface);
    paintWeekdays(painter, frame, context, style);
    monthPainterPaintGrid(painter, frame, context, style, byDay);
    if (!frame.agenda.isEmpty()) {
        // Only the date part of the selection counts. A day without lessons yields an empty list,
        // which makes the agenda show its placeholder.
        const QList<int> selected = context.selectedDate.isValid()
                                        ? byDay.value(context.selectedDate.date())
                                        : QList<int>{};
        monthPainterPaintAgenda(painter, frame, context, style, selected, agendaScroll);
    }
}

} // namespace MonthPainter
