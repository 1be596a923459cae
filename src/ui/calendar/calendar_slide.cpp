/*
 * Slides the old calendar page out and the new one in by drawing two pictures side by side,
 * shifted by the animation's current value. The caller copies the old page while the pane still
 * shows it, calls start() once the pane holds the new page, then captures the new one, which
 * relies on the direction and fixed columns that start() stores. The new picture is filled from a
 * shared list of pending strips, taken from both by a timer between events and by painting when a
 * strip is needed at once. The end of the animation, or stop(), drops what is left and hides the
 * widget.
 */
#include "ui/calendar/calendar_slide.h"

#include "ui/calendar/calendar_pane.h"

#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {
// Sized like the pane, keeping the memory when it already is.
void fitPicture(QPixmap &picture, const CalendarPane *pane)
{
    // The picture is sized in device pixels so it stays sharp on scaled screens: a pane 800 wide
    // at ratio 1.5 needs 1200. A new pixmap starts with undefined content, so it has to be drawn
    // over before it is shown.
    const qreal ratio = pane->devicePixelRatioF();
    const QSize size = pane->size() * ratio;
    if (picture.size() != size || picture.devicePixelRatio() != ratio) {
        picture = QPixmap(size);
        picture.setDevicePixelRatio(ratio);
    }
}
} // namespace

CalendarSlide::CalendarSlide(QWidget *parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this)), m_nextStrip(new QTimer(this))
{
    setObjectName(QStringLiteral("calendarSlide"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Holds because paintEvent covers the whole widget from the two pictures; Qt then skips
    // clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The signal comes only when the animation reaches its end, so stopping it early in
    // captureOutgoing() or start() does not hide the slide.
    connect(m_animation, &QVariantAnimation::finished, this, &CalendarSlide::stop);
    m_nextStrip->setSingleShot(true);
    // With no delay the timer fires once per turn of the event loop, and being single-shot it is
    // armed again after a strip only while others wait.
    m_nextStrip->setInterval(0);
    connect(m_nextStrip, &QTimer::timeout, this, &CalendarSlide::paintNextStrip);
}

void CalendarSlide::captureOutgoing(CalendarPane *pane)
{
    // A slide still running lets go of its pictures first, so they are drawn over in place;
    // the pane's frame is whole before it is copied.
    m_animation->stop();
    while (!m_pending.isEmpty())
        paintStrip(m_pending.takeFirst());
    m_nextStrip->stop();
    fitPicture(m_outgoing, pane);
    QPainter painter(&m_outgoing);
    pane->drawPicture(painter, pane->rect());
}

// May be called again in mid-slide when the lessons change: the strip list is rebuilt whole, and
// what is on screen at that moment is painted before returning.
void CalendarSlide::captureIncoming(CalendarPane *pane)
{
    m_pane = pane;
    fitPicture(m_incoming, pane);
    m_pending = incomingStrips();
    paintIncoming(incomingShown());
    if (!m_pending.isEmpty())
        m_nextStrip->start();
    update();
}

QList<QRect> CalendarSlide::incomingStrips() const
{
    QList<QRect> strips;
    const int height = m_pane->height();
    const int fixed = qBound(0, m_fixedLeft, m_pane->width());
    if (fixed > 0)
        strips.append(QRect(0, 0, fixed, height));
    const QList<int> edges = m_pane->stripEdges();
    QList<QRect> moving;
    for (int i = 0; i + 1 < edges.size(); ++i) {
        // Cuts off the part under the fixed columns: with 50 fixed, edges 0 and 120 give a strip
        // from 50 to 120, and a pair ending at 50 or before gives none.
        const int left = qMax(fixed, edges[i]);
        if (edges[i + 1] > left)
            moving.append(QRect(left, 0, edges[i + 1] - left, height));
    }
    // An earlier page enters from the left: its right side shows first.
    if (m_direction < 0)
        std::reverse(moving.begin(), moving.end());
    return strips + moving;
}

QRect CalendarSlide::incomingShown() const
{
    const int fixed = qBound(0, m_fixedLeft, width());
    const double moving = width() - fixed;
    const double shown = m_animation->currentValue().toDouble() * moving;
    // Rounded up so that a partly uncovered pixel column counts as shown: 80.08 becomes 81.
    const int reach = qMin(int(std::ceil(shown)), width() - fixed);
    // The ruler, and the side of the moving days the slide has brought in.
    const QRect ruler(0, 0, fixed, height());
    if (reach <= 0)
        return ruler;
    const int left = m_direction > 0 ? fixed : width() - reach;
    return ruler | QRect(left, 0, reach, height());
}

void CalendarSlide::paintIncoming(const QRect &needed)
{
    for (auto strip = m_pending.begin(); strip != m_pending.end();) {
        if (strip->intersects(needed)) {
            paintStrip(*strip);
            strip = m_pending.erase(strip);
        } else {
            ++strip;
        }
    }
}

void CalendarSlide::paintNextStrip()
{
    // Painting may have used up the list after the timer was armed.
    if (m_pending.isEmpty())
        return;
    paintStrip(m_pending.takeFirst());
    if (!m_pending.isEmpty())
        m_nextStrip->start();
}

void CalendarSlide::paintStrip(const QRect &strip)
{
    if (!m_pane)
        return;
    // The pane's own frame gets the strip first, because the next step copies from it.
    m_pane->paintAhead(strip);
    QPainter painter(&m_incoming);
    m_pane->drawPicture(painter, strip);
}

void CalendarSlide::start(int direction, int fixedLeft)
{
    m_animation->stop();
    // Zero counts as forward, so the direction can be used as a sign in the drawing sums.
    m_direction = direction < 0 ? -1 : 1;
    m_fixedLeft = qMax(0, fixedLeft);
    setGeometry(QRect(QPoint(0, 0), parentWidget()->size()));
    raise();
    show();
    m_animation->start();
}

void CalendarSlide::stop()
{
    m_animation->stop();
    // What is left unpainted the pane paints when the slide uncovers it.
    m_nextStrip->stop();
    m_pending.clear();
    hide();
}

bool CalendarSlide::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void CalendarSlide::paintEvent(QPaintEvent *)
{
    paintIncoming(incomingShown());
    QPainter painter(this);
    const double dpr = m_incoming.devicePixelRatio();
    const int fixed = qMin(m_fixedLeft, width());
    if (fixed > 0)
        painter.drawPixmap(QRectF(0, 0, fixed, height()), m_incoming,
                           QRectF(0, 0, fixed * dpr, height() * dpr));
    const double moving = width() - fixed;
    // With width 850, 50 fixed and progress 0.25, going forward shifts by 200: the old days start
    // at -150 and the new ones at 650. Going back shifts by -200, which puts them at 250 and -550.
    const double shift = m_animation->currentValue().toDouble() * moving * m_direction;
    const QRectF days(fixed * dpr, 0, moving * dpr, height() * dpr);
    // Without the clip the moving days would run over the ruler.
    painter.setClipRect(QRectF(fixed, 0, moving, height()));
    painter.drawPixmap(QRectF(fixed - shift, 0, moving, height()), m_outgoing, days);
    painter.drawPixmap(QRectF(fixed + m_direction * moving - shift, 0, moving, height()), m_incoming, days);
}
#include "moc_calendar_slide.cpp"
