/*
 * Draws a star whose size follows an animated scale. setLit() switches the fill at once but only
 * starts the animation; each animation step then stores the new scale and asks for a repaint, and
 * paintEvent() builds the path afresh from it.
 */
#include "ui/lesson/lesson_note/rating_star.h"

#include "ui/theme/app_theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {
// Ten corners, 36 degrees apart, alternate between the outer and the inner radius. Starting at
// minus 90 degrees puts the first tip at the top, as y grows downwards.
QPainterPath starPath(const QPointF &centre, qreal outer)
{
    const qreal inner = outer * 0.45;
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}
} // namespace

RatingStar::RatingStar(int number, QWidget *parent)
    : TapArea(parent)
    , m_number(number)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("noteRatingStar"));
    setFixedSize(sizeHint());
    setAccessibleName(QString::number(number));
    m_animation->setDuration(150);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
}

void RatingStar::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    m_animation->stop();
    // Starting from the current scale lets a star switched back halfway, say at 1.1, shrink from
    // there without a jump.
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(lit ? 1.2 : 1.0);
    m_animation->start();
}

void RatingStar::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    // At scale 1.2 the outer radius is 11 * 1.2 * 0.95 = 12.54, which still fits the 28-pixel
    // widget with the centre moved down by one.
    const QPainterPath star = starPath(area.center() + QPointF(0, 1), side / 2.0 * m_scale * 0.95);
    if (m_lit) {
        p.fillPath(star, QColor::fromRgba(litColor));
    } else {
        p.setPen(QPen(c.border, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(star);
    }
    paintInteraction(p, area.adjusted(1, 1, -1, -1), 6, c.textPrimary);
}
#include "moc_rating_star.cpp"
