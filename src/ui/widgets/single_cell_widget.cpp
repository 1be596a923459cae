/*
 * Paints one digit cell from its stored state and keeps a cursor child in step with it. The
 * setters repaint only when a value really changes, so setting the same state again costs nothing.
 */
#include "ui/widgets/single_cell_widget.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/custom_cursor_widget.h"

#include <QPainter>

SingleCellWidget::SingleCellWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(cellWidth, cellHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SingleCellWidget::setDigit(const QString &digit)
{
    if (digit == m_digit)
        return;
    m_digit = digit;
    update();
}

void SingleCellWidget::setCurrent(bool isCurrent, bool showCursor)
{
    if (isCurrent != m_current) {
        m_current = isCurrent;
        update();
    }
    // Acts only when the wish and the existing cursor differ, so a running cursor is never
    // replaced by a repeated call.
    if (showCursor == (m_cursor != nullptr))
        return;
    if (showCursor) {
        m_cursor = new CustomCursorWidget(this);
        const QSize bar = CustomCursorWidget::barSize;
        m_cursor->move((cellWidth - bar.width()) / 2, (cellHeight - bar.height()) / 2);
        // A child made after its parent was shown stays hidden until shown itself.
        m_cursor->show();
    } else {
        delete m_cursor;
        // The pointer doubles as the record of whether a cursor exists.
        m_cursor = nullptr;
    }
}

void SingleCellWidget::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setFont(AppTypography::font(TextRole::codeDigit, font()));
    painter.setPen(colors.textPrimary);
    if (!m_digit.isEmpty())
        painter.drawText(rect(), Qt::AlignCenter, m_digit);
    painter.fillRect(QRect(0, height() - 2, width(), 2), m_current ? colors.primary : colors.border);
}
#include "moc_single_cell_widget.cpp"
