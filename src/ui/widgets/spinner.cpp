#include "ui/widgets/spinner.h"
#include "ui/theme/app_theme.h"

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
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toInt();
        update();
    });
}

QWidget *Spinner::centred(int diameter, int strokeWidth, const QColor &color, const QString &name)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *spinner = new Spinner(diameter, strokeWidth, view);
    if (!name.isEmpty())
        spinner->setObjectName(name);
    spinner->setColor(color);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return view;
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = m_strokeWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(m_color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap));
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
    QWidget::hideEvent(event);
}
#include "moc_spinner.cpp"
