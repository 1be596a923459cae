/*
 * A tappable title that draws its text and a drop-down arrow as one centred group. setText stores
 * the text and asks for both a new layout and a repaint; sizeHint and paintEvent then measure it
 * with the same font and the same constants. Those two sums must stay in step, or a title would be
 * cut at its own preferred width.
 */
#include "ui/lesson_table/timetable_title_button.h"

#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
constexpr int arrowSize = 18;
constexpr int timetableTitleButtonPadding = 8;

QFont timetableTitleButtonTitleFont()
{
    return AppTypography::font(TextRole::barTitle);
}
} // namespace

TimetableTitleButton::TimetableTitleButton(QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("lessonTableTitle"));
    setCursor(Qt::PointingHandCursor);
}

void TimetableTitleButton::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The preferred width depends on the text, so the layout has to ask again; update covers the
    // case where the size stays the same.
    updateGeometry();
    update();
}

QSize TimetableTitleButton::sizeHint() const
{
    const QFontMetricsF metrics(timetableTitleButtonTitleFont());
    // A text 60.3 wide gives 61 + 18 + 16 + 2 = 97. The 2 is the gap before the arrow.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + arrowSize + 2 * timetableTitleButtonPadding + 2, 40);
}

void TimetableTitleButton::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    paintInteraction(painter, QRectF(rect()).adjusted(1, 2, -1, -2), 8, colors.textPrimary);
    const QFont font = timetableTitleButtonTitleFont();
    const QFontMetricsF metrics(font);
    // The reverse of sizeHint: at width 97 there is room for 61, so a text of 60.3 is not elided.
    const double room = width() - 2 * timetableTitleButtonPadding - arrowSize - 2;
    const QString text = metrics.elidedText(m_text, Qt::ElideRight, room);
    const double textWidth = metrics.horizontalAdvance(text);
    const double left = (width() - textWidth - arrowSize - 2) / 2;
    painter.setFont(font);
    const QColor ink = inkFor(colors.textPrimary);
    painter.setPen(ink);
    // The rectangle is one unit wider than the measured text to leave slack for rounding.
    painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    TimetableGlyph::paint(painter, QRectF(left + textWidth + 2, (height() - arrowSize) / 2.0, arrowSize, arrowSize),
                          TimetableGlyph::Shape::dropDown, ink);
}
#include "moc_timetable_title_button.cpp"
