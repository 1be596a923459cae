/*
 * Draws simple outline icons with QPainter, either as a fixed-size widget or as a QIcon. Both ways
 * end in draw(), which works in a 24-unit square and is given the factor that maps it to the real
 * size. It leaves its scale and pen on the painter, so callers hand it a fresh one.
 */
#include "ui/device/device_glyph.h"

#include "ui/device/device_platform.h"

#include <QPainter>

DeviceGlyph::DeviceGlyph(Shape shape, QColor color, QWidget *parent, int size)
    : QWidget(parent)
    , m_shape(shape)
    , m_color(std::move(color))
{
    setFixedSize(size, size);
    // Mouse events pass through to the widget beneath, so a click on a glyph inside a clickable
    // row reaches the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DeviceGlyph::Shape DeviceGlyph::forPlatform(const QString &platform)
{
    return DevicePlatform::isComputer(platform) ? Shape::computer : Shape::phone;
}

QIcon DeviceGlyph::icon(Shape shape, const QColor &color, int size)
{
    // Twice the pixels with a ratio of 2 keep the lines sharp on dense screens, while coordinates
    // stay logical: size 24 makes a 48-pixel image but is still drawn at scale 1.
    QPixmap pixmap(QSize(size, size) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter, shape, color, size / 24.0);
    return QIcon(pixmap);
}

void DeviceGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter, m_shape, m_color, width() / 24.0);
}

void DeviceGlyph::draw(QPainter &p, Shape shape, const QColor &color, qreal scale)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is scaled as well: its width of 1.8 becomes 3.6 at size 48.
    p.scale(scale, scale);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (shape) {
    case Shape::computer:
        p.drawRoundedRect(QRectF(3, 4.5, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(12, 16.5), QPointF(12, 19.5));
        p.drawLine(QPointF(8, 19.5), QPointF(16, 19.5));
        break;
    case Shape::phone:
        p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        p.drawLine(QPointF(11, 18), QPointF(13, 18));
        break;
    case Shape::signOut:
        p.drawPolyline(QPolygonF{{10, 4}, {5, 4}, {5, 20}, {10, 20}});
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF{{16, 8}, {20, 12}, {16, 16}});
        break;
    case Shape::devices:
        // A laptop with a phone in front of it.
        p.drawRoundedRect(QRectF(2.5, 4.5, 15, 10), 1.5, 1.5);
        p.drawLine(QPointF(1.5, 18), QPointF(13, 18));
        p.drawRoundedRect(QRectF(15.5, 9.5, 6.5, 11), 1.5, 1.5);
        break;
    case Shape::power:
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock. From 120
        // degrees over 300 the arc ends at 60, which leaves the gap at the top for the vertical
        // stroke.
        p.drawArc(QRectF(4.5, 5, 15, 15), 120 * 16, 300 * 16);
        p.drawLine(QPointF(12, 3), QPointF(12, 11));
        break;
    case Shape::refresh:
        // Runs from 30 to 330 degrees, so the gap is on the right, and the arrowhead sits at the
        // arc's starting end.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 300 * 16);
        p.drawPolyline(QPolygonF{{20, 3}, {19.7, 8}, {14.8, 7.6}});
        break;
    }
}
