/*
 * Paints rows that carry a check state as a checkbox indicator followed by elided text, and hands
 * other rows to the base delegate. A hidden checkbox supplies the style and the metrics for both
 * drawing and geometry. boxRect places the indicator and textRect starts from its right edge;
 * paint and helpEvent both measure against textRect, so the tooltip follows the same width as the
 * cut.
 */
#include "ui/widgets/check_row_delegate.h"

#include "ui/theme/app_theme.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>

CheckRowDelegate::CheckRowDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_box(new QCheckBox(view))
{
    m_box->setObjectName(QStringLiteral("checkRowBox"));
    // A child that is not hidden explicitly would appear together with the view.
    m_box->hide();
}

QStyle *CheckRowDelegate::style() const
{
    return m_box->style();
}

// Only the size comes from the style; the position is set here. An 18-pixel box in a 48-pixel row
// starts 15 pixels down.
QRect CheckRowDelegate::boxRect(const QRect &row) const
{
    QStyleOptionButton probe;
    probe.initFrom(m_box);
    probe.rect = QRect(0, 0, row.width(), row.height());
    const QSize size = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, m_box).size();
    return QRect(row.left() + sidePadding, row.top() + (row.height() - size.height()) / 2, size.width(),
                 size.height());
}

QRect CheckRowDelegate::textRect(const QRect &row) const
{
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_box);
    QRect text = row.adjusted(0, 0, -sidePadding, 0);
    // QRect::right() is the last pixel inside the box, hence the + 1. In a row at 0, an 18-pixel
    // box covers 12 to 29, and with a spacing of 8 the text starts at 38.
    text.setLeft(boxRect(row).right() + 1 + spacing);
    return text;
}

void CheckRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    const QWidget *view = option.widget;
    // The palettes are compared by address, so of() has to return the shared dark object itself.
    const bool dark = &AppThemeColors::of(view) == &AppThemeColors::dark();
    // The theme's ring replaces the style's dotted one, and only for the keyboard.
    const bool ring = row.state.testFlag(QStyle::State_HasFocus)
                      && row.state.testFlag(QStyle::State_KeyboardFocusChange);
    // Cleared only after ring has been read from it.
    row.state &= ~QStyle::State_HasFocus;
    if (!(row.features & QStyleOptionViewItem::HasCheckIndicator)) {
        // The base paint runs initStyleOption itself, so it gets a copy of the untouched option.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        if (ring)
            paintRing(painter, row.rect, dark);
        return;
    }
    QStyle *viewStyle = view ? view->style() : style();
    row.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    viewStyle->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, view);

    QStyleOptionButton box;
    box.initFrom(m_box);
    box.rect = boxRect(row.rect);
    box.direction = row.direction;
    box.palette = row.palette;
    // No focus state: the current row is not a focused checkbox, and the ring would show on
    // every opened list.
    box.state = (row.state & (QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Active))
                | (row.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_box);

    const QRect text = textRect(row.rect);
    const QPalette::ColorRole role = row.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                        : QPalette::Text;
    // A row that cannot be changed (a student already in the lesson) reads as disabled.
    const QColor ink = row.state & QStyle::State_Enabled
                           ? row.palette.color(QPalette::Normal, role)
                           : AppTheme::disabledText(dark);
    // The view goes on to paint other rows with this painter, so the font and pen must not leak
    // out.
    painter->save();
    painter->setFont(row.font);
    painter->setPen(ink);
    const QString shown = QFontMetrics(row.font).elidedText(row.text, Qt::ElideRight, text.width());
    painter->drawText(text, int(Qt::AlignVCenter | Qt::AlignLeft) | Qt::TextSingleLine, shown);
    painter->restore();
    if (ring)
        paintRing(painter, row.rect, dark);
}

void CheckRowDelegate::paintRing(QPainter *painter, const QRect &row, bool dark)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(AppTheme::focusRing(dark), 2));
    painter->setBrush(Qt::NoBrush);
    // Inset by 2, so the 2-pixel pen, which reaches one pixel to each side of its path, stays
    // inside the row.
    painter->drawRoundedRect(QRectF(row).adjusted(2, 2, -2, -2), 8, 8);
    painter->restore();
}

bool CheckRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.data(Qt::CheckStateRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Moving from a cut row to one that fits also has to take down the tooltip still showing.
    if (QFontMetrics(option.font).horizontalAdvance(text) > textRect(option.rect).width())
        QToolTip::showText(event->globalPos(), text, view);
    else
        QToolTip::hideText();
    return true;
}
#include "moc_check_row_delegate.cpp"
