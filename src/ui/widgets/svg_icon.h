#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// One of our SVG pictures at a size, optionally tinted with a theme colour.
namespace SvgIcon {
QPixmap pixmap(const QString &resource, QSize size, qreal devicePixelRatio,
               const QColor &tint = QColor());
}
