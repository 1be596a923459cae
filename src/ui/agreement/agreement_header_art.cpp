#include "ui/agreement/agreement_header_art.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace {
// The picture is drawn on a 400 x 150 grid, stretched to the widget.
constexpr qreal gridWidth = 400;
constexpr qreal gridHeight = 150;

struct Wave {
    QColor colour; // with its opacity as alpha
    QPainterPath path;
};

struct Art {
    QColor tint;
    std::array<Wave, 2> waves;
};

QColor withOpacity(QRgb rgb, qreal opacity)
{
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlphaF(float(opacity));
    return colour;
}

// A wave across the grid, two curves from its left edge to its right, closed along the foot.
QPainterPath wave(QPointF left, std::array<QPointF, 3> first, std::array<QPointF, 3> second)
{
    QPainterPath path(left);
    path.cubicTo(first[0], first[1], first[2]);
    path.cubicTo(second[0], second[1], second[2]);
    path.lineTo(gridWidth, gridHeight);
    path.lineTo(0, gridHeight);
    path.closeSubpath();
    return path;
}

QPainterPath lowerWave()
{
    return wave({0, 110}, {{{70, 80}, {130, 120}, {200, 100}}}, {{{270, 80}, {330, 60}, {400, 90}}});
}

QPainterPath upperCrest()
{
    return wave({0, 130}, {{{80, 110}, {140, 140}, {210, 124}}}, {{{280, 108}, {330, 98}, {400, 120}}});
}

Art art(bool dark)
{
    if (dark)
        return {QColor::fromRgb(0x1E3A5F),
                {Wave{withOpacity(0x1D4ED8, 0.25), lowerWave()},
                 Wave{withOpacity(0x2563EB, 0.18), upperCrest()}}};
    return {QColor::fromRgb(0xDBEAFE),
            {Wave{withOpacity(0xBFDBFE, 0.45), lowerWave()},
             Wave{withOpacity(0x93C5FD, 0.3), upperCrest()}}};
}

// One colour, as a gradient: Qt (6.4) blends a translucent plain fill this wide on its thread
// pool, and starting those threads cost the first frame more than the picture, while it blends
// a gradient on the painting thread.
QLinearGradient evenly(const QColor &colour)
{
    QLinearGradient gradient(0, 0, 0, gridHeight);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, colour);
    return gradient;
}
} // namespace

void AgreementHeaderArt::paintEvent(QPaintEvent *)
{
    const Art look = art(AppTheme::isDark());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(width() / gridWidth, height() / gridHeight);
    QLinearGradient tint(0, 0, 0, gridHeight);
    tint.setColorAt(0, look.tint);
    tint.setColorAt(1, withOpacity(look.tint.rgb(), 0));
    painter.fillRect(QRectF(0, 0, gridWidth, gridHeight), tint);
    for (const Wave &wave : look.waves)
        painter.fillPath(wave.path, evenly(wave.colour));
}
