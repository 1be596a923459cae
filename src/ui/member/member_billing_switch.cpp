/*
 * Paints and runs a switch with two halves, each with a title and a subtitle, and a thumb that
 * slides between them. Clicks and keys go through choose(), which only emits chosen(); the switch
 * itself moves when setSegment() is called. m_segment is the selected half and decides colours and
 * fonts, while m_thumb is the drawn position between 0 and 1 and trails behind it during the
 * slide.
 */
#include "ui/member/member_billing_switch.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int memberBillingSwitchInset = 3;
} // namespace

MemberBillingSwitch::MemberBillingSwitch(QWidget *parent)
    : TapArea(parent)
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("memberBillingSwitch"));
    setFixedHeight(38);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_thumb = value.toDouble();
        update();
    });
}

void MemberBillingSwitch::setSegment(int segment)
{
    // Any value but 1 counts as 0, so m_segment can be used as an index and flipped with 1 -
    // m_segment.
    segment = segment == 1 ? 1 : 0;
    if (segment == m_segment)
        return;
    m_segment = segment;
    if (isVisible()) {
        m_slide->stop();
        // Starting from the drawn position lets a change in mid-slide turn round from there
        // without a jump. A hidden switch skips the slide and takes its end position directly.
        m_slide->setStartValue(m_thumb);
        m_slide->setEndValue(qreal(segment));
        m_slide->start();
    } else {
        m_thumb = segment;
    }
    update();
}

void MemberBillingSwitch::setSubtitles(const QString &hours, const QString &subscription)
{
    m_subtitles[0] = hours;
    m_subtitles[1] = subscription;
    // The subtitles are only painted, so this is how assistive tools get their text.
    setAccessibleDescription(hours + QStringLiteral(" / ") + subscription);
    update();
}

QRectF MemberBillingSwitch::halfRect(int segment) const
{
    // At a width of 320 and an inset of 3, each half is 157 wide and the second starts at 160.
    const qreal half = (width() - 2 * memberBillingSwitchInset) / 2.0;
    return QRectF(memberBillingSwitchInset + (segment == 1 ? half : 0), memberBillingSwitchInset, half,
                  height() - 2 * memberBillingSwitchInset);
}

QSize MemberBillingSwitch::sizeHint() const
{
    return QSize(320, 38);
}

void MemberBillingSwitch::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.surface2);
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);

    const qreal half = (width() - 2 * memberBillingSwitchInset) / 2.0;
    // Same measures as halfRect(), but with the fractional m_thumb: at 0.5 and a width of 320 the
    // thumb starts at 81.5.
    const QRectF thumb(memberBillingSwitchInset + m_thumb * half, memberBillingSwitchInset, half,
                       height() - 2 * memberBillingSwitchInset);
    const qreal thumbRadius = thumb.height() / 2;
    // The shadow is the thumb's shape moved down by 1 px, so it has to be painted before the
    // thumb.
    painter.setBrush(SheetParts::withAlpha(c.shadow, 0.16));
    painter.drawRoundedRect(thumb.translated(0, 1), thumbRadius, thumbRadius);
    painter.setBrush(c.surface);
    painter.drawRoundedRect(thumb, thumbRadius, thumbRadius);

    const auto texts = L();
    const QString titles[2] = {texts->memberBillingHoursTab(), texts->subPeriodDefault()};
    const QFont selectedTitle = AppTypography::font(TextRole::labelBold, font());
    const QFont otherTitle = AppTypography::font(TextRole::label, font());
    const QFont subtitleFont = AppTypography::font(TextRole::small, font());
    const QFontMetrics subtitleMetrics(subtitleFont);
    for (int segment : {0, 1}) {
        const QRectF area = halfRect(segment).adjusted(10, 0, -10, 0);
        const bool selected = segment == m_segment;
        const QFontMetrics titleMetrics(selected ? selectedTitle : otherTitle);
        const int titleWidth = titleMetrics.horizontalAdvance(titles[segment]);
        const int gap = 6;
        const int pillPadding = selected ? 7 : 0;
        // The subtitle gets what the title leaves. With an area of 137, a selected title of 60,
        // the gap of 6 and 7 of padding on both sides, 57 remain. The title is never shortened; if
        // it takes all the space, room is 0 rather than negative.
        const int room = std::max(0, int(area.width()) - titleWidth - gap - 2 * pillPadding);
        const QString subtitle = subtitleMetrics.elidedText(m_subtitles[segment], Qt::ElideRight, room);
        const int subtitleWidth = subtitleMetrics.horizontalAdvance(subtitle) + 2 * pillPadding;
        // Title, gap and subtitle are centred as one group within their half.
        const qreal left = area.center().x() - (titleWidth + gap + subtitleWidth) / 2.0;

        painter.setFont(selected ? selectedTitle : otherTitle);
        painter.setPen(selected ? c.primary : c.textSub);
        painter.drawText(QRectF(left, area.top(), titleWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         titles[segment]);
        const QRectF subtitleBox(left + titleWidth + gap, area.center().y() - 9, subtitleWidth, 18);
        // An empty subtitle gets no pill, which would otherwise show as a bare blob made of the
        // padding.
        if (selected && !subtitle.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.primarySoft);
            painter.drawRoundedRect(subtitleBox, 9, 9);
        }
        painter.setFont(subtitleFont);
        painter.setPen(selected ? c.primary : c.textMute);
        painter.drawText(subtitleBox, Qt::AlignCenter, subtitle);
    }
    paintInteraction(painter, QRectF(rect()), radius, c.textPrimary);
}

// Picking the half that is already selected emits nothing.
void MemberBillingSwitch::choose(int segment)
{
    if (segment != m_segment)
        Q_EMIT chosen(segment);
}

void MemberBillingSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    TapArea::mouseReleaseEvent(event);
    // A release outside the switch chooses nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && inside)
        choose(halfRect(1).contains(event->position()) ? 1 : 0);
}

void MemberBillingSwitch::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        choose(0);
        return;
    case Qt::Key_Right:
        choose(1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // These keys flip to the other half, while the arrows name a half and do nothing when it
        // is already selected.
        choose(1 - m_segment);
        return;
    default:
        // Goes straight to QWidget, past TapArea, which leaves other keys such as Escape to the
        // parent widget.
        QWidget::keyPressEvent(event);
    }
}

#include "moc_member_billing_switch.cpp"
