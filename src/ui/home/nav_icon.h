#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRectF;

// The four navigation icons, drawn on a 24 x 24 grid scaled to the target square.
namespace NavIcon {
void paint(QPainter &painter, const QRectF &target, const QString &kind, const QColor &color,
           bool active);
}
