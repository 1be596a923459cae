/*
 * Draws a three-quarter arc turned by an endless animation that starts on show and stops on hide.
 * With a kept ground, each step checks that the picture of what the ancestors paint still fits and
 * takes it again if not. The widget is marked opaque just while it holds that picture, so Qt need
 * not paint what lies beneath. Moving, resizing, hiding or a theme switch drops the picture, and
 * frames are see-through until the next one is taken.
 */
#include "ui/widgets/spinner.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_change.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

Spinner::Spinner(int diameter, int strokeWidth, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_strokeWidth(strokeWidth)
    , m_color(AppTheme::standardBlue())
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    m_animation->setStartValue(0);
    m_animation->setEndValue(360);
    m_animation->setDuration(1000);
    // Loops without end; 0 and 360 draw the same arc, so the wrap does not show.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { turn(value.toInt()); });
}

QWidget *Spinner::centred(int diameter, int strokeWidth, const QColor &color, const QString &name)
{
    // Has no parent yet: the caller must give it one or delete it, and the spinner goes with it.
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *spinner = new Spinner(diameter, strokeWidth, view);
    if (!name.isEmpty())
        spinner->setObjectName(name);
    spinner->setColor(color);
    spinner->setKeepsGround(true);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return view;
}

void Spinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void Spinner::setKeepsGround(bool keeps)
{
    if (keeps == m_keepsGround)
        return;
    m_keepsGround = keeps;
    dropGround();
    if (keeps) {
        // What lies under it is drawn in the look's colours.
        ThemeChange::follow(this, [this] { dropGround(); });
    }
}

void Spinner::turn(int angle)
{
    m_angle = angle;
    // Taken after a first frame, once the layouts that place it have run.
    if (m_keepsGround && m_painted && isVisible() && !groundFits())
        takeGround();
    update();
}

bool Spinner::groundFits() const
{
    // The place in the window is compared on each step because an ancestor that moves sends this
    // widget no move event.
    return !m_ground.isNull() && m_groundAt == mapTo(window(), QPoint())
        && m_ground.deviceIndependentSize().toSize() == size() && m_ground.devicePixelRatio() == devicePixelRatioF();
}

void Spinner::takeGround()
{
    // What lies under it is what its ancestors paint there, each without its other children;
    // not what the window shows there now, which may be a side panel sliding in as a picture,
    // a sheet or a toast over it.
    QList<QWidget *> beneath;
    // Prepending puts the window first and the direct parent last, so nearer ancestors paint over
    // farther ones.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->isWindow() ? nullptr : ancestor->parentWidget())
        beneath.prepend(ancestor);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: 40 by 40 at a ratio of 1.5 makes 60 by 60.
    QPixmap ground((QSizeF(size()) * ratio).toSize());
    ground.setDevicePixelRatio(ratio);
    ground.fill(Qt::transparent);
    {
        QPainter painter(&ground);
        for (QWidget *ancestor : std::as_const(beneath)) {
            const QRegion square(QRect(mapTo(ancestor, QPoint()), size()));
            // Without DrawChildren the spinner itself stays out of its own ground.
            ancestor->render(&painter, QPoint(), square,
                             ancestor->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        }
    }
    m_ground = ground;
    m_groundAt = mapTo(window(), QPoint());
    // From here on paintEvent must fill the whole square, since Qt no longer does it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void Spinner::dropGround()
{
    m_ground = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    m_painted = true;
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        painter.drawPixmap(0, 0, m_ground);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the stroke lies outside the arc's line, so a stroke of 5 needs 2.5 on each side to stay
    // uncut.
    const double inset = m_strokeWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(m_color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // Angles are sixteenths of a degree, counter-clockwise from three o'clock. The minus makes it
    // turn clockwise: at 90 the arc starts at -1440, six o'clock.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    // Shown again, it may be over something else.
    if (m_keepsGround) {
        m_painted = false;
        dropGround();
    }
    QWidget::hideEvent(event);
}

void Spinner::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_keepsGround && !m_ground.isNull())
        dropGround();
}

void Spinner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_keepsGround && !m_ground.isNull())
        dropGround();
}
#include "moc_spinner.cpp"
