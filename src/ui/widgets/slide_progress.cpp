#include "ui/widgets/slide_progress.h"

#include "ui/widgets/drop_shadow.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

// Lies over the whole overlay while its child slides as a picture. Opaque, so nothing under it
// (the overlay, the child) is painted for a step; it takes no input, which reaches the child
// where it settles.
class SlideProgress::Cover : public QWidget {
public:
    Cover(QWidget *overlay, SlideProgress *slide)
        : QWidget(overlay)
        , m_slide(slide)
    {
        setObjectName(QStringLiteral("slideCover"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        overlay->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_slide->paintCover(painter);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Resized, the window under the overlay is laid out again: the picture of it is gone.
        if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
            m_slide->dropCover();
        return QWidget::eventFilter(watched, event);
    }

private:
    SlideProgress *m_slide;
};

SlideProgress::SlideProgress(QWidget *overlay, int durationMs, std::function<void()> onStep)
    : m_overlay(overlay)
    , m_animation(new QVariantAnimation(overlay))
    , m_ground(overlay)
    , m_onStep(std::move(onStep))
{
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(m_animation, &QVariantAnimation::valueChanged, overlay, [this](const QVariant &value) {
        m_value = value.toDouble();
        m_onStep();
        if (slidesPicture())
            m_cover->update();
    });
}

SlideProgress::~SlideProgress() = default;

void SlideProgress::setSlidesPicture(QWidget *moving, std::function<void(QPainter &)> paintOverlay)
{
    m_moving = moving;
    m_paintOverlay = std::move(paintOverlay);
}

bool SlideProgress::slidesPicture() const
{
    return m_cover && !m_cover->isHidden();
}

void SlideProgress::slideIn()
{
    if (m_keepsGround) {
        m_ground.takeFromWindow();
        showCover();
        // Settled, the window under it may change (a list read again) and must show it.
        m_settled = QObject::connect(m_animation, &QVariantAnimation::finished, m_overlay, [this] {
            dropCover();
            m_ground.drop();
        });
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
    if (m_keepsGround && !slidesPicture()) {
        showCover();
        if (slidesPicture())
            takePicture();
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(0.0);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setDuration(durationMs);
    QObject::connect(m_animation, &QVariantAnimation::finished, m_overlay, &QObject::deleteLater);
    m_animation->start();
}

void SlideProgress::showCover()
{
    // Without a still ground the cover would show through to the child where it settles.
    if (!m_moving || !m_ground.holds())
        return;
    if (!m_cover)
        m_cover = new Cover(m_overlay, this);
    m_picture = QImage();
    m_cover->setGeometry(m_overlay->rect());
    m_cover->raise();
    m_cover->show();
    m_onStep();
}

void SlideProgress::dropCover()
{
    if (!slidesPicture())
        return;
    m_cover->hide();
    m_picture = QImage();
    // The child goes where the step has it.
    m_onStep();
}

void SlideProgress::takePicture()
{
    QWidget *shadow = DropShadow::painterOf(m_moving);
    if (shadow && shadow->isHidden())
        shadow = nullptr;
    const QRect area = shadow ? m_moving->geometry() | shadow->geometry() : m_moving->geometry();
    const qreal ratio = m_overlay->devicePixelRatioF();
    QImage picture((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        if (shadow)
            shadow->render(&painter, shadow->pos() - area.topLeft(), QRegion(), QWidget::RenderFlags());
        m_moving->render(&painter, m_moving->pos() - area.topLeft(), QRegion(),
                         QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    m_picture = picture;
    m_pictureAt = area.topLeft();
}

void SlideProgress::paintCover(QPainter &painter)
{
    m_paintOverlay(painter);
    if (!m_moving)
        return;
    // Taken at the first frame, once what the child holds is laid out and shown.
    if (m_picture.isNull())
        takePicture();
    painter.drawImage(m_pictureAt + m_pictureOffset, m_picture);
}
