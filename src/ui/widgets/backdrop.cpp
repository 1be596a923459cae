#include "ui/widgets/backdrop.h"

#include "ui/widgets/scrim.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

Backdrop::Backdrop(QWidget *overlay)
    : m_overlay(overlay)
{
}

void Backdrop::takeFromWindow()
{
    QWidget *top = m_overlay->window();
    QWindow *handle = top->windowHandle();
    // A window not on screen yet has nothing to show; the overlay stays see-through then.
    if (top == m_overlay || !handle || !handle->isExposed() || !top->backingStore())
        return;
    // The window shows another overlay's dim, which that overlay leaves out once this one covers it.
    if (Scrim::anyOtherShown(m_overlay))
        return;
    // Paints still waiting under the overlay are made now, else the picture would show what was.
    QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
    QPaintDevice *device = top->backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage *shown = static_cast<const QImage *>(device);
    const qreal ratio = shown->devicePixelRatio();
    const QRect area(m_overlay->mapTo(top, QPoint()), m_overlay->size());
    const QRect from = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
    if (!shown->rect().contains(from))
        return;
    m_picture = shown->copy(from);
    m_picture.setDevicePixelRatio(ratio);
    setOpaque(true);
}

void Backdrop::takeNow()
{
    QWidget *top = m_overlay->window();
    if (m_overlay->parentWidget() != top)
        return;
    const qreal ratio = m_overlay->devicePixelRatioF();
    const QRect area = m_overlay->geometry();
    QImage picture((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        top->render(&painter, -area.topLeft(), QRegion(area), QWidget::DrawWindowBackground);
        // The window's children stack in list order: those under the overlay, each with its own.
        for (QObject *child : top->children()) {
            if (child == m_overlay)
                break;
            auto *widget = qobject_cast<QWidget *>(child);
            if (!widget || widget->isWindow() || widget->isHidden())
                continue;
            const QRect under = widget->geometry() & area;
            if (!under.isEmpty())
                widget->render(&painter, widget->pos() - area.topLeft(), QRegion(under.translated(-widget->pos())),
                               QWidget::DrawChildren);
        }
    }
    m_picture = picture;
    setOpaque(true);
}

void Backdrop::drop()
{
    if (m_picture.isNull())
        return;
    m_picture = QImage();
    setOpaque(false);
    // A panel that paints all of its rectangle has nothing of the window under it to show again.
    QRegion again(m_overlay->rect());
    for (QWidget *child : m_overlay->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        const QBrush fill = child->palette().brush(child->backgroundRole());
        if (child->testAttribute(Qt::WA_OpaquePaintEvent)
            || (child->autoFillBackground() && fill.style() == Qt::SolidPattern && fill.isOpaque()))
            again -= child->geometry();
    }
    m_overlay->update(again);
}

bool Backdrop::paint(QPainter &painter)
{
    if (m_picture.isNull())
        return false;
    // Resized, the window under it is laid out again.
    if (m_picture.deviceIndependentSize().toSize() != m_overlay->size()) {
        drop();
        return false;
    }
    painter.drawImage(QPoint(), m_picture);
    return true;
}

void Backdrop::setOpaque(bool opaque)
{
    m_overlay->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}
