#include "ui/calendar/calendar_slide.h"

#include "ui/calendar/calendar_pane.h"

#include <QPainter>
#include <QVariantAnimation>

CalendarSlide::CalendarSlide(QWidget *parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("calendarSlide"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_animation, &QVariantAnimation::finished, this, &CalendarSlide::stop);
}

void CalendarSlide::capture(CalendarPane *pane, QPixmap &picture, bool fresh)
{
    const qreal ratio = pane->devicePixelRatioF();
    const QSize size = pane->size() * ratio;
    if (picture.size() != size || picture.devicePixelRatio() != ratio) {
        picture = QPixmap(size);
        picture.setDevicePixelRatio(ratio);
    }
    QPainter painter(&picture);
    pane->drawPicture(painter, fresh);
}

void CalendarSlide::captureOutgoing(CalendarPane *pane)
{
    // A slide still running lets go of its pictures first, so they are drawn over in place.
    m_animation->stop();
    capture(pane, m_outgoing, false);
}

void CalendarSlide::captureIncoming(CalendarPane *pane)
{
    capture(pane, m_incoming, true);
    update();
}

void CalendarSlide::start(int direction, int fixedLeft)
{
    m_animation->stop();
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
    hide();
}

bool CalendarSlide::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void CalendarSlide::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double dpr = m_incoming.devicePixelRatio();
    const int fixed = qMin(m_fixedLeft, width());
    if (fixed > 0)
        painter.drawPixmap(QRectF(0, 0, fixed, height()), m_incoming,
                           QRectF(0, 0, fixed * dpr, height() * dpr));
    const double moving = width() - fixed;
    const double shift = m_animation->currentValue().toDouble() * moving * m_direction;
    const QRectF days(fixed * dpr, 0, moving * dpr, height() * dpr);
    painter.setClipRect(QRectF(fixed, 0, moving, height()));
    painter.drawPixmap(QRectF(fixed - shift, 0, moving, height()), m_outgoing, days);
    painter.drawPixmap(QRectF(fixed + m_direction * moving - shift, 0, moving, height()), m_incoming, days);
}
#include "moc_calendar_slide.cpp"
