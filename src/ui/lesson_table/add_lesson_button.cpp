/*
 * Paints the round add button by hand, from back to front: the glow, the disc, the interaction
 * feedback and the plus. The widget is 56 + 2 * 10 = 76 px square, larger than the disc, because a
 * widget cannot paint its shadow outside its own bounds.
 */
#include "ui/lesson_table/add_lesson_button.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/shortcut_tooltip.h"

#include <QPainter>
#include <QRadialGradient>

AddLessonButton::AddLessonButton(QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("lessonTableAddButton"));
    setToolTip(shortcutTooltip(L()->lessonAddPageTitle(), QKeySequence(Qt::Key_N)));
    setAccessibleName(L()->lessonAddPageTitle());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void AddLessonButton::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(shadowRoom, shadowRoom, diameter, diameter);
    // A soft accent glow, a little below the disc.
    QColor glow = colors.primary;
    glow.setAlphaF(0.35f);
    // The same hue with zero alpha, so the glow fades without shifting in colour.
    QColor clear = glow;
    clear.setAlphaF(0);
    const QPointF centre = disc.center() + QPointF(0, 3);
    QRadialGradient shadow(centre, diameter / 2.0 + shadowRoom);
    // The disc's edge lies at 56 / 76, about 0.74 of the gradient's radius. The glow keeps full
    // strength up to about 0.69, just inside that edge, and then fades out.
    shadow.setColorAt(diameter / (diameter + 2.0 * shadowRoom) - 0.05, glow);
    shadow.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(centre, diameter / 2.0 + shadowRoom - 1, diameter / 2.0 + shadowRoom - 1);
    painter.setBrush(colors.primary);
    painter.drawEllipse(disc);
    paintInteraction(painter, disc, diameter / 2.0, Qt::black);
    // Insetting the 56 px disc by 16 on each side leaves a 24 px square for the plus.
    TimetableGlyph::paint(painter, disc.adjusted(16, 16, -16, -16), TimetableGlyph::Shape::plus, Qt::white, 2.4);
}
#include "moc_add_lesson_button.cpp"
