#include "ui/calendar/default_calendar_painters.h"

#include "core/util/date_time_util.h"
#include "core/util/icu_date_format.h"
#include "ui/calendar/wrapped_text_cache.h"

#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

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

QFont defaultCalendarPaintersTitleFont(const QPainter &painter, int pixelSize, int weight)
{
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// A cell's title font. Deriving it afresh for each of hundreds of cells costs a font lookup each.
const QFont &slotFont(const QPainter &painter, int pixelSize)
{
    struct Derived {
        QFont base;
        int pixelSize = 0;
        QFont font;
    };
    static Derived cache[2];
    Derived &entry = cache[pixelSize & 1];
    if (entry.pixelSize != pixelSize || !(entry.base == painter.font())
        || entry.base.resolveMask() != painter.font().resolveMask()) {
        entry = {painter.font(), pixelSize, defaultCalendarPaintersTitleFont(painter, pixelSize, QFont::DemiBold)};
    }
    return entry.font;
}

// A smooth disc of the colour, cut into the four corners of opaque cells.
const QImage &cornerSprite(int radius, const QColor &color, double dpr)
{
    static QHash<quint64, QImage> sprites;
    const quint64 key = (quint64(color.rgba()) << 24) | (quint64(radius) << 8) | quint64(dpr * 8);
    auto found = sprites.constFind(key);
    if (found != sprites.cend())
        return *found;
    if (sprites.size() > 256)
        sprites.clear();
    const int side = qCeil(2 * radius * dpr);
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, side, side));
    painter.end();
    return *sprites.insert(key, sprite);
}

// An antialiased rounded rectangle is a full path fill, and hundreds per frame are too slow.
// An opaque one on whole pixels is two plain rectangles and four corners cut from a sprite.
void fillRounded(QPainter &painter, const QRectF &box, int radius, const QColor &color)
{
    // See-through (a drag's ghost or its dimmed source), the overlapping pieces would show.
    if (color.alpha() < 255 || radius < 1 || painter.opacity() < 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(box, radius, radius);
        return;
    }
    // Three bands that do not overlap: every pixel is written once.
    const double d = 2 * radius;
    painter.fillRect(QRectF(box.left() + radius, box.top(), box.width() - d, radius), color);
    painter.fillRect(QRectF(box.left(), box.top() + radius, box.width(), box.height() - d), color);
    painter.fillRect(QRectF(box.left() + radius, box.bottom() - radius, box.width() - d, radius),
                     color);
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage &sprite = cornerSprite(radius, color, dpr);
    const double half = sprite.width() / 2.0;
    const double r = radius;
    painter.drawImage(QRectF(box.left(), box.top(), r, r), sprite, QRectF(0, 0, half, half));
    painter.drawImage(QRectF(box.right() - r, box.top(), r, r), sprite, QRectF(half, 0, half, half));
    painter.drawImage(QRectF(box.left(), box.bottom() - r, r, r), sprite, QRectF(0, half, half, half));
    painter.drawImage(QRectF(box.right() - r, box.bottom() - r, r, r), sprite,
                      QRectF(half, half, half, half));
}

void defaultCalendarPaintersPaintSlot(QPainter &painter, const QRectF &rect, const Appointment &appointment,
               const AppThemeColors &colors)
{
    // Whole pixels: crisp edges, and the corners line up with the plain rectangles.
    const QRectF box(QPointF(qRound(rect.left() + 1), qRound(rect.top() + 1)),
                     QPointF(qRound(rect.right() - 1), qRound(rect.bottom() - 1)));
    if (box.width() < 2 || box.height() < 2)
        return;
    const int radius = int(qMin(8.0, qMin(box.width(), box.height()) / 2));
    // A faint shadow line under the cell.
    painter.fillRect(QRectF(box.left() + radius, box.bottom(), box.width() - 2 * radius, 1),
                     QColor(0, 0, 0, 10));
    fillRounded(painter, box, radius, fillOf(appointment, colors));

    paintSlotTitle(painter, rect, appointment.subject);

    if (appointment.belongsToSeries() && box.width() >= 24 && box.height() >= 14)
        paintRepeatMark(painter, box.topRight() + QPointF(-3, 3), 9, QColor(255, 255, 255, 217));
}

} // namespace

SlotText slotText(const QRectF &rect)
{
    const bool narrow = rect.width() < 50;
    const int pixelSize = narrow ? 10 : 11;
    // As many lines as the cell's height holds at 1.1 x the size; the text uses the cell's
    // full height, so each of those lines is whole. 1.1 x 10 is not exactly 11 in binary:
    // without the allowance a 44 high cell would hold three lines instead of four.
    const int maxLines = qBound(1, int(rect.height() / (kLineSpacing * pixelSize) + 1e-6), 99);
    const double side = narrow ? 2 : 5;
    return {pixelSize, maxLines, QRectF(rect.left() + side, rect.top(), rect.width() - 2 * side, rect.height())};
}

void paintSlotTitle(QPainter &painter, const QRectF &rect, const QString &subject)
{
    const SlotText text = slotText(rect);
    const bool narrow = rect.width() < 50;
    const QFont &font = slotFont(painter, text.pixelSize);
    const auto &block = textCache().block(subject, font, int(text.box.width()), text.maxLines,
                                          kLineSpacing, !narrow);
    // A clip of its own costs a state change per cell; only text that reaches the edge needs it.
    const bool clip = !WrappedTextCache::drawsInside(text.box, block, rect);
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    WrappedTextCache::drawCentered(painter, text.box, block);
    if (clip)
        painter.restore();
}

namespace {
void paintAgendaRow(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                    const AppThemeColors &colors)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillOf(appointment, colors));
    painter.drawRoundedRect(rect, 10, 10);

    const QString times = agendaTimeRange(appointment.start, appointment.end);
    const QFont title = defaultCalendarPaintersTitleFont(painter, 15, QFont::Medium);
    const QFont time = defaultCalendarPaintersTitleFont(painter, 10, QFont::Normal);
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

QString agendaTimeRange(const QDateTime &start, const QDateTime &end)
{
    // The locale's own hours: "18:00" in Chinese, "6:00 PM" in English.
    const QString locale = DateTimeUtil::textLocaleName();
    const QString skeleton = QStringLiteral("jmm");
    return QStringLiteral(" (") + IcuDateFormat::formatSkeleton(start, skeleton, locale)
           + QLatin1Char('-') + IcuDateFormat::formatSkeleton(end, skeleton, locale)
           + QLatin1Char(')');
}

void paintAppointment(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                      AppointmentPaintForm form, const AppThemeColors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (form == AppointmentPaintForm::Slot)
        defaultCalendarPaintersPaintSlot(painter, rect, appointment, colors);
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

bool onWholePixels(const QPainter &painter)
{
    // The device's own scale included: on a screen of another ratio the pixels are not the points.
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx())
           && transform.dy() == std::round(transform.dy());
}

void fillRoundedRect(QPainter &painter, const QRectF &box, int radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const bool wholePixels = box == QRectF(box.toRect()) && onWholePixels(painter);
    // A fill of so many rows or fewer stays on the painter's thread; a rounded rectangle's takes
    // some three spans a row.
    constexpr int rowsAtOnce = 64;
    if (!wholePixels || radius < 1 || box.height() < 32 || box.height() <= 2 * radius || painter.opacity() < 1) {
        painter.drawRoundedRect(box, radius, radius);
        return;
    }
    for (const double top : {box.top(), box.bottom() - radius}) {
        painter.save();
        painter.setClipRect(QRectF(box.left(), top, box.width(), radius), Qt::IntersectClip);
        painter.drawRoundedRect(box, radius, radius);
        painter.restore();
    }
    for (double top = box.top() + radius; top < box.bottom() - radius; top += rowsAtOnce)
        painter.fillRect(QRectF(box.left(), top, box.width(), qMin<double>(rowsAtOnce, box.bottom() - radius - top)), color);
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
