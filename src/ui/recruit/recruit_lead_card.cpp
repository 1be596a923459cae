/*
 * Lays out one lead as a card and paints its frame. The constructor builds the rows from top to
 * bottom and leaves out those whose data is empty, so a sparse lead gives a shorter card. The
 * buttons change nothing themselves: their clicks leave as signals, and whoever listens reads the
 * lead from the card. Chip, action and badge looks are not set on the card; listStyleSheet()
 * matches the object names and dynamic properties given here, so a renamed one loses its style
 * unless the sheet is changed with it.
 */
#include "ui/recruit/recruit_lead_card.h"

#include "core/bean/recruit/recruit_values.h"
#include "core/l10n/app_localizations.h"
#include "ui/recruit/recruit_activity_card.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by the fill, the border and the interaction drawing, so that their corners coincide.
constexpr qreal recruitLeadCardRadius = 12;

// An action drawn as an icon and a text in blue, without a frame (the list's sheet).
QColor recruitLeadActionBlue()
{
    // Used for both the icon's pixels and the text colour in listStyleSheet(), so the two halves
    // of an action match. Each takes the colour at the moment it is made; neither follows a later
    // theme change by itself.
    return AppTheme::isDark() ? AppThemeColors::current().primary : QColor::fromRgb(0x2563EB);
}

// The button has no parent yet; the row layout that it is added to gives it one.
QPushButton *recruitLeadAction(const QString &objectName, const QString &icon, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    // The object name differs from action to action, so the sheet's shared rules select this
    // property instead. A boolean true matches the selector's "true".
    button->setProperty("leadAction", true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(icon), QSize(16, 16), 2.0,
                                          recruitLeadActionBlue())));
    button->setIconSize(QSize(16, 16));
    button->setMinimumHeight(32);
    AppTypography::setRole(button, TextRole::caption);
    return button;
}
} // namespace

// The texts are filled in once from the lead, and no setter refreshes them: a changed lead needs a
// new card. The widgets made below without a parent become the card's children through its layout.
RecruitLeadCard::RecruitLeadCard(const RecruitLead &lead, bool confirming, QWidget *parent)
    : TapArea(parent)
    , m_lead(lead)
    , m_confirming(confirming)
{
    setObjectName(QStringLiteral("recruitLeadCard"));
    // The name on screen belongs to a child label, so the card needs its own for assistive tools.
    setAccessibleName(lead.name);
    setCursor(Qt::PointingHandCursor);
    const AppThemeColors &c = AppThemeColors::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(8);
    column->addWidget(buildHeader());

    // The box is made only when there is a tag; an empty one would still cost the column an extra
    // gap of 8.
    const QStringList tags = tagsOf(lead);
    if (!tags.isEmpty()) {
        auto *tagBox = new QWidget;
        tagBox->setObjectName(QStringLiteral("recruitLeadTags"));
        auto *flow = new FlowLayout(tagBox, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &tag : tags) {
            auto *chip = RecruitUi::label(tag, TextRole::small, TextTone::sub);
            // All chips share this name, and one rule of the sheet styles them all.
            chip->setObjectName(QStringLiteral("recruitLeadTag"));
            chip->setAttribute(Qt::WA_StyledBackground);
            flow->addWidget(chip);
        }
        column->addWidget(tagBox);
    }
    if (!lead.intendedTime.isEmpty()) {
        auto *time = new ElidedLabel(QStringLiteral("意向时间：") + lead.intendedTime);
        time->setObjectName(QStringLiteral("recruitLeadIntended"));
        AppTypography::setRole(time, TextRole::caption, TextTone::primary);
        column->addWidget(time);
    }
    if (!lead.remark.isEmpty()) {
        auto *remark = new RecruitClampedLabel(lead.remark, 2);
        remark->setObjectName(QStringLiteral("recruitLeadRemark"));
        AppTypography::setRole(remark, TextRole::caption, TextTone::sub);
        column->addWidget(remark);
    }
    // The text is tested rather than the date, so the calendar icon cannot stand beside a label
    // without a date.
    const QString next = recruitDateText(lead.nextFollowDate);
    if (!next.isEmpty()) {
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *icon = new QLabel;
        icon->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("calendar")), QSize(14, 14), 2.0, c.warn));
        row->addWidget(icon);
        auto *text = RecruitUi::label(QStringLiteral("下次跟进 ") + next, TextRole::caption, TextTone::warn);
        text->setObjectName(QStringLiteral("recruitLeadNextFollow"));
        row->addWidget(text, 1);
        column->addWidget(line);
    }
    // Takes the spare height when the card is made taller than its content, which keeps the
    // actions at the bottom edge.
    column->addStretch(1);
    // A line of its own above the conversion: in the actions' row it squeezed the phone.
    if (m_confirming && m_lead.status != RecruitValues::enrolled) {
        // Bound to the same status test as the conversion button in buildActions(): for an
        // enrolled lead neither appears, even when the card was made with confirming set.
        auto *confirming = RecruitUi::label(L()->writeConfirming(), TextRole::caption, TextTone::warn);
        confirming->setObjectName(QStringLiteral("recruitLeadConvertConfirming"));
        column->addWidget(confirming, 0, Qt::AlignRight);
    }
    column->addWidget(buildActions());
}

// Grade and subject come first, then where the lead came from. With grade G, no subject and
// referrer R, source 1 gives G, 活动扫码, 推广来源：R, while another source gives G, 推荐人：R. Without a
// referrer the first case still keeps 活动扫码 and the second ends after G.
QStringList RecruitLeadCard::tagsOf(const RecruitLead &lead)
{
    QStringList tags;
    if (!lead.grade.isEmpty())
        tags << lead.grade;
    if (!lead.subject.isEmpty())
        tags << lead.subject;
    if (lead.source == 1) {
        tags << QStringLiteral("活动扫码");
        if (!lead.referrerName.isEmpty())
            tags << QStringLiteral("推广来源：") + lead.referrerName;
    } else if (!lead.referrerName.isEmpty()) {
        tags << QStringLiteral("推荐人：") + lead.referrerName;
    }
    return tags;
}

// The name takes all the free width and is elided when it runs short, so the badge keeps its
// natural width.
QWidget *RecruitLeadCard::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *name = new ElidedLabel(m_lead.name);
    name->setObjectName(QStringLiteral("recruitLeadName"));
    AppTypography::setRole(name, TextRole::nameTitle, TextTone::primary);
    row->addWidget(name, 1);
    auto *badge = RecruitUi::label(RecruitValues::leadStatusLabel(m_lead.status), TextRole::badge, TextTone::primary);
    badge->setObjectName(QStringLiteral("recruitLeadStatusBadge"));
    badge->setAttribute(Qt::WA_StyledBackground);
    // The sheet picks the badge's colours by this value. It is set before the badge is first
    // styled; changing it later would need the badge to be polished again.
    badge->setProperty("leadStatus", m_lead.status);
    row->addWidget(badge, 0, Qt::AlignTop);
    return header;
}

// The phone button needs a number and the conversion a lead not yet enrolled; the follow-up button
// is there in both cases.
QWidget *RecruitLeadCard::buildActions()
{
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (!m_lead.phone.isEmpty()) {
        auto *phone = recruitLeadAction(QStringLiteral("recruitLeadPhone"), QStringLiteral("phone"), m_lead.phone);
        phone->setToolTip(QStringLiteral("拨打或复制手机号"));
        // The signal carries no argument, so the receiver has to know which card sent it. A button
        // accepts its own mouse press, which keeps the press from reaching the card below.
        connect(phone, &QPushButton::clicked, this, &RecruitLeadCard::phoneRequested);
        row->addWidget(phone);
    }
    auto *follow = recruitLeadAction(QStringLiteral("recruitLeadFollow"), QStringLiteral("history"), QStringLiteral("跟进记录"));
    connect(follow, &QPushButton::clicked, this, &RecruitLeadCard::followRequested);
    row->addWidget(follow);
    // Pushes the conversion to the right edge and leaves the other actions at the left.
    row->addStretch(1);
    if (m_lead.status != RecruitValues::enrolled) {
        auto *convert = new QPushButton(QStringLiteral("转为学员"));
        convert->setObjectName(QStringLiteral("recruitLeadConvert"));
        convert->setCursor(Qt::PointingHandCursor);
        convert->setMinimumHeight(32);
        AppTheme::setLook(convert, Look::primaryButton);
        connect(convert, &QPushButton::clicked, this, &RecruitLeadCard::convertRequested);
        row->addWidget(convert);
    }
    return actions;
}

// The colours are written into the text as values, so the holder has to ask for a new sheet after
// a theme change.
QString RecruitLeadCard::listStyleSheet()
{
    const AppThemeColors &c = AppThemeColors::current();
    QString sheet = QStringLiteral("QLabel#recruitLeadTag { background: %1; border-radius: 6px; padding: 2px 8px; }"
                                   "QPushButton[leadAction=\"true\"] { color: %2; background: transparent; border: none;"
                                   " border-radius: 8px; padding: 0 8px; }"
                                   "QPushButton[leadAction=\"true\"]:hover { background: %3; }"
                                   "QPushButton[leadAction=\"true\"][focusVisible=\"true\"]:focus { border: 2px solid %4; }"
                                   "QPushButton#recruitLeadConvert { border-radius: 8px; padding: 0 12px; }"
                                   "QLabel#recruitLeadStatusBadge { border-radius: 10px; padding: 2px 10px; }")
                        .arg(SheetParts::css(c.surface2), SheetParts::css(recruitLeadActionBlue()),
                             SheetParts::css(c.primarySoft), SheetParts::css(AppTheme::focusRing(AppTheme::isDark())));
    // A status the tables do not know takes the colours of its group's default.
    const auto badge = [&sheet](const QString &selector, qint64 status) {
        sheet += QStringLiteral("QLabel#recruitLeadStatusBadge%1 { color: %2; background: %3; }")
                     .arg(selector, SheetParts::css(RecruitLeadListLogic::statusColor(status)),
                          SheetParts::css(RecruitLeadListLogic::statusSoftColor(status)));
    };
    // The rule without a property selector is the fallback. A badge whose status 3 is in
    // displayOrder() matches both this rule and [leadStatus="3"], and the more specific one wins;
    // a status outside that list is left with the fallback.
    badge(QString(), -1);
    for (const qint64 status : RecruitLeadListLogic::displayOrder())
        badge(QStringLiteral("[leadStatus=\"%1\"]").arg(status), status);
    return sheet;
}

void RecruitLeadCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, because a pen of width 1 is centred on its path. A card of 200
    // by 100 gets a box from 0.5 to 199.5 and 0.5 to 99.5, so the line fills the outermost pixels
    // and is not cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, recruitLeadCardRadius, recruitLeadCardRadius);
    painter.fillPath(shape, c.surface);
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(shape);
    // Comes last so that it lies over the fill and the border.
    paintInteraction(painter, box, recruitLeadCardRadius, c.textPrimary);
}
#include "moc_recruit_lead_card.cpp"
