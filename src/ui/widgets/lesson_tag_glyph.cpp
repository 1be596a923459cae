/*
 * Turns an icon key into a tinted pixmap and draws it centred in a box. paint() derives size and
 * pixel ratio and asks pixmap(), which gets the path from resource() and keeps its result in the
 * application-wide QPixmapCache. An unknown key becomes an empty path, then a null pixmap, and so
 * draws nothing.
 */
#include "ui/widgets/lesson_tag_glyph.h"

#include "core/util/lesson_tag_utils.h"
#include "ui/widgets/svg_icon.h"

#include <QPainter>
#include <QPixmapCache>
#include <cmath>

QString LessonTagGlyph::resource(const QString &iconKey)
{
    if (!LessonTagUtils::isIconKey(iconKey))
        return {};
    return QStringLiteral(":/images/tag_icons/") + iconKey + QStringLiteral(".svg");
}

QPixmap LessonTagGlyph::pixmap(const QString &iconKey, int size, qreal devicePixelRatio,
                               const QColor &color)
{
    const QString file = resource(iconKey);
    if (file.isEmpty() || size <= 0)
        return {};
    // Key, size, ratio and colour all go into the cache key; without one of them a glyph made for
    // other values would come back.
    const QString cacheKey = QStringLiteral("tag-glyph:%1:%2:%3:%4")
                                 .arg(iconKey)
                                 .arg(size)
                                 .arg(devicePixelRatio)
                                 .arg(color.rgba());
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;
    cached = SvgIcon::pixmap(file, QSize(size, size), devicePixelRatio, color);
    QPixmapCache::insert(cacheKey, cached);
    return cached;
}

void LessonTagGlyph::paint(QPainter &painter, const QRectF &box, const QString &iconKey,
                           const QColor &color)
{
    const qreal side = std::min(box.width(), box.height());
    // Rounded up to whole pixels, then scaled to the exact side when drawn: a side of 15.5 asks
    // for a 16-pixel glyph.
    const int size = int(std::ceil(side));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap glyph = pixmap(iconKey, size, ratio, color);
    if (glyph.isNull())
        return;
    const QRectF target(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.drawPixmap(target, glyph, QRectF(QPointF(0, 0), QSizeF(glyph.size())));
}
