#include "ui/agreement/agreement_header_art.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"

#include <QImage>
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

QLinearGradient fading(const QColor &tint, int height)
{
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, tint);
    QColor clear = tint;
    clear.setAlpha(0);
    gradient.setColorAt(1, clear);
    return gradient;
}

// The same gradient laid on its side, along x.
QLinearGradient sideways(const QLinearGradient &gradient)
{
    QLinearGradient turned(gradient.start().y(), 0, gradient.finalStop().y(), 0);
    turned.setStops(gradient.stops());
    return turned;
}

// A row's colour depends only on its height, since the layers beneath vary downwards alone:
// one pixel per row, read from the rows laid on their side. The gradient spans the grid's
// height, which the painter stretches to the widget's.
QLinearGradient rowGradient(const QImage &rows)
{
    QLinearGradient gradient(0, 0, 0, gridHeight);
    for (int y = 0; y < rows.width(); ++y)
        gradient.setColorAt((y + 0.5) / rows.width(), rows.pixelColor(y, 0));
    return gradient;
}
} // namespace

AgreementHeaderArt::AgreementHeaderArt(QWidget *page)
    : QWidget(page)
{
}

QLinearGradient AgreementHeaderArt::pageGradient(int pageHeight)
{
    const AppThemeColors &c = AppThemeColors::current();
    QLinearGradient gradient(0, 0, 0, pageHeight);
    gradient.setColorAt(0, c.surface);
    gradient.setColorAt(1, c.bg);
    return gradient;
}

void AgreementHeaderArt::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    const Art look = art(AppTheme::isDark());
    const QLinearGradient tint = fading(look.tint, height());
    QPainter painter(this);
    painter.fillRect(rect(), tint);

    // Each wave is filled opaque, in the colour it blends to over what lies beneath, worked
    // out by the raster code itself: Qt hands a translucent anti-aliased fill this wide to its
    // thread pool, and starting those threads cost the first frame more than the fill. The
    // rows are blended on their side, as one span, for the same reason.
    QImage rows(height(), 1, QImage::Format_ARGB32_Premultiplied);
    QPainter blend(&rows);
    const int pageHeight = parentWidget() ? parentWidget()->height() : height();
    blend.fillRect(rows.rect(), sideways(pageGradient(pageHeight)));
    blend.fillRect(rows.rect(), sideways(tint));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(width() / gridWidth, height() / gridHeight);
    for (const Wave &wave : look.waves) {
        blend.fillRect(rows.rect(), wave.colour);
        painter.fillPath(wave.path, rowGradient(rows));
    }
}
