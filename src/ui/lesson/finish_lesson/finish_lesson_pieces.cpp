/*
 * Draws the small widgets a student card is put together from: glyphs, a badge, an initial, tinted
 * rows and tappable controls. Text, glyph and tint are handed to the constructors and have no
 * setters, so a changed value needs a new widget. Where a sizeHint measures text, its paddings
 * must stay in step with those in paintEvent, or the text is clipped. The glyphs go through
 * paintGlyph, which takes a square in the widget's own coordinates. The tappable pieces leave
 * input to TapArea and paint its interaction effect last, over their own drawing.
 */
#include "ui/lesson/finish_lesson/finish_lesson_pieces.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/line_glyph.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace FinishLessonPieces {
namespace {
constexpr qreal paleAlpha = 0.12;

// Takes the colour by value, so the caller's stays as it was, and replaces the alpha it had
// instead of multiplying it.
QColor pale(QColor color, qreal alpha = paleAlpha)
{
    color.setAlphaF(alpha);
    return color;
}
} // namespace

// Check, info and chevron go to LineGlyph; minus, plus and event are drawn here on a 24 by 24 grid
// scaled to the square. The pen scales along: in a 16 px square a pen of 2 comes out about 1.33 px
// wide. An enum value without a branch draws nothing.
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &square, const QColor &ink)
{
    switch (glyph) {
    case Glyph::none:
        return;
    case Glyph::check:
        LineGlyph::paint(painter, LineGlyph::Shape::check, square, ink, 2.2);
        return;
    case Glyph::info:
        LineGlyph::paint(painter, LineGlyph::Shape::info, square, ink, 1.8);
        return;
    case Glyph::chevron:
        LineGlyph::paint(painter, LineGlyph::Shape::chevronRight, square, ink, 1.8);
        return;
    default:
        break;
    }
    // Transform, pen, brush and render hint change from here on, and callers such as Badge go on
    // painting in widget coordinates afterwards, so save and restore must stay paired.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.topLeft());
    painter.scale(square.width() / 24, square.height() / 24);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (glyph == Glyph::minus || glyph == Glyph::plus) {
        painter.drawLine(QPointF(6, 12), QPointF(18, 12));
        if (glyph == Glyph::plus)
            painter.drawLine(QPointF(12, 6), QPointF(12, 18));
    } else if (glyph == Glyph::event) {
        painter.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2.5, 2.5);
        painter.drawLine(QPointF(4, 10), QPointF(20, 10));
        painter.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
        painter.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
        // The small square is filled without a pen; an outline of width 2 would add one unit on
        // each side of its 3.5.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRoundedRect(QRectF(13.5, 13.5, 3.5, 3.5), 0.8, 0.8);
    }
    painter.restore();
}

GlyphView::GlyphView(Glyph glyph, const QColor &ink, int size, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_ink(ink)
{
    setFixedSize(size, size);
    // Clicks reach the widget beneath, so a chevron placed on a Band does not block the Band's
    // tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGlyph(painter, m_glyph, QRectF(rect()), m_ink);
}

Badge::Badge(const QString &text, Glyph glyph, const QColor &ink, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_glyph(glyph)
    , m_ink(ink)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Room is 8 at the left, 14 for a glyph if there is one, and 8 at the right. A 40 px text with a
// glyph gives 40 + 14 + 16 = 70; paintEvent starts the text at 22 and has 70 - 22 - 8 = 40 left
// for it.
QSize Badge::sizeHint() const
{
    const QFontMetrics metrics(AppTypography::font(TextRole::badge));
    const int glyphRoom = m_glyph == Glyph::none ? 0 : 14;
    return {metrics.horizontalAdvance(m_text) + glyphRoom + 16, 22};
}

void Badge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pale(m_ink, 0.14));
    painter.drawRoundedRect(QRectF(rect()), 11, 11);
    qreal x = 8;
    if (m_glyph != Glyph::none) {
        paintGlyph(painter, m_glyph, QRectF(x - 1, 5, 12, 12), m_ink);
        x += 14;
    }
    painter.setPen(m_ink);
    painter.setFont(AppTypography::font(TextRole::badge));
    painter.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

Initial::Initial(const QString &name, const QColor &color, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_initial(AvatarView::initialOf(name))
    , m_color(color)
{
    setFixedSize(diameter, diameter);
}

void Initial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pale(m_color, 0.15));
    painter.drawEllipse(QRectF(rect()));
    // Dark mode is told by address: this works only while of() returns a reference to the very
    // object dark() returns, not a copy.
    painter.setPen(StudentColors::letterOnTint(m_color, &AppThemeColors::of(this) == &AppThemeColors::dark()));
    painter.setFont(AppTypography::font(TextRole::sheetTitle));
    painter.drawText(rect(), Qt::AlignCenter, m_initial);
}

Band::Band(Glyph glyph, const QColor &tone, QWidget *parent)
    : TapArea(parent)
    , m_glyph(glyph)
    , m_tone(tone)
    , m_row(new QHBoxLayout(this))
{
    // 36 is the glyph's offset of 12, its width of 16 and a gap of 8, matching the square in
    // paintEvent.
    m_row->setContentsMargins(glyph == Glyph::none ? 12 : 36, 8, 12, 8);
    m_row->setSpacing(6);
    setInteractive(false);
}

// Switches focus, cursor and the interaction effect but does not disable the widget;
// FinishStudentCard also leaves clicked unconnected when the band is to be inert.
void Band::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Band::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pale(m_tone));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    // Centred on the current height because wrapped text can make the band taller: at 40 px the
    // glyph starts at 12.
    paintGlyph(painter, m_glyph, QRectF(12, (height() - 16) / 2.0, 16, 16), m_tone);
    if (m_interactive)
        paintInteraction(painter, QRectF(rect()), 8, m_tone);
}

BillingSegment::BillingSegment(const QString &text, bool chosen, bool enabled, QWidget *parent)
    : TapArea(parent)
    , m_text(text)
    , m_chosen(chosen)
{
    setAccessibleName(text);
    setEnabled(enabled);
    if (!enabled)
        setCursor(Qt::ArrowCursor);
}

// Measured in the strong font in either state, so the hint does not depend on which half is
// chosen.
QSize BillingSegment::sizeHint() const
{
    const QFontMetrics metrics(AppTypography::font(TextRole::labelStrong));
    return {metrics.horizontalAdvance(m_text) + 32, 32};
}

void BillingSegment::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (m_chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.primary);
        painter.drawRoundedRect(shape, 7, 7);
    }
    // Chosen is tested before enabled, so a half that is both chosen and disabled keeps the ink
    // that fits its filled ground.
    const QColor ink = m_chosen ? AppTheme::onPrimary(AppTheme::isDark())
                       : isEnabled() ? c.textSub
                                     : c.textMute;
    painter.setPen(ink);
    painter.setFont(AppTypography::font(m_chosen ? TextRole::labelStrong : TextRole::label));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
    if (isEnabled() && !m_chosen)
        paintInteraction(painter, shape, 7, c.primary);
}

StepperButton::StepperButton(Glyph glyph, QWidget *parent)
    : TapArea(parent)
    , m_glyph(glyph)
{
    setFixedSize(32, 32);
    setAccessibleName(glyph == Glyph::minus ? QStringLiteral("-") : QStringLiteral("+"));
}

void StepperButton::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(c.border, 1));
    painter.setBrush(c.surface2);
    painter.drawEllipse(circle);
    paintGlyph(painter, m_glyph, QRectF(8, 8, 16, 16), c.primary);
    paintInteraction(painter, circle, circle.width() / 2, c.primary);
}

HoursBox::HoursBox(const QString &text, QWidget *parent)
    : TapArea(parent)
    , m_text(text)
{
    setAccessibleName(text);
}

// Short figures keep the box at 64: a 30 px text needs 54 and gets 64, while a 50 px text gets 74.
QSize HoursBox::sizeHint() const
{
    const QFontMetrics metrics(AppTypography::font(TextRole::bodyStrong));
    return {qMax(64, metrics.horizontalAdvance(m_text) + 24), 32};
}

void HoursBox::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards keeps the whole 1 px border inside the widget; centred on the edge,
    // half of it would be cut off.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(c.border, 1));
    painter.setBrush(c.surface2);
    painter.drawRoundedRect(shape, 8, 8);
    painter.setPen(c.textPrimary);
    painter.setFont(AppTypography::font(TextRole::bodyStrong));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
    paintInteraction(painter, shape, 8, c.primary);
}
} // namespace FinishLessonPieces
#include "moc_finish_lesson_pieces.cpp"
