#include "ui/widgets/svg_icon.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

QPixmap SvgIcon::pixmap(const QString &resource, QSize size, qreal devicePixelRatio,
                        const QColor &tint)
{
    // A list's cards draw the same few icons each: reading and drawing an SVG anew for every
    // card made a screen of them cost a frame or more.
    const QString key = QStringLiteral("svgIcon:%1:%2x%3@%4:%5")
                            .arg(resource)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(tint.isValid() ? QString::number(tint.rgba(), 16) : QString());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(resource).render(&painter, QRectF(QPointF(0, 0), size));
        if (tint.isValid()) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(QPointF(0, 0), size), tint);
        }
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
