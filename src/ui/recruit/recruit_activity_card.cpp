/*
 * Draws one recruiting activity as a tappable card, with a header, a row of counts, an optional
 * funnel and a footer, plus the label that cuts its title to a few lines. The constructor builds
 * the parts once from the summary and the expanded flag, and the card then emits signals for
 * leads, actions, details and poster. RecruitClampedLabel keeps the full text and breaks it again
 * on each resize, font change or new text; its size hints use the same line breaking, so the
 * height asked for matches the lines shown. Painting covers the card's background, border and tap
 * feedback.
 */
#include "ui/recruit/recruit_activity_card.h"

#include "core/bean/recruit/recruit_values.h"
#include "ui/recruit/recruit_activity_cover.h"
#include "ui/recruit/recruit_activity_list_logic.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
constexpr qreal recruitCardRadius = 16;

QLabel *recruitCardIcon(const QString &name, int size, const QColor &color)
{
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(name), QSize(size, size), 2.0, color));
    icon->setFixedSize(size, size);
    return icon;
}
} // namespace

// Wrapping is off because relayout() puts its own line breaks into the text. The height-for-width
// policy lets a layout ask heightForWidth(), as a narrower label needs more lines.
RecruitClampedLabel::RecruitClampedLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_full(text)
    , m_maxLines(maxLines)
{
    // Plain text keeps a title with angle brackets from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

QStringList RecruitClampedLabel::linesFor(int width, bool *cut) const
{
    return clampLines(m_full, font(), width, m_maxLines, cut);
}

// Breaks the text into at most maxLines lines for the width. QTextLayout first breaks all of it,
// and each line is then cut out of the full text by start and length. When there are more lines
// than allowed, the last one shown takes in everything that is left and is elided: five lines with
// a limit of 2 give line one as it is and line two as the rest of the text with an ellipsis.
QStringList RecruitClampedLabel::clampLines(const QString &full, const QFont &font, int width, int maxLines, bool *cut)
{
    const QString m_full = full;
    const int m_maxLines = maxLines;
    QStringList lines;
    if (cut)
        *cut = false;
    // A label not laid out yet can have no width; the empty list then counts as one line in the
    // heights.
    if (m_full.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(m_full, font);
    QTextOption option;
    // A word longer than the line is broken inside, so no line runs past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> made;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the next createLine(), which starts where this line
        // ended.
        line.setLineWidth(width);
        made << line;
    }
    layout.endLayout();
    const QFontMetrics metrics(font);
    for (int i = 0; i < made.size() && i < m_maxLines; ++i) {
        QString text = m_full.mid(made[i].textStart(), made[i].textLength());
        if (i == m_maxLines - 1 && made.size() > m_maxLines) {
            // elidedText() works on one line, so newlines in the rest become spaces first.
            text = metrics.elidedText(m_full.mid(made[i].textStart()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                      Qt::ElideRight, width);
            if (cut)
                *cut = true;
        }
        // A newline left at the end would give an extra blank line once relayout() joins the
        // lines.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        lines << text;
    }
    return lines;
}

// The margins come off before the lines are broken and go back on the height. With no margins, a
// line spacing of 20 and two lines this gives 40; an empty text still gets one line, 20.
int RecruitClampedLabel::heightForWidth(int width) const
{
    const int lines = int(linesFor(width - contentsMargins().left() - contentsMargins().right()).size());
    return std::max(lines, 1) * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize RecruitClampedLabel::sizeHint() const
{
    // Asks for the whole text on one line, with 2 pixels to spare, up to 320: an advance of 100
    // asks for 102, one of 500 asks for 320 and the height of its wrapped lines.
    const int width = std::min(fontMetrics().horizontalAdvance(m_full) + 2, 320);
    return QSize(width, heightForWidth(width));
}

QSize RecruitClampedLabel::minimumSizeHint() const
{
    return QSize(40, fontMetrics().lineSpacing());
}

void RecruitClampedLabel::setFullText(const QString &text)
{
    m_full = text;
    relayout();
    updateGeometry();
}

// Rewrites the shown text from m_full, never from text(), which may already be cut. The lines
// depend on text, font and width alone, so a resize that the new minimum height brings about at
// the same width gives the same lines and the process settles.
void RecruitClampedLabel::relayout()
{
    const int width = contentsRect().width();
    const QStringList lines = linesFor(width, &m_cut);
    setText(lines.join(QLatin1Char('\n')));
    setToolTip(m_cut ? m_full : QString());
    // The lines shown always get their room, whatever the layout asked first.
    const QMargins margins = contentsMargins();
    setMinimumHeight(int(std::max<qsizetype>(lines.size(), 1)) * fontMetrics().lineSpacing() + margins.top() + margins.bottom());
}

void RecruitClampedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void RecruitClampedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A font set after construction changes both the breaks and the line height, so lines and
    // hints are made anew.
    if (event->type() == QEvent::FontChange) {
        relayout();
        updateGeometry();
    }
}

RecruitActivityCard::RecruitActivityCard(const RecruitActivitySummary &summary, bool expanded, QWidget *parent)
    : TapArea(parent)
    , m_summary(summary)
    , m_expanded(expanded)
{
    setObjectName(QStringLiteral("recruitActivityCard"));
    setCursor(Qt::PointingHandCursor);
    const QString title = summary.activity.title.isEmpty() ? QStringLiteral("未命名活动") : summary.activity.title;
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(buildHeader());
    layout->addWidget(buildStats());
    if (m_expanded)
        layout->addWidget(buildFunnel());
    layout->addWidget(buildFooter());
    connect(this, &TapArea::clicked, this, &RecruitActivityCard::leadsRequested);
    // Labels let the mouse through, so a tap on a text or icon reaches the card or the ended
    // footer beneath it. This runs last because findChildren() finds only labels already in the
    // card.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString RecruitActivityCard::dateText(const RecruitActivity &activity)
{
    const bool ended = activity.status == RecruitValues::ended;
    // An ended activity shows its updateDate, or its signup deadline if it has none; any other
    // status shows the deadline. So an ended one without an updateDate reads "结束" followed by the
    // deadline.
    const std::optional<QDateTime> date = ended && activity.updateDate ? activity.updateDate : activity.signupDeadline;
    const QString prefix = ended ? QStringLiteral("结束") : QStringLiteral("截止");
    const QString text = recruitDateText(date);
    // A bare "截止" would read as a deadline that is missing.
    return text.isEmpty() ? QString() : prefix + QLatin1Char(' ') + text;
}

QWidget *RecruitActivityCard::buildHeader()
{
    const RecruitActivity &a = m_summary.activity;
    const AppThemeColors &c = AppThemeColors::current();
    auto *header = new QWidget;
    header->setFixedHeight(88);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *cover = new RecruitActivityCover(a, 88, 10, false);
    cover->setObjectName(QStringLiteral("recruitCardCover"));
    cover->setFixedWidth(104);
    if (a.status == RecruitValues::ended) {
        auto *fade = new QGraphicsOpacityEffect(cover);
        // The effect covers the cover's children too, so the badge placed on it below fades along.
        fade->setOpacity(0.72);
        cover->setGraphicsEffect(fade);
    }
    auto *badge = new QLabel(RecruitValues::activityStatusLabel(a.status), cover);
    badge->setObjectName(QStringLiteral("recruitCardBadge"));
    AppTypography::setRole(badge, TextRole::badge);
    badge->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; color: %1; border-radius: 9px; padding: 1px 8px; }")
                             .arg(SheetParts::css(RecruitActivityListLogic::statusColor(a.status))));
    // The badge is in no layout, so it must size itself, after its font and padding are set, and
    // be placed by hand.
    badge->adjustSize();
    badge->move(6, 6);
    row->addWidget(cover);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    auto *title = new RecruitClampedLabel(a.title.isEmpty() ? QStringLiteral("未命名活动") : a.title, 2);
    title->setObjectName(QStringLiteral("recruitCardTitle"));
    AppTypography::setRole(title, TextRole::bodyBold);
    titleRow->addWidget(title, 1, Qt::AlignTop);
    auto *more = new QPushButton;
    more->setObjectName(QStringLiteral("recruitCardMore"));
    more->setToolTip(QStringLiteral("更多操作"));
    more->setAccessibleName(QStringLiteral("更多操作"));
    more->setCursor(Qt::PointingHandCursor);
    more->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("more")), QSize(20, 20), 2.0,
                                        c.textSub)));
    more->setIconSize(QSize(20, 20));
    more->setFixedSize(32, 32);
    AppTheme::setLook(more, Look::plainTextButton);
    connect(more, &QPushButton::clicked, this, &RecruitActivityCard::actionsRequested);
    titleRow->addWidget(more, 0, Qt::AlignTop);
    texts->addLayout(titleRow);
    const QString subtitle = RecruitActivityListLogic::coverSubtitle(a);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle);
        sub->setTextFormat(Qt::PlainText);
        sub->setObjectName(QStringLiteral("recruitCardSubtitle"));
        AppTypography::setRole(sub, TextRole::caption, TextTone::sub);
        sub->setText(sub->fontMetrics().elidedText(subtitle, Qt::ElideRight, 220));
        sub->setToolTip(subtitle);
        texts->addWidget(sub);
    }
    texts->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    const bool ended = a.status == RecruitValues::ended;
    // Without a date its icon is left out as well; the stretch still keeps the price at the right.
    if (const QString when = dateText(a); !when.isEmpty()) {
        bottom->addWidget(recruitCardIcon(ended ? QStringLiteral("event_busy") : QStringLiteral("clock"), 14, c.textSub));
        auto *date = RecruitUi::label(when, TextRole::small, TextTone::sub);
        date->setObjectName(QStringLiteral("recruitCardDate"));
        bottom->addWidget(date);
    }
    bottom->addStretch(1);
    auto *price = new QLabel;
    price->setObjectName(QStringLiteral("recruitCardPrice"));
    price->setTextFormat(Qt::PlainText);
    AppTypography::setRole(price, TextRole::labelBold);
    const QString priceText = recruitPriceText(a);
    // Cut to the same 72 pixels as the maximum width below, so a long price ends in an ellipsis
    // rather than being clipped and leaves room for the date.
    price->setText(price->fontMetrics().elidedText(priceText, Qt::ElideRight, 72));
    price->setToolTip(priceText);
    price->setMaximumWidth(72);
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(SheetParts::css(RecruitActivityListLogic::statusColor(a.status))));
    bottom->addWidget(price);
    texts->addLayout(bottom);
    row->addLayout(texts, 1);
    return header;
}

QWidget *RecruitActivityCard::buildStats()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("recruitCardStats"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the rounding off the labels inside, which a bare
    // rule would reach too.
    box->setStyleSheet(QStringLiteral("#recruitCardStats { background: %1; border-radius: 10px; }").arg(SheetParts::css(c.primarySoft)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(0);
    // Each key is both the field read from the stats and the end of the value label's object name,
    // as in recruitStat_leadCount, so changing one changes both.
    const struct {
        const char *key;
        const char *label;
    } cells[] = {{"visitCount", "浏览"}, {"visitorCount", "访客"}, {"leadCount", "线索"}, {"enrolledCount", "报名"}};
    bool first = true;
    for (const auto &cell : cells) {
        if (!first) {
            auto *divider = new QWidget;
            divider->setFixedWidth(1);
            divider->setAttribute(Qt::WA_StyledBackground);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(SheetParts::css(c.border)));
            row->addWidget(divider);
        }
        first = false;
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        const QString key = QLatin1String(cell.key);
        auto *value = RecruitUi::label(RecruitActivityListLogic::formatCount(RecruitActivityListLogic::number(m_summary.stats, key)),
                                       TextRole::labelBold, TextTone::primary);
        value->setObjectName(QStringLiteral("recruitStat_") + key);
        value->setAlignment(Qt::AlignCenter);
        // The captions are UTF-8 Chinese, so fromUtf8() is needed; the ASCII keys do with
        // QLatin1String.
        auto *label = RecruitUi::label(QString::fromUtf8(cell.label), TextRole::fine, TextTone::sub);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(value);
        column->addWidget(label);
        row->addLayout(column, 1);
    }
    return box;
}

QWidget *RecruitActivityCard::buildFunnel()
{
    const QJsonObject &s = m_summary.stats;
    auto n = [&](const char *key) { return QString::number(RecruitActivityListLogic::number(s, QLatin1String(key))); };
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("recruitCardFunnel"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Six counts in one line may not fit, so this text is cut after two lines; the rates below
    // wrap without a limit.
    auto *first = new RecruitClampedLabel(QStringLiteral("扫码 ") + n("scanCount") + QStringLiteral(" · 分享回流 ")
                                              + n("shareVisitCount") + QStringLiteral(" · 跟进 ") + n("followingCount")
                                              + QStringLiteral(" · 预约试听 ") + n("trialBookedCount")
                                              + QStringLiteral(" · 已试听 ") + n("trialCount") + QStringLiteral(" · 流失 ")
                                              + n("lostCount"),
                                          2);
    first->setObjectName(QStringLiteral("recruitFunnelFirst"));
    AppTypography::setRole(first, TextRole::small, TextTone::sub);
    auto *second = RecruitUi::label(QStringLiteral("有效线索 ") + n("validLeadCount") + QStringLiteral(" · 留资率 ")
                                        + RecruitActivityListLogic::rate(s, QStringLiteral("leadRate"))
                                        + QStringLiteral("% · 报名转化率 ")
                                        + RecruitActivityListLogic::rate(s, QStringLiteral("enrollmentRate")) + QStringLiteral("%"),
                                    TextRole::small, TextTone::sub);
    second->setObjectName(QStringLiteral("recruitFunnelSecond"));
    second->setWordWrap(true);
    column->addWidget(first);
    column->addWidget(second);
    return box;
}

// An ended activity gets one line with the number enrolled that leads to the leads; any other
// status gets the details and poster buttons.
QWidget *RecruitActivityCard::buildFooter()
{
    const AppThemeColors &c = AppThemeColors::current();
    const RecruitActivity &a = m_summary.activity;
    if (a.status == RecruitValues::ended) {
        auto *footer = new TapArea;
        footer->setObjectName(QStringLiteral("recruitCardEndedFooter"));
        footer->setCursor(Qt::PointingHandCursor);
        footer->setMinimumHeight(36);
        auto *row = new QHBoxLayout(footer);
        row->setContentsMargins(4, 0, 0, 0);
        auto *total = RecruitUi::label(QStringLiteral("共") + QString::number(RecruitActivityListLogic::number(m_summary.stats, QStringLiteral("enrolledCount")))
                                           + QStringLiteral("人报名"),
                                       TextRole::caption, TextTone::sub);
        total->setObjectName(QStringLiteral("recruitCardEnrolledTotal"));
        row->addWidget(total);
        row->addStretch(1);
        row->addWidget(RecruitUi::label(QStringLiteral("查看线索"), TextRole::captionStrong, TextTone::accent));
        row->addWidget(recruitCardIcon(QStringLiteral("chevron"), 16, c.primary));
        connect(footer, &TapArea::clicked, this, &RecruitActivityCard::leadsRequested);
        return footer;
    }
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *details = new QPushButton(m_expanded ? QStringLiteral("收起数据") : QStringLiteral("数据详情"));
    details->setObjectName(QStringLiteral("recruitCardDetails"));
    details->setCursor(Qt::PointingHandCursor);
    details->setMinimumHeight(40);
    details->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(m_expanded ? QStringLiteral("collapse") : QStringLiteral("analytics")),
                                           QSize(16, 16), 2.0, c.primaryInk)));
    details->setIconSize(QSize(16, 16));
    AppTheme::setLook(details, Look::textButton);
    connect(details, &QPushButton::clicked, this, &RecruitActivityCard::detailsToggled);
    row->addWidget(details);
    auto *poster = new QPushButton(RecruitActivityListLogic::posterLabel(a.status));
    poster->setObjectName(QStringLiteral("recruitCardPoster"));
    poster->setCursor(Qt::PointingHandCursor);
    poster->setMinimumHeight(40);
    // Only a recruiting activity gets the picture icon; the other statuses that reach this branch
    // get campaign.
    poster->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(a.status == RecruitValues::recruiting ? QStringLiteral("picture") : QStringLiteral("campaign")),
                                          QSize(16, 16), 2.0, AppTheme::onPrimary(AppTheme::isDark()))));
    poster->setIconSize(QSize(16, 16));
    AppTheme::setLook(poster, Look::primaryButton);
    connect(poster, &QPushButton::clicked, this, &RecruitActivityCard::posterRequested);
    row->addWidget(poster, 1);
    return footer;
}

void RecruitActivityCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A border one pixel wide is centred on its path, so the box is moved in by half a pixel: on a
    // card 300 wide the left border fills 0 to 1 and the right 299 to 300.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, recruitCardRadius, recruitCardRadius);
    painter.fillPath(shape, c.surface);
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(shape);
    // Drawn last so that the interaction feedback lies over the fill and the border, within the
    // same rounded shape.
    paintInteraction(painter, box, recruitCardRadius, c.textPrimary);
}
#include "moc_recruit_activity_card.cpp"
