#include "ui/routers/page.h"

#include "core/service/loading_overlay.h"
#include "ui/widgets/toast_overlay.h"

#include <QKeyEvent>

Page::Page(QWidget *parent)
    : QWidget(parent)
{
}

Page::~Page()
{
    m_destroying = true;
    close();
}

void Page::close(const QVariant &result)
{
    if (m_closed)
        return;
    m_closed = true;
    // A request of this page still running must not leave the window locked behind it.
    if (auto *overlay = dynamic_cast<ToastOverlay *>(LoadingOverlay::find()))
        overlay->pageClosed(this);
    Q_EMIT closed(result);
}

void Page::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_closesOnEscape && !m_closed) {
        if (mayClose())
            close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
#include "moc_page.cpp"
