/*
 * Paints a tappable one-line notice around a count. setCount() drives it: the count decides
 * whether the banner is visible, what it is called for accessibility, and what the next paint
 * shows. Painting fixes the action text and chevron at the right edge first, then fits the message
 * into what is left.
 */
#include "ui/lesson_table/pending_booking_banner.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int pendingBookingBannerBarHeight = 44;
constexpr int pendingBookingBannerSidePadding = 16;
constexpr int pendingBookingBannerBadgeSize = 28;
} // namespace

PendingBookingBanner::PendingBookingBanner(QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("pendingBookingBanner"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setVisible(false);
}

QString PendingBookingBanner::countText(int count)
{
    // 99 is shown as it is, 100 and above as "99+", which keeps the number's width bounded.
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

void PendingBookingBanner::setCount(int count)
{
    m_count = count;
    // A count of 0 or less hides the banner. m_count is already stored at this point because
    // message() below reads it.
    setVisible(count >= 1);
    setAccessibleName(message());
    update();
}

QString PendingBookingBanner::message() const
{
    const auto texts = L();
    return texts->pendingBookingBannerPre() + countText(m_count) + texts->pendingBookingBannerPost();
}

QSize PendingBookingBanner::sizeHint() const
{
    return QSize(320, pendingBookingBannerBarHeight);
}

void PendingBookingBanner::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    const auto texts = L();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.primarySoft);
    paintInteraction(painter, rect(), 0, colors.primary);

    const QRectF badge(pendingBookingBannerSidePadding, (height() - pendingBookingBannerBadgeSize) / 2.0, pendingBookingBannerBadgeSize, pendingBookingBannerBadgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primary);
    painter.drawRoundedRect(badge, 8, 8);
    TimetableGlyph::paint(painter, badge.adjusted(6, 6, -6, -6), TimetableGlyph::Shape::bell, Qt::white, 2.2);

    const QFont body = AppTypography::font(TextRole::caption);
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    const QFont action = AppTypography::font(TextRole::captionStrong);
    const QFontMetricsF actionMetrics(action);
    const QString actionText = texts->pendingBookingBannerAction();
    const double chevron = 14;
    // Worked out from the right edge: at a width of 320 and an action text 60 wide, this is 320 -
    // 16 - 14 - 60 = 230.
    const double actionLeft = width() - pendingBookingBannerSidePadding - chevron - actionMetrics.horizontalAdvance(actionText);
    painter.setFont(action);
    painter.setPen(colors.primaryInk);
    painter.drawText(QRectF(actionLeft, 0, width() - actionLeft, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     actionText);
    TimetableGlyph::paint(painter, QRectF(width() - pendingBookingBannerSidePadding - chevron, (height() - chevron) / 2.0, chevron, chevron),
                          TimetableGlyph::Shape::chevron, colors.primaryInk, 2.4);

    // Three runs on one line: the count stands out in bold danger.
    const QStringList runs{texts->pendingBookingBannerPre(), countText(m_count), texts->pendingBookingBannerPost()};
    // The message starts at 16 + 28 + 10 = 54 and, in the same example, must end by 230 - 8 = 222,
    // so 168 pixels remain for all three runs.
    double x = badge.right() + 10;
    const double limit = actionLeft - 8;
    for (int i = 0; i < runs.size() && x < limit; ++i) {
        const QFont &font = i == 1 ? bold : body;
        // Measured with the run's own font, since bold digits are wider than body text and x would
        // otherwise drift.
        const QFontMetricsF metrics(font);
        // Each run may use only what the earlier ones left, and is cut with an ellipsis if it
        // needs more. Once x reaches the limit, the loop drops the remaining runs, so the message
        // does not run into the action text.
        const QString run = metrics.elidedText(runs.at(i), Qt::ElideRight, limit - x);
        painter.setFont(font);
        painter.setPen(i == 1 ? colors.danger : colors.textPrimary);
        painter.drawText(QRectF(x, 0, limit - x, height()), Qt::AlignVCenter | Qt::AlignLeft, run);
        x += metrics.horizontalAdvance(run);
    }
}
#include "moc_pending_booking_banner.cpp"
