#include "ui/calendar/default_calendar_painters.h"

#include "ui/calendar/wrapped_text_cache.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace DefaultCalendarPainters {

namespace {
constexpr double kLineSpacing = 1.1;

WrappedTextCache &textCache()
{
    static WrappedTextCache cache;
    return cache;
}

QColor fillOf(const Appointment &appointment, const AppThemeColors &colors)
{
    return appointment.color.isValid() ? appointment.color : colors.primary;
}

QFont titleFont(const QPainter &painter, int pixelSize, int weight)
{
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

void paintSlot(QPainter &painter, const QRectF &rect, const Appointment &appointment,
               const AppThemeColors &colors)
{
    const QRectF box = rect.adjusted(1, 1, -1, -1);
    if (box.width() < 2 || box.height() < 2)
        return;
    const double radius = qMin(8.0, qMin(box.width(), box.height()) / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 10));
    painter.drawRoundedRect(box.translated(0, 1), radius, radius);
    painter.setBrush(fillOf(appointment, colors));
    painter.drawRoundedRect(box, radius, radius);

    const bool narrow = box.width() < 50;
    const int pixelSize = narrow ? 10 : 11;
    const int maxLines = qBound(1, int(box.height() / (kLineSpacing * pixelSize)), 99);
    const QRectF textBox = box.adjusted(narrow ? 1 : 4, 2, narrow ? -1 : -4, -2);
    const QFont font = titleFont(painter, pixelSize, QFont::DemiBold);
    const auto &block = textCache().block(appointment.subject, font, int(textBox.width()),
                                          maxLines, kLineSpacing, !narrow);
    painter.save();
    painter.setClipRect(box);
    painter.setFont(font);
    painter.setPen(Qt::white);
    WrappedTextCache::drawCentered(painter, textBox, block);
    painter.restore();

    if (appointment.belongsToSeries() && box.width() >= 24 && box.height() >= 14)
        paintRepeatMark(painter, box.topRight() + QPointF(-3, 3), 9, QColor(255, 255, 255, 217));
}

void paintAgendaRow(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                    const AppThemeColors &colors)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillOf(appointment, colors));
    painter.drawRoundedRect(rect, 10, 10);

    // Always English 12-hour times here, whatever the text language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString times = QStringLiteral(" (") % english.toString(appointment.start, u"hh:mm AP")
                          % QLatin1Char('-') % english.toString(appointment.end, u"hh:mm AP")
                          % QLatin1Char(')');
    const QFont title = titleFont(painter, 15, QFont::Medium);
    const QFont time = titleFont(painter, 10, QFont::Normal);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF timeMetrics(time);
    const double textWidth = rect.width() - 40;
    const double height = titleMetrics.height() + timeMetrics.height();
    const double top = rect.center().y() - height / 2;

    painter.setPen(Qt::white);
    painter.setFont(title);
    painter.drawText(QRectF(rect.left() + 20, top, textWidth, titleMetrics.height()),
                     Qt::AlignCenter,
                     titleMetrics.elidedText(appointment.subject, Qt::ElideRight, textWidth));
    painter.setFont(time);
    painter.drawText(QRectF(rect.left() + 20, top + titleMetrics.height(), textWidth,
                            timeMetrics.height()),
                     Qt::AlignCenter, times);
    if (appointment.belongsToSeries())
        paintRepeatMark(painter, rect.topRight() + QPointF(-10, 6), 12, Qt::white);
}
} // namespace

void paintAppointment(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                      AppointmentPaintForm form, const AppThemeColors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (form == AppointmentPaintForm::Slot)
        paintSlot(painter, rect, appointment, colors);
    else
        paintAgendaRow(painter, rect, appointment, colors);
    painter.restore();
}

void paintTimeRegion(QPainter &painter, const QRectF &rect, const TimeRegion &region,
                     const AppThemeColors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = region.color;
    if (!fill.isValid()) {
        fill = colors.textMute;
        fill.setAlphaF(0.12);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF band = rect.adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(band, 4, 4);
    if (!region.text.isEmpty() && band.height() >= 14) {
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(colors.textSub);
        const QFontMetricsF metrics(font);
        painter.drawText(band, Qt::AlignCenter,
                         metrics.elidedText(region.text, Qt::ElideRight, band.width() - 4));
    }
    painter.restore();
}

void paintRepeatMark(QPainter &painter, const QPointF &topRight, double size, const QColor &color)
{
    const QRectF box(topRight.x() - size, topRight.y(), size, size);
    const QRectF ring = box.adjusted(1, 1, -1, -1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, qMax(1.0, size / 8), Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(ring, 40 * 16, 280 * 16);
    // Arrow head at the open end of the ring.
    const double angle = qDegreesToRadians(40.0);
    const QPointF tip(ring.center().x() + ring.width() / 2 * qCos(angle),
                      ring.center().y() - ring.height() / 2 * qSin(angle));
    const double head = size * 0.35;
    QPainterPath arrow;
    arrow.moveTo(tip + QPointF(-head, -head * 0.1));
    arrow.lineTo(tip);
    arrow.lineTo(tip + QPointF(head * 0.1, -head));
    painter.drawPath(arrow);
    painter.restore();
}

} // namespace DefaultCalendarPainters
