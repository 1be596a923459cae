/*
 * Lays out one promoter's summary as a card and reports clicks as signals. The constructor stacks
 * header, remark, divider, figures, tags and footer, reading the counts and rates from one JSON
 * object by key. The summary is not kept and the labels are not updated later, so changed data
 * needs a new card. The signals carry no arguments, so the receiver has to know which promoter the
 * card stands for. The rounded ground and border are painted by the card itself beneath its
 * children.
 */
#include "ui/recruit/recruit_promoter_card.h"

#include "core/bean/recruit/recruit_read.h"
#include "core/bean/recruit/recruit_values.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_page_parts.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Side of the square avatar; half of it serves as the corner radius, which makes a circle.
constexpr int promoterCardAvatar = 40;

// A small label on a tinted round-cornered ground.
QLabel *promoterCardChip(const QString &text, TextRole role, const QColor &ink, const QColor &ground)
{
    auto *chip = RecruitUi::label(text, role, TextTone::primary);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 8px; }")
                            .arg(SheetParts::css(ink), SheetParts::css(ground)));
    return chip;
}

// Takes the colour by value, so lowering the alpha leaves the theme's own colour untouched.
QColor promoterCardPale(QColor color)
{
    color.setAlphaF(0.14f);
    return color;
}
} // namespace

RecruitPromoterCard::RecruitPromoterCard(const RecruitPromoterSummary &summary, bool canManage, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recruitPromoterCard"));
    // A reference into the caller's summary, good only during construction. The click handlers
    // therefore capture nothing from it.
    const RecruitPromoter &promoter = summary.promoter;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(buildHeader(promoter, canManage));
    // An empty remark adds no label, so the column's spacing leaves no double gap.
    if (!promoter.promoterRemark.isEmpty()) {
        auto *remark = RecruitUi::label(promoter.promoterRemark, TextRole::bodySmall, TextTone::primary);
        remark->setObjectName(QStringLiteral("recruitPromoterRemark"));
        remark->setWordWrap(true);
        column->addWidget(remark);
    }
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(SheetParts::css(AppThemeColors::current().borderSoft)));
    column->addWidget(divider);
    column->addWidget(buildFigures(summary.stats));

    auto *tags = new QWidget;
    tags->setObjectName(QStringLiteral("recruitPromoterTags"));
    auto *flow = new FlowLayout(tags, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const AppThemeColors &c = AppThemeColors::current();
    // Gives five tags, or six when there are lost leads. The flow layout wraps them where the card
    // is narrow.
    for (const QString &text : funnelTagTexts(summary.stats)) {
        auto *tag = promoterCardChip(text, TextRole::small, c.textSub, c.surface2);
        tag->setObjectName(QStringLiteral("recruitPromoterTag"));
        flow->addWidget(tag);
    }
    column->addWidget(tags);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    auto *rates = RecruitUi::label(ratesText(summary.stats), TextRole::small, TextTone::sub);
    rates->setObjectName(QStringLiteral("recruitPromoterRates"));
    rates->setWordWrap(true);
    footer->addWidget(rates, 1);
    // Decides only the button's text and icon. Both cases emit the same codeRequested, so the
    // receiver has to tell showing a code from making one.
    const bool hasCode = !promoter.qrCodeUrl.isEmpty();
    m_code = RecruitPageParts::outlinedButton(hasCode ? QStringLiteral("查看二维码") : QStringLiteral("生成二维码"),
                                              hasCode ? QStringLiteral("qr") : QStringLiteral("refresh"));
    m_code->setObjectName(QStringLiteral("recruitPromoterCodeButton"));
    // Lowers the minimum of 40 that the shared button comes with, so this has to follow its
    // creation.
    m_code->setMinimumHeight(36);
    connect(m_code, &QPushButton::clicked, this, &RecruitPromoterCard::codeRequested);
    footer->addWidget(m_code);
    column->addLayout(footer);
}

QString RecruitPromoterCard::avatarText(const QString &name)
{
    // Trims for the test and for the initial alike: a name of blanks falls back to "推", and
    // leading blanks never become the avatar's character.
    return name.trimmed().isEmpty() ? QStringLiteral("推") : AvatarView::initialOf(name.trimmed());
}

QStringList RecruitPromoterCard::funnelTagTexts(const QJsonObject &stats)
{
    // The row order is the order on the card. Each text ends in a blank because the number is
    // appended directly: a validLeadCount of 3 gives "有效 3". These five appear even at zero.
    static const struct {
        const char16_t *text;
        const char16_t *key;
    } tags[] = {{u"有效 ", u"validLeadCount"}, {u"跟进 ", u"followingCount"}, {u"预约 ", u"trialBookedCount"},
                {u"试听 ", u"trialCount"},     {u"报名 ", u"enrolledCount"}};
    QStringList texts;
    for (const auto &tag : tags)
        texts << QString::fromUtf16(tag.text) + QString::number(RecruitRead::statCount(stats, QString::fromUtf16(tag.key)));
    // Kept out of the table because it has a condition of its own: 0 adds no tag, while 2 adds "流失
    // 2" at the end.
    const qint64 lost = RecruitRead::statCount(stats, QStringLiteral("lostCount"));
    if (lost > 0)
        texts << QStringLiteral("流失 ") + QString::number(lost);
    return texts;
}

QString RecruitPromoterCard::ratesText(const QJsonObject &stats)
{
    // The percent signs are added here, so rateText() has to return the bare number.
    return QStringLiteral("留资率 ") + RecruitRead::rateText(RecruitRead::statRate(stats, QStringLiteral("leadRate")))
           + QStringLiteral("% · 报名转化率 ")
           + RecruitRead::rateText(RecruitRead::statRate(stats, QStringLiteral("enrollmentRate"))) + QStringLiteral("%");
}

QWidget *RecruitPromoterCard::buildHeader(const RecruitPromoter &promoter, bool canManage)
{
    const AppThemeColors &c = AppThemeColors::current();
    // Status 1 alone counts as active; any other value takes the muted colours and the enabling
    // menu entry.
    const bool active = promoter.status == 1;
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *avatar = RecruitUi::label(avatarText(promoter.promoterName), TextRole::bodyBold, TextTone::primary);
    avatar->setObjectName(QStringLiteral("recruitPromoterAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(promoterCardAvatar, promoterCardAvatar);
    // The first arg() fills %1 and %2 in one pass, and the second fills the remaining %3 with 40 /
    // 2 = 20.
    avatar->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
                              .arg(SheetParts::css(active ? c.primary : c.textSub),
                                   SheetParts::css(active ? c.primarySoft : c.surface2))
                              .arg(promoterCardAvatar / 2));
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    // The name takes the stretch of the row and may be shortened, so the tooltip carries it in
    // full.
    auto *name = new ElidedLabel(promoter.promoterName);
    name->setObjectName(QStringLiteral("recruitPromoterName"));
    name->setToolTip(promoter.promoterName);
    AppTypography::setRole(name, TextRole::bodyBold, TextTone::primary);
    nameRow->addWidget(name, 1);
    auto *state = promoterCardChip(RecruitValues::promoterStatusLabel(promoter.status), TextRole::badge,
                                   active ? c.success : c.textSub,
                                   active ? promoterCardPale(c.success) : c.surface2);
    state->setObjectName(QStringLiteral("recruitPromoterState"));
    // Keeps the state chip at its own size, so a long name gives way instead of the chip.
    state->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameRow->addWidget(state, 0, Qt::AlignVCenter);
    texts->addLayout(nameRow);
    if (!promoter.promoterPhone.isEmpty()) {
        auto *phone = RecruitUi::label(promoter.promoterPhone, TextRole::caption, TextTone::sub);
        phone->setObjectName(QStringLiteral("recruitPromoterPhone"));
        texts->addWidget(phone);
    }
    row->addLayout(texts, 1);

    // A manager gets editing plus disabling or enabling. Without that right an active promoter can
    // still be disabled, while an inactive one gets no button. In that last case m_menu stays
    // null, so callers of actionsMenu() must check it.
    if (canManage || active) {
        auto *more = new QPushButton;
        more->setObjectName(QStringLiteral("recruitPromoterMenuButton"));
        more->setToolTip(QStringLiteral("推广员操作"));
        more->setAccessibleName(QStringLiteral("推广员操作"));
        more->setCursor(Qt::PointingHandCursor);
        more->setProperty("role", QStringLiteral("text"));
        more->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("more")), QSize(20, 20), 2.0,
                                            c.textSub)));
        more->setIconSize(QSize(20, 20));
        more->setFixedSize(36, 36);
        // The card is the parent and destroys the menu with itself.
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("recruitPromoterMenu"));
        if (canManage)
            connect(m_menu->addAction(QStringLiteral("编辑资料")), &QAction::triggered, this,
                    &RecruitPromoterCard::editRequested);
        // The entry's text follows the status, but statusRequested does not say which way to
        // switch; the receiver works that out from the promoter.
        connect(m_menu->addAction(active ? QStringLiteral("停用推广员") : QStringLiteral("启用推广员")),
                &QAction::triggered, this, &RecruitPromoterCard::statusRequested);
        // popup() returns at once, unlike exec(), so no nested event loop runs inside the click.
        // The point is mapped at click time and puts the menu's corner at the button's lower left.
        connect(more, &QPushButton::clicked, this,
                [this, more] { m_menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
        row->addWidget(more, 0, Qt::AlignTop);
    }
    return header;
}

QWidget *RecruitPromoterCard::buildFigures(const QJsonObject &stats)
{
    // Four cells from left to right, pairing a caption with its key in the statistics.
    static const struct {
        const char16_t *label;
        const char16_t *key;
    } figures[] = {{u"扫码", u"scanCount"}, {u"分享回流", u"shareVisitCount"}, {u"独立访客", u"visitorCount"},
                   {u"线索", u"leadCount"}};
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (const auto &figure : figures) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        const QString key = QString::fromUtf16(figure.key);
        auto *number = RecruitUi::label(QString::number(RecruitRead::statCount(stats, key)), TextRole::cardTitle,
                                         TextTone::primary);
        // The key makes the name unique within the card, as in "recruitPromoterFigure_scanCount".
        number->setObjectName(QStringLiteral("recruitPromoterFigure_") + key);
        number->setAlignment(Qt::AlignCenter);
        cell->addWidget(number);
        auto *caption = RecruitUi::label(QString::fromUtf16(figure.label), TextRole::small, TextTone::sub);
        caption->setAlignment(Qt::AlignCenter);
        cell->addWidget(caption);
        // The equal stretch gives the cells equal shares of the width, whatever the length of
        // their numbers.
        row->addLayout(cell, 1);
    }
    return box;
}

void RecruitPromoterCard::paintEvent(QPaintEvent *)
{
    // Read at every paint, so a repaint after a switch of the look uses the new colours.
    const AppThemeColors &c = AppThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen of width 1 is centred on the path, so the path is moved in by half a pixel. On a card
    // 300 wide it runs from 0.5 to 299.5 and the stroke covers 0 to 300; without the inset its
    // outer half would be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, c.surface);
    painter.setPen(QPen(c.border, 1));
    // Drawn after the fill, which would otherwise cover the inner half of the border.
    painter.drawPath(shape);
}
#include "moc_recruit_promoter_card.cpp"
