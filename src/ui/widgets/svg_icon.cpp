#include "ui/widgets/svg_icon.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap SvgIcon::pixmap(const QString &resource, QSize size, qreal devicePixelRatio,
                        const QColor &tint)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(resource).render(&painter, QRectF(QPointF(0, 0), size));
    if (tint.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), size), tint);
    }
    return pixmap;
}
