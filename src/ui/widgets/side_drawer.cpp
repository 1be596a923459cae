/*
 * Covers its host with a scrim and slides a content panel in from the left edge. One slide value
 * drives both the panel's offset and the scrim's strength. Escape, a press beside the panel or an
 * outside call all end in closeDrawer, which runs once, gives the focus back, emits closed and
 * then slides out and deletes the drawer.
 */
#include "ui/widgets/side_drawer.h"

#include "ui/widgets/drop_shadow.h"
#include "ui/widgets/scrim.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int minimumGap = 56;
}

SideDrawer::SideDrawer(QWidget *host, QWidget *content, int width)
    : QWidget(host)
    , m_content(content)
    , m_focusReturn(this)
    , m_slide(this, durationMs, [this] {
        layoutContent();
        update();
    })
    , m_width(width)
{
    // This has to come before setFocus() below, or the drawer itself would be remembered as the
    // place to return to.
    m_focusReturn.remember();
    setObjectName(QStringLiteral("sideDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    Scrim::setDarkens(this, true);
    // The drawer becomes the content's parent, so the content is deleted along with it.
    m_content->setParent(this);
    DropShadow::set(m_content, {.blurRadius = 32, .offset = QPoint(4, 0)});
    host->installEventFilter(this);
    // Escape that nothing else in the window took, with the focus outside the drawer (on the
    // home rail beside the host), closes it too.
    window()->installEventFilter(this);
    setGeometry(host->rect());

    layoutContent();
    show();
    raise();
    m_slide.slideIn();
    setFocus();
}

SideDrawer *SideDrawer::current(QWidget *anyWidgetOfWindow)
{
    const auto drawers = anyWidgetOfWindow->window()->findChildren<SideDrawer *>();
    for (SideDrawer *drawer : drawers)
        if (!drawer->m_closing)
            return drawer;
    return nullptr;
}

// The panel's resting place, which leaves at least 56 pixels of scrim to press: a host 360 wide
// gives a panel of at most 304, and one under 56 gives 0.
QRect SideDrawer::contentGeometry() const
{
    const int width = qMin(m_width, qMax(0, this->width() - minimumGap));
    return QRect(0, 0, width, height());
}

void SideDrawer::layoutContent()
{
    QRect target = contentGeometry();
    // At slide value 0.25 a panel 400 wide sits 300 pixels to the left of its resting place.
    target.translate(-int((1.0 - m_slide.value()) * target.width()), 0);
    m_content->setGeometry(target);
}

void SideDrawer::closeDrawer()
{
    if (m_closing)
        return;
    // Set first, so that a slot of closed() which calls back in returns early and current() no
    // longer finds this drawer.
    m_closing = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_focusReturn.giveBack();
    Q_EMIT closed();
    // A drawer closed while half open takes half the time to leave; the minimum of 1 avoids a zero
    // duration.
    m_slide.slideOutAndDelete(qMax(1, int(durationMs * m_slide.value())));
}

bool SideDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutContent();
    } else if (watched == window() && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_closing && isVisible()
               && !Scrim::isCovered(this)) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SideDrawer::paintEvent(QPaintEvent *)
{
    if (Scrim::isCovered(this))
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(scrimAlpha * m_slide.value())));
}

void SideDrawer::mousePressEvent(QMouseEvent *event)
{
    // Tested against the resting place, not the moving panel, so a press where the panel is about
    // to arrive does not close it. Accepting the event keeps the press from reaching the host.
    if (!contentGeometry().contains(event->position().toPoint()))
        closeDrawer();
    event->accept();
}

void SideDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeDrawer();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
#include "moc_side_drawer.cpp"
