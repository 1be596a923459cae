/*
 * Spreads one string over child cells that are made once in the constructor and then only updated:
 * setCode() hands them their characters and the cursor, resizeEvent() their places.
 */
#include "ui/widgets/input_row_widget.h"

#include "ui/widgets/single_cell_widget.h"

#include <algorithm>

InputRowWidget::InputRowWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("codeInputRow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int index = 0; index < codeLength; ++index) {
        auto *cell = new SingleCellWidget(this);
        cell->setObjectName(QStringLiteral("codeCell%1").arg(index));
        m_cells << cell;
    }
    setCode(QString());
}

void InputRowWidget::setCode(const QString &code)
{
    // Characters past the sixth are dropped. For "12", cells 0 and 1 are filled, cell 2 is current
    // and the others get an empty string.
    m_code = code.left(codeLength);
    for (int index = 0; index < codeLength; ++index) {
        const bool current = index == m_code.size();
        m_cells.at(index)->setDigit(m_code.mid(index, 1));
        m_cells.at(index)->setCurrent(current, current);
    }
}

QRect InputRowWidget::cellRect(int index) const
{
    const int cellWidth = SingleCellWidget::cellWidth;
    // Six cells have five gaps. A row too narrow gives a negative gap, taken as 0 below, so cells
    // never overlap but run past the right edge.
    const int gap = (width() - codeLength * cellWidth) / (codeLength - 1);
    return QRect(index * (cellWidth + std::max(0, gap)), 0, cellWidth, SingleCellWidget::cellHeight);
}

void InputRowWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (int index = 0; index < codeLength; ++index)
        m_cells.at(index)->setGeometry(cellRect(index));
}
#include "moc_input_row_widget.cpp"
