/*
 * Stacks a bar over a width-limited column held between two stretches, and hands back the column's
 * layout.
 */
#include "ui/widgets/centred_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout *CentredColumn::install(QWidget *page, QWidget *bar, int maxWidth,
                                    const QMargins &margins)
{
    auto *column = new QWidget(page);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(margins);
    columnLayout->setSpacing(0);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // At 100 to 1 the column takes nearly the full width until maxWidth stops it; the equal
    // stretches then share what is left.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    layout->addLayout(centre, 1);
    return columnLayout;
}
