#include "ui/routers/page.h"

#include "core/service/form_write.h"
#include "core/service/loading_overlay.h"
#include "ui/routers/typed_input.h"
#include "ui/widgets/toast_overlay.h"

#include <QKeyEvent>
#include <QPointer>

Page::Page(QWidget *parent)
    : QWidget(parent)
{
}

Page::~Page()
{
    m_destroying = true;
    close();
}

bool Page::mayClose()
{
    if (m_write && m_write->onItsWay()) {
        askToLeaveUnsettled();
        return false;
    }
    if (!hasTypedInput())
        return true;
    askToDiscard();
    return false;
}

void Page::requestClose()
{
    if (!m_closed && mayClose())
        close();
}

void Page::guardTypedInput()
{
    m_typed = std::make_unique<TypedInput>(this);
    // The navigator and the side panel focus the page as it opens: the field takes it.
    if (QWidget *first = m_typed->firstField(); first && !focusProxy())
        setFocusProxy(first);
}

void Page::followWrite(const FormWrite *write)
{
    m_write = write;
}

void Page::keepTypedInput()
{
    if (m_typed)
        m_typed->keep();
}

bool Page::hasTypedInput() const
{
    return m_typed && m_typed->changed();
}

void Page::askToDiscard()
{
    // The question covers the window, so it is asked once at a time.
    [](QPointer<Page> self) -> QCoro::Task<void> {
        const bool discard = co_await TypedInput::askToDiscard();
        if (self && discard)
            self->close();
    }(this);
}

void Page::askToLeaveUnsettled()
{
    [](QPointer<Page> self) -> QCoro::Task<void> {
        const bool leave = co_await TypedInput::askToLeaveUnsettled(self, self->m_write);
        if (self && leave)
            self->close();
    }(this);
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
        requestClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
#include "moc_page.cpp"
