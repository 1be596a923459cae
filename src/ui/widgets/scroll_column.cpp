#include "ui/widgets/scroll_column.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// While the vertical bar shows, the column's host gives up the same width on the left: the
// column stays centred on the whole area, in line with what sits below it (a save bar).
class ScrollColumnBarBalance : public QObject {
public:
    explicit ScrollColumnBarBalance(QScrollArea *scroll)
        : QObject(scroll)
        , m_scroll(scroll)
    {
        scroll->verticalScrollBar()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            balance(static_cast<QScrollBar *>(watched));
        return false;
    }

private:
    void balance(QScrollBar *bar)
    {
        QWidget *host = m_scroll->widget();
        QLayout *layout = host ? host->layout() : nullptr;
        if (!layout)
            return;
        QVariant base = host->property("scrollColumnLeft");
        if (!base.isValid()) {
            base = layout->contentsMargins().left();
            host->setProperty("scrollColumnLeft", base);
        }
        QMargins margins = layout->contentsMargins();
        margins.setLeft(base.toInt() + (bar->isVisible() ? bar->width() : 0));
        layout->setContentsMargins(margins);
    }

    QScrollArea *m_scroll;
};
} // namespace

namespace ScrollColumn {

QScrollArea *area(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    AppTheme::setLook(scroll, Look::clearScroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new ScrollColumnBarBalance(scroll);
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

QVBoxLayout *underBar(QWidget *page, QWidget *bar, int maxWidth, const QMargins &margins, int spacing)
{
    QScrollArea *scroll = area(page);
    // Its rows are the stops, and Tab scrolls to them: the frameless area would be a stop
    // that shows nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    QVBoxLayout *body = column(content, maxWidth, margins, spacing);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
    return body;
}

} // namespace ScrollColumn
