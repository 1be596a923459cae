#include "ui/widgets/scroll_column.h"

#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ScrollColumn {

QScrollArea *area(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    AppTheme::setLook(scroll, Look::clearScroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QVBoxLayout *column(QWidget *host, int maxWidth, const QMargins &margins, int spacing)
{
    auto *outer = new QHBoxLayout(host);
    outer->setContentsMargins(margins);
    auto *inner = new QWidget(host);
    inner->setMaximumWidth(maxWidth);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    outer->addWidget(inner);
    return layout;
}

} // namespace ScrollColumn
