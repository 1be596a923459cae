#include "ui/routers/desktop_side_panel.h"

#include "ui/routers/page.h"
#include "ui/widgets/drop_shadow.h"
#include "ui/widgets/scrim.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

DesktopSidePanel::DesktopSidePanel(Page *page, QWidget *window)
    : QWidget(window)
    , m_page(page)
    , m_frame(new QFrame(this))
    , m_slide(this, durationMs, [this] {
        layoutPanel();
        // The panel moves by itself; the dim around it changes.
        update(QRegion(rect()) - m_frame->geometry());
    })
    , m_focusReturn(this)
{
    m_focusReturn.remember();
    setObjectName(QStringLiteral("desktopSidePanel"));
    m_frame->setObjectName(QStringLiteral("sidePanelFrame"));
    m_frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    DropShadow::set(m_frame, {.blurRadius = 32, .offset = QPoint(-4, 0)});

    window->installEventFilter(this);
    setGeometry(window->rect());
    // Over a window that is darkened already the scrim does not fade in: it takes over.
    m_overScrim = Scrim::anyOtherShown(this);
    Scrim::setDarkens(this, isWide());

    connect(page, &Page::closed, this, &DesktopSidePanel::animateOut);
    // Pickers and pages opened over the lesson detail close on Escape like pushed ones.
    page->setClosesOnEscape(true);
    layoutPanel();
    m_slide.setKeepsGround(true);
    m_slide.setSlidesPicture(m_frame, [this](QPainter &painter) { paintScrim(painter); });
    m_slide.slideIn();
    show();
    raise();
    page->setFocus();
}

DesktopSidePanel::~DesktopSidePanel()
{
    // The page closes as it is destroyed with us; there is nothing left to animate then.
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
}

bool DesktopSidePanel::isWide() const
{
    return width() >= wideWindowWidth;
}

QRect DesktopSidePanel::panelGeometry() const
{
    return isWide() ? QRect(width() - panelWidth, 0, panelWidth, height()) : rect();
}

QRect DesktopSidePanel::coveredSide() const
{
    return isWide() && !m_closing ? panelGeometry() : QRect();
}

void DesktopSidePanel::layoutPanel()
{
    const QRect settled = panelGeometry();
    const QPoint slid(int((1.0 - m_slide.value()) * settled.width()), 0);
    if (m_slide.slidesPicture()) {
        m_frame->setGeometry(settled);
        m_slide.placePicture(slid);
    } else {
        m_frame->setGeometry(settled.translated(slid));
    }
}

void DesktopSidePanel::animateOut()
{
    // Left to Qt, the focus would fall to the window's first control (the home rail) and show
    // its ring; it goes back to where it was when the panel opened.
    if (m_focusReturn.overlayHasFocus() && !m_focusReturn.giveBack())
        QApplication::focusWidget()->clearFocus();
    m_closing = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_slide.slideOutAndDelete(int(durationMs * m_slide.value()));
}

bool DesktopSidePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        Scrim::setDarkens(this, isWide());
        layoutPanel();
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopSidePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintScrim(painter);
}

void DesktopSidePanel::paintScrim(QPainter &painter)
{
    m_slide.paintGround(painter);
    if (!isWide() || Scrim::isCovered(this))
        return;
    painter.fillRect(rect(), QColor(0, 0, 0, int(scrimAlpha * (m_overScrim ? 1.0 : m_slide.value()))));
}

void DesktopSidePanel::mousePressEvent(QMouseEvent *event)
{
    // A press inside the page reaches us too; while the panel slides in, it shows right of
    // where it settles, so only a press on neither is a press on the scrim.
    const QPoint at = event->position().toPoint();
    if (isWide() && !panelGeometry().contains(at) && !m_frame->geometry().contains(at) && m_page
        && m_page->mayClose())
        m_page->close();
    event->accept();
}
#include "moc_desktop_side_panel.cpp"
