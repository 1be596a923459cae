#include "ui/widgets/slide_progress.h"

#include <QVariantAnimation>
#include <QWidget>

SlideProgress::SlideProgress(QWidget *overlay, int durationMs, std::function<void()> onStep)
    : m_overlay(overlay)
    , m_animation(new QVariantAnimation(overlay))
    , m_ground(overlay)
{
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(m_animation, &QVariantAnimation::valueChanged, overlay,
                     [this, onStep = std::move(onStep)](const QVariant &value) {
                         m_value = value.toDouble();
                         onStep();
                     });
}

void SlideProgress::slideIn()
{
    if (m_keepsGround) {
        m_ground.takeFromWindow();
        // Settled, the window under it may change (a list read again) and must show it.
        m_settled = QObject::connect(m_animation, &QVariantAnimation::finished, m_overlay, [this] { m_ground.drop(); });
    }
    m_animation->start();
}

void SlideProgress::slideOutAndDelete(int durationMs)
{
    m_animation->stop();
    QObject::disconnect(m_settled);
    // Stopped halfway in, it still holds what lay under it then, and nothing under it has shown since.
    if (m_keepsGround && !m_ground.holds())
        m_ground.takeNow();
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(0.0);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setDuration(durationMs);
    QObject::connect(m_animation, &QVariantAnimation::finished, m_overlay, &QObject::deleteLater);
    m_animation->start();
}
