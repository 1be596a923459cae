#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

// Where two grabs of one screen differ by more than anti-aliasing would: how many pixels and
// their bounding box, for a message that says where to look.
struct GrabDifference {
    int pixels = 0;
    QRect box;

    static GrabDifference between(const QImage &first, const QImage &second)
    {
        GrabDifference found;
        if (first.size() != second.size()) {
            found.pixels = -1;
            return found;
        }
        const QImage a = first.convertToFormat(QImage::Format_RGB32);
        const QImage b = second.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < a.height(); ++y) {
            const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                const int delta = qAbs(qRed(lineA[x]) - qRed(lineB[x])) + qAbs(qGreen(lineA[x]) - qGreen(lineB[x]))
                    + qAbs(qBlue(lineA[x]) - qBlue(lineB[x]));
                if (delta > 24) {
                    ++found.pixels;
                    found.box |= QRect(x, y, 1, 1);
                }
            }
        }
        return found;
    }
    QString describe() const
    {
        return QStringLiteral("%1 pixels differ within %2,%3 %4x%5")
            .arg(pixels)
            .arg(box.x())
            .arg(box.y())
            .arg(box.width())
            .arg(box.height());
    }
};

// The widget once two grabs a little apart agree: loads and animations have ended.
inline QImage settledGrab(QWidget &widget)
{
    QImage last = widget.grab().toImage();
    for (int tries = 0; tries < 50; ++tries) {
        QTest::qWait(150);
        QImage next = widget.grab().toImage();
        if (next == last)
            return next;
        last = std::move(next);
    }
    return last;
}
