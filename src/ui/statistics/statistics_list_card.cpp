/*
 * Paints the list card in layers: surface and border, then an optional colour strip on the left,
 * then the interaction effect if the card is tappable. It also makes themed labels for the
 * content, which the card's maker lays out.
 */
#include "ui/statistics/statistics_list_card.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal statisticsListCardRadius = 12;
} // namespace

StatisticsListCard::StatisticsListCard(bool tappable, QWidget *parent)
    : TapArea(parent)
    , m_tappable(tappable)
{
    // A card that is not tappable takes no focus, so Tab skips it.
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    else
        setFocusPolicy(Qt::NoFocus);
}

void StatisticsListCard::setAccent(const QColor &accent, int width)
{
    m_accent = accent;
    m_accentWidth = width;
    update();
}

QLabel *StatisticsListCard::label(const QString &text, TextRole role, TextTone tone, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set before the text, so that markup in it is never interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    AppTypography::setRole(label, role, tone);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

void StatisticsListCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(shape, statisticsListCardRadius, statisticsListCardRadius);
    // An invalid colour or a width of 0 means no strip.
    if (m_accent.isValid() && m_accentWidth > 0) {
        QPainterPath clip;
        clip.addRoundedRect(shape, statisticsListCardRadius, statisticsListCardRadius);
        // The strip is a plain rectangle; the clip cuts its corners to the card's rounding.
        p.setClipPath(clip);
        p.fillRect(QRectF(shape.left(), shape.top(), m_accentWidth, shape.height()), m_accent);
        p.setClipping(false);
    }
    if (m_tappable)
        paintInteraction(p, shape, statisticsListCardRadius, c.textPrimary);
}

#include "moc_statistics_list_card.cpp"
