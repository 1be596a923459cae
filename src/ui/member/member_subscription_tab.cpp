/*
 * Builds a member's subscription panel from a plan and a moment in time: either a prompt to open a
 * plan, or a coloured card with two buttons under it. The constructor picks the branch; card()
 * works out progress, colour, status and columns, and MemberSubscriptionCardFace paints the ground
 * and bar beneath the labels. Presses leave as signals, so the pausing, resuming or opening is
 * done by whoever listens. The widget keeps no plan, so a changed plan or a later date needs a new
 * instance. Paused is tested before active, and the numeric state counts only when neither holds.
 */
#include "ui/member/member_subscription_tab.h"

#include "core/bean/member/subscription_limit.h"
#include "core/bean/member/subscription_period.h"
#include "core/l10n/app_localizations.h"
#include "core/util/subscription_dates.h"
#include "ui/member/member_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/sheet_parts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
// The coloured card: its fill, a faint disc over the top right corner, the bar at the bottom.
class MemberSubscriptionCardFace : public QWidget {
public:
    // Progress is a fraction, and the clamp keeps the bar inside its track: 12 lessons used of 10
    // arrive as 1.2 and are drawn as a full bar.
    MemberSubscriptionCardFace(const QColor &fill, double progress, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_progress(std::clamp(progress, 0.0, 1.0))
    {
        setObjectName(QStringLiteral("memberSubscriptionCard"));
        // The fill and the clamped progress are also readable from outside as dynamic properties;
        // painting uses the members, so setting a property later does not change the picture.
        setProperty("fill", fill);
        setProperty("progress", m_progress);
    }
    // card() reserves room for the bar with these two constants. Its bottom margin is 16 + 6 + 14
    // = 36, so the content ends 14 pixels above the bar, which itself sits 16 above the card's
    // edge.
    static constexpr int barHeight = 6;
    static constexpr int padding = 16;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        // The disc has radius 64 around a point 24 from the right edge and 12 from the top, so it
        // runs past both. The clip cuts it along the rounded corner; without it the disc would
        // paint over the corner that should stay empty.
        painter.setClipPath(shape);
        painter.setBrush(QColor(255, 255, 255, 20));
        painter.drawEllipse(QPointF(width() - 24, 12), 64, 64);
        // The track lies wholly inside the padding, so it needs no clip.
        painter.setClipping(false);
        const QRectF track(padding, height() - padding - barHeight, width() - 2 * padding, barHeight);
        painter.setBrush(QColor(255, 255, 255, 71));
        painter.drawRoundedRect(track, 3, 3);
        // The white part is a share of the track: on a card 300 wide the track is 268, and a
        // progress of 0.25 fills 67. At zero nothing is drawn over the track.
        if (m_progress > 0) {
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * m_progress, barHeight)), 3, 3);
        }
    }

private:
    QColor m_fill;
    double m_progress;
};

// Makes a white label for the card, alpha setting how strongly it stands out. The text is plain,
// so markup characters in it appear as typed, and the transparent background lets the card's fill
// show through. The style sheet is a bare list of declarations without a selector, which lets
// card() append more to it.
QLabel *memberSubscriptionWhite(const QString &text, TextRole role, int alpha, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(AppTheme::cssColor(QColor(255, 255, 255, alpha))));
    return label;
}
} // namespace

MemberSubscriptionTab::MemberSubscriptionTab(const std::optional<ActiveSubscription> &plan, const QDateTime &now,
                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("memberSubscriptionTab"));
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // A plan without a subscriptionId counts as no plan. This branch returns early, so the card
    // and the pause or manage buttons exist only for a plan with an id.
    if (!plan || !plan->subscriptionId) {
        column->addWidget(emptyPanel());
        auto *open = SheetParts::button(texts->subscriptionOpenBtn(), c.primary, AppTheme::onPrimary(AppTheme::isDark()), this);
        open->setObjectName(QStringLiteral("memberSubscriptionOpen"));
        open->setIcon(QIcon(LineGlyph::pixmap(MemberGlyphs::plus, AppTheme::onPrimary(AppTheme::isDark()), 16, devicePixelRatioF())));
        connect(open, &QPushButton::clicked, this, &MemberSubscriptionTab::openRequested);
        column->addWidget(open);
        return;
    }
    column->addWidget(card(*plan, now));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPushButton *left = nullptr;
    // A paused plan offers resuming even if it is also flagged active, because paused is tested
    // first.
    if (plan->paused) {
        left = SheetParts::button(texts->subscriptionResumeEarly(), c.primary, AppTheme::onPrimary(AppTheme::isDark()), this);
        connect(left, &QPushButton::clicked, this, &MemberSubscriptionTab::resumeRequested);
    } else if (plan->active) {
        left = SheetParts::button(texts->subscriptionPauseBtn(), c.surface2, c.textPrimary, this);
        connect(left, &QPushButton::clicked, this, &MemberSubscriptionTab::pauseRequested);
    } else {
        // A plan that is neither paused nor active has nothing to pause, so the button only names
        // the reason. It is disabled and connected to no signal, but keeps its place so that the
        // manage button stays at half the width.
        const QString label = plan->state == 3   ? texts->subscriptionPendingStatus()
                              : plan->state == 4 ? texts->subscriptionExpiredStatus()
                                                 : texts->subscriptionCannotPause();
        left = SheetParts::button(label, c.surface2, c.textMute, this);
        left->setEnabled(false);
    }
    left->setObjectName(QStringLiteral("memberSubscriptionAction"));
    auto *manage = SheetParts::button(texts->memberManageSubscription(), c.surface2, c.textPrimary, this);
    manage->setObjectName(QStringLiteral("memberSubscriptionManage"));
    connect(manage, &QPushButton::clicked, this, &MemberSubscriptionTab::manageRequested);
    // Equal stretch gives both buttons the same share of the row, however long their labels are.
    buttons->addWidget(left, 1);
    buttons->addWidget(manage, 1);
    column->addLayout(buttons);
}

// Maps the numeric state to its text. An unset state becomes -1 and lands in the default branch
// together with unlisted numbers such as 2.
QString MemberSubscriptionTab::stateLabel(std::optional<qint64> state)
{
    const auto texts = L();
    switch (state.value_or(-1)) {
    case 0: return texts->subscriptionDisabledStatus();
    case 1: return texts->subscriptionActiveStatus();
    case 3: return texts->subscriptionPendingStatus();
    case 4: return texts->subscriptionExpiredStatus();
    default: return texts->subscriptionNotActiveLabel();
    }
}

// Uses the same precedence as the card: no plan or no id first, then paused, then active, and the
// numeric state last. A paused plan with state 4 therefore reads as paused, not as expired.
QString MemberSubscriptionTab::switchSubtitle(const std::optional<ActiveSubscription> &plan)
{
    const auto texts = L();
    if (!plan || !plan->subscriptionId)
        return texts->subscriptionInactiveStatus();
    if (plan->paused)
        return texts->subscriptionPausedStatus();
    if (plan->active)
        return texts->subscriptionActiveStatus();
    return stateLabel(plan->state);
}

// The order of the tests decides the colour when several hold: a paused plan gets the warning
// colour whatever its state is. States other than 3 and 4 end in the mute colour.
QColor MemberSubscriptionTab::cardColor(const ActiveSubscription &plan)
{
    const AppThemeColors &c = AppThemeColors::current();
    if (plan.paused)
        return c.warn;
    if (plan.active)
        return c.primary;
    if (plan.state == 3)
        return c.success;
    if (plan.state == 4)
        return c.textSub;
    return c.textMute;
}

QWidget *MemberSubscriptionTab::card(const ActiveSubscription &plan, const QDateTime &now)
{
    const auto texts = L();
    // An unset limit type and type 0 both mean that lessons are not counted.
    const bool limited = plan.limitType && *plan.limitType != 0;
    // A counted plan shows lessons used, 3 of 10 giving 0.3; the casts to double prevent an
    // integer division that would yield 0. The test for at least 1 rules out dividing by zero and
    // also proves limitCount is set before it is dereferenced. Without a usable count the bar
    // shows elapsed time instead.
    const double progress = limited && plan.limitCount.value_or(0) >= 1
                                ? double(plan.usedCount.value_or(0)) / double(*plan.limitCount)
                                : SubscriptionDates::timeProgress(plan.startDate, plan.endDate, now);
    auto *face = new MemberSubscriptionCardFace(cardColor(plan), progress, this);
    auto *column = new QVBoxLayout(face);
    const int pad = MemberSubscriptionCardFace::padding;
    column->setContentsMargins(pad, pad, pad, pad + MemberSubscriptionCardFace::barHeight + 14);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    QLabel *period = memberSubscriptionWhite(SubscriptionPeriod::label(plan.periodType), TextRole::smallStrong, 255, face);
    period->setObjectName(QStringLiteral("memberSubscriptionPeriod"));
    // The later background declaration overrides the transparent one from memberSubscriptionWhite,
    // which turns the period label into a pill.
    period->setStyleSheet(period->styleSheet() + QStringLiteral(" background: %1; border-radius: 10px; padding: 2px 10px;")
                                                     .arg(AppTheme::cssColor(QColor(255, 255, 255, 56))));
    const QString status = plan.paused   ? texts->subscriptionPausedLabel()
                           : !plan.active ? stateLabel(plan.state)
                                          : texts->lessonSubActive();
    QLabel *statusLabel = memberSubscriptionWhite(status, TextRole::bodyBold, 255, face);
    statusLabel->setObjectName(QStringLiteral("memberSubscriptionStatus"));
    header->addWidget(period);
    header->addWidget(statusLabel, 1);
    column->addLayout(header);

    // The columns depend on the plan, and expiry is the one that is always there. An active plan
    // without a limit that ends in 5 days gets two, expiry and remaining; a paused one gets the
    // resume date between them.
    QList<std::pair<QString, QString>> columns;
    if (!plan.active && !plan.paused && plan.state == 3)
        columns.append({texts->subscriptionStartDateLabel(), SubscriptionDates::shortDate(plan.startDate)});
    columns.append({texts->subscriptionExpiryLabel(), SubscriptionDates::shortDate(plan.endDate)});
    if (plan.paused)
        columns.append({texts->subscriptionResumeDateLabel(), SubscriptionDates::shortDate(plan.resumeDate)});
    // Zero days left still shows the column. A negative count or no count at all drops it, so a
    // plan past its end shows no remaining days.
    if (const std::optional<qint64> days = SubscriptionDates::daysUntil(plan.endDate, now.date()); days && *days >= 0)
        columns.append({texts->subscriptionRemainingLabel(), texts->subscriptionDays(int(*days))});
    if (limited)
        columns.append({texts->subscriptionUsedThisPeriod(SubscriptionLimit::unit(plan.limitType)),
                        texts->subscriptionUsedCount(int(plan.usedCount.value_or(0)), int(plan.limitCount.value_or(0)))});
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Separators go between cells only, so three columns get two lines.
        if (i > 0) {
            auto *line = new QWidget(face);
            line->setFixedWidth(1);
            line->setAttribute(Qt::WA_StyledBackground);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::cssColor(QColor(255, 255, 255, 64))));
            row->addWidget(line);
        }
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        // The first cell has no left margin, which keeps it flush with the header above; later
        // cells stand 10 pixels off their separator.
        cell->setContentsMargins(i > 0 ? 10 : 0, 0, 6, 0);
        QLabel *label = memberSubscriptionWhite(columns[i].first, TextRole::small, 191, face);
        label->setObjectName(QStringLiteral("memberSubscriptionColumnLabel"));
        QLabel *value = memberSubscriptionWhite(columns[i].second, TextRole::cardTitle, 255, face);
        value->setObjectName(QStringLiteral("memberSubscriptionColumnValue"));
        // One line height for Latin and Chinese values alike, so the columns line up.
        label->setFixedHeight(18);
        value->setFixedHeight(26);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Columns share the row; a long value may shrink its column, never wrap.
        label->setMinimumWidth(0);
        value->setMinimumWidth(0);
        // A minimum width of 0 alone would not do, since the layout then falls back on the label's
        // minimum size hint, which is as wide as the text. The Ignored policy drops that hint, so
        // the equal stretch below decides the widths.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        cell->addWidget(label);
        cell->addWidget(value);
        row->addLayout(cell, 1);
    }
    column->addLayout(row);
    return face;
}

QWidget *MemberSubscriptionTab::emptyPanel()
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("memberSubscriptionEmpty"));
    AppTheme::setLook(panel, Look::insetCard);
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *tile = new QWidget(panel);
    tile->setFixedSize(40, 40);
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppTheme::cssColor(c.primarySoft)));
    auto *tileLayout = new QVBoxLayout(tile);
    // Margins of 10 on a 40 pixel tile leave exactly the 20 that the glyph takes.
    tileLayout->setContentsMargins(10, 10, 10, 10);
    tileLayout->addWidget(new GlyphView(MemberGlyphs::calendar, c.primary, 20, tile));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(2);
    auto *title = new QLabel(texts->subscriptionNoDeduct(), panel);
    title->setWordWrap(true);
    AppTypography::setRole(title, TextRole::bodyStrong);
    auto *hint = new QLabel(texts->subscriptionSuitableHint(), panel);
    hint->setWordWrap(true);
    AppTypography::setRole(hint, TextRole::caption, TextTone::sub);
    textColumn->addWidget(title);
    textColumn->addWidget(hint);
    row->addLayout(textColumn, 1);
    return panel;
}

#include "moc_member_subscription_tab.cpp"
