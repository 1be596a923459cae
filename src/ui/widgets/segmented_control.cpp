/*
 * Paints a track and a pill beneath a row of transparent buttons. A click only emits
 * segmentClicked; the choice changes when the owner calls setCurrentIndex, which then slides or
 * jumps the pill. m_current holds the chosen index and drives the text styles, while m_position
 * holds the pill's place in segment units and is fractional during a slide.
 */
#include "ui/widgets/segmented_control.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

namespace {
constexpr int inset = 3;
constexpr int slideMs = 150;
} // namespace

SegmentedControl::SegmentedControl(const QStringList &labels, const QString &namePrefix, int height,
                                   QWidget *parent)
    : QWidget(parent)
    , m_slide(new QVariantAnimation(this))
{
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(0);
    for (int index = 0; index < labels.size(); ++index) {
        auto *button = new QPushButton(labels.at(index), this);
        button->setObjectName(namePrefix + QString::number(index));
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The pill painted under the chosen segment is its only background.
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                             "QPushButton[focusVisible=\"true\"]:focus { text-decoration: underline; }"));
        connect(button, &QPushButton::clicked, this, [this, index] { Q_EMIT segmentClicked(index); });
        row->addWidget(button, 1);
        m_segments.append(button);
    }
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
    restyle();
}

// An index out of range is ignored and leaves the current choice. No signal is emitted, so an
// owner can call this from its segmentClicked handler without a loop.
void SegmentedControl::setCurrentIndex(int index, bool animated)
{
    if (index < 0 || index >= m_segments.size())
        return;
    m_current = index;
    m_slide->stop();
    if (animated && isVisible()) {
        // Starting from m_position rather than the old index keeps the pill from jumping when a
        // choice changes mid-slide: stopped at 0.4 on the way to 1, it goes to 2 from 0.4.
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(qreal(index));
        m_slide->start();
    } else {
        // A hidden control has no slide to show, so the pill goes straight to its place.
        m_position = index;
        update();
    }
    restyle();
}

void SegmentedControl::restyle()
{
    for (int index = 0; index < m_segments.size(); ++index) {
        const bool chosen = index == m_current;
        QPushButton *segment = m_segments.at(index);
        segment->setProperty("selected", chosen);
        AppTypography::setRole(segment, chosen ? TextRole::labelStrong : TextRole::label,
                               chosen ? TextTone::accent : TextTone::sub);
    }
}

// Turns a position into pixels: at width 306 with three segments each is (306 - 6) / 3 = 100 wide,
// so position 1.5 starts at 3 + 150 = 153. The empty check also prevents a division by zero.
QRectF SegmentedControl::pillRect(qreal position) const
{
    if (m_segments.isEmpty())
        return {};
    const qreal width = (this->width() - 2.0 * inset) / m_segments.size();
    return QRectF(inset + position * width, inset, width, height() - 2.0 * inset);
}

void SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

// The buttons are children and draw after this, so their labels stay above the pill.
void SegmentedControl::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.surface2);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    const QRectF pill = pillRect(m_position);
    // A faint shadow under the pill.
    p.setBrush(c.shadow);
    p.drawRoundedRect(pill.translated(0, 1), 8, 8);
    p.setBrush(c.surface);
    p.drawRoundedRect(pill, 8, 8);
}
#include "moc_segmented_control.cpp"
