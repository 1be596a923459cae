/*
 * Shows a turning arc over a faint full ring, with a see-through veil behind it in the veil shape.
 * A timer started and stopped together with the widget's visibility advances one angle, and each
 * repaint draws the arc from it.
 */
#include "ui/calendar/load_more_spinner.h"

#include "ui/theme/app_theme_colors.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int kDiameter = 36;
constexpr int kFrameMs = 16;
} // namespace

LoadMoreSpinner::LoadMoreSpinner(QWidget *parent, Shape shape)
    : QWidget(parent), m_shape(shape), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("calendarLoadMoreSpinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(kFrameMs);
    // Eight degrees a tick makes a full turn in 45 ticks, about 0.7 seconds.
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
    hide();
}

void LoadMoreSpinner::start()
{
    // The parent's size is read afresh at each start; a strip keeps the geometry it was given.
    if (parentWidget() && m_shape == Shape::Veil)
        setGeometry(parentWidget()->rect());
    raise();
    show();
    m_timer->start();
}

void LoadMoreSpinner::stop()
{
    m_timer->stop();
    hide();
}

void LoadMoreSpinner::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    if (m_shape == Shape::Veil) {
        QColor veil = colors.surface;
        veil.setAlphaF(0.55);
        painter.fillRect(rect(), veil);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(width() / 2.0 - kDiameter / 2.0, height() / 2.0 - kDiameter / 2.0, kDiameter,
                      kDiameter);
    QColor track = colors.primary;
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, 3.5));
    painter.drawEllipse(ring);
    painter.setPen(QPen(colors.primary, 3.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus sign turns
    // the arc clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}
#include "moc_load_more_spinner.cpp"
