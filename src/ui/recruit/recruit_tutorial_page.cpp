/*
 * Builds a read-only guide page from a fixed table of steps. The constructor makes the bar and the
 * scroll area once, and rebuild() then replaces everything inside the scroll area. resizeEvent()
 * calls rebuild() again only when the width crosses the wide-layout threshold. m_wide links them:
 * rebuild() sets it, buildContent() reads it, and resizeEvent() compares against it.
 */
#include "ui/recruit/recruit_tutorial_page.h"

#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_section.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The pointers refer to string literals, which live as long as the program. Texts are UTF-8 and
// have to go through QString::fromUtf8, while the icon name is read as Latin-1.
struct RecruitTutorialStep {
    const char *icon;
    const char *title;
    QList<const char *> lines;
    const char *tip;
};

const QList<RecruitTutorialStep> &recruitTutorialSteps()
{
    // Built on the first call and shared by reference afterwards. A card's number comes from its
    // position here, so moving an entry renumbers the steps.
    static const QList<RecruitTutorialStep> steps{
        {"account", "完善老师公开主页",
         {"填写老师或机构名称、擅长方向、教龄、地区和简介。", "按需要填写电话、微信号，并选择是否在小程序页公开。",
          "上传已获得公开授权的教学图片或视频，检查后保存。"},
         "建议先完善主页，方便家长了解你的教学特色和联系方式。"},
        {"campaign", "创建并发布活动",
         {"从首页或标题栏进入“添加活动”。", "设置封面、名称、适合人群、价格、名额和报名截止时间。",
          "暂不发布可先保存；确认后发布并生成活动海报。"},
         "发布前重点核对价格、上课时间、地址和截止时间。"},
        {"picture", "保存并分享活动海报",
         {"发布成功后会生成带小程序码的活动海报。", "电脑版先把海报保存到下载目录，再通过微信等渠道发送。",
          "分享前建议自己扫码，确认活动详情和预约入口可以打开。"},
         "推广员的专属二维码不要混用，否则会影响渠道归因。"},
        {"person_search", "持续跟进招生线索",
         {"家长扫码预约后，信息会自动进入招生线索。", "每次电话、微信沟通或试听后新增一条跟进记录。",
          "更新实际状态并设置下次跟进日期，避免遗漏意向家长。"},
         "线索转化完成后可直接转为正式学员，减少重复录入。"}};
    return steps;
}

QLabel *recruitTutorialLabel(const QString &text, TextRole role, TextTone tone)
{
    QLabel *label = RecruitUi::label(text, role, tone);
    // Without wrapping, a long sentence would set the label's minimum width and push the content
    // wider than a narrow window.
    label->setWordWrap(true);
    return label;
}

// Returns a card without a parent; the layout it is added to takes it over. The number appears in
// the badge and in the object name, so step 1 is "recruitTutorialStep1".
QWidget *recruitTutorialStepCard(int number, const RecruitTutorialStep &step)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recruitTutorialStep%1").arg(number));
    AppTheme::setLook(card, Look::card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *badge = new QLabel(QString::number(number));
    // The 14px radius in the style below is half of this side, which makes the badge a circle;
    // change the two together.
    badge->setFixedSize(28, 28);
    badge->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(badge, TextRole::labelBold, TextTone::onPrimary);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(AppTheme::cssColor(c.primary)));
    head->addWidget(badge);
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QLatin1String(step.icon)), QSize(22, 22), 2.0, c.primary));
    head->addWidget(icon);
    auto *title = recruitTutorialLabel(QString::fromUtf8(step.title), TextRole::bodyBold, TextTone::primary);
    title->setObjectName(QStringLiteral("recruitTutorialStepTitle"));
    // The title takes all the width left by the badge and the icon, so it wraps only when it has
    // to.
    head->addWidget(title, 1);
    layout->addLayout(head);
    for (const char *line : step.lines)
        layout->addWidget(recruitTutorialLabel(QStringLiteral("• ") + QString::fromUtf8(line), TextRole::bodySmall, TextTone::sub));
    // Pushes the tip to the bottom edge, so tips line up when the grid stretches two cards in a
    // row to the same height.
    layout->addStretch(1);
    auto *tip = recruitTutorialLabel(QString::fromUtf8(step.tip), TextRole::caption, TextTone::warn);
    tip->setObjectName(QStringLiteral("recruitTutorialTip"));
    // A copy, because the theme's colours are const. At 12% opacity it serves as a pale background
    // for the tip text.
    QColor warnSoft = c.warn;
    warnSoft.setAlphaF(0.12);
    tip->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 8px 10px;").arg(AppTheme::cssColor(warnSoft)));
    layout->addWidget(tip);
    return card;
}
} // namespace

RecruitTutorialPage::RecruitTutorialPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("recruitTutorialPage"));
    AppTheme::setLook(this, Look::page);
    setClosesOnEscape(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("招生工具使用指南"), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    layout->addWidget(bar);
    // Must be set before rebuild(), which uses it without a check.
    m_scroll = ScrollColumn::area(this);
    layout->addWidget(m_scroll, 1);
    // The width may not be final at this point. The first resize builds the content again if it
    // turns out to belong to the other layout.
    rebuild();
}

void RecruitTutorialPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Resizing within one layout keeps the existing widgets; only crossing the threshold pays for
    // a new build.
    if (recruitIsWideWidth(width()) != m_wide)
        rebuild();
}

void RecruitTutorialPage::rebuild()
{
    // Set before buildContent(), which picks margins, object name and card arrangement from it.
    m_wide = recruitIsWideWidth(width());
    // takeWidget() hands ownership back to the caller, so the old content has to be freed here.
    // deleteLater() puts that off until control returns to the event loop, as this can run in the
    // middle of a resize event.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(buildContent());
}

// Returns the whole content as one widget without a parent; the scroll area owns it once it is
// set.
QWidget *RecruitTutorialPage::buildContent()
{
    auto *host = new QWidget;
    host->setObjectName(m_wide ? QStringLiteral("recruitTutorialWide") : QStringLiteral("recruitTutorialNarrow"));
    const QMargins margins = m_wide ? QMargins(28, 24, 28, 24) : QMargins(16, 16, 16, 16);
    QVBoxLayout *column = ScrollColumn::column(host, 1120, margins, 16);

    auto *hero = new RecruitGradientCard(18, QColor::fromRgba(0xFF1D4ED8), QColor::fromRgba(0xFF60A5FA));
    hero->setObjectName(QStringLiteral("recruitTutorialHero"));
    auto *heroLayout = new QVBoxLayout(hero);
    heroLayout->setContentsMargins(22, 20, 22, 22);
    heroLayout->setSpacing(8);
    heroLayout->addWidget(recruitTutorialLabel(QStringLiteral("招生工具 · 快速上手"), TextRole::captionStrong, TextTone::onImageSub));
    heroLayout->addWidget(recruitTutorialLabel(QStringLiteral("四步完成招生闭环"), TextRole::headline, TextTone::onImage));
    heroLayout->addWidget(recruitTutorialLabel(
        QStringLiteral("完善老师主页，发布招生活动，把海报分享给家长，再持续跟进预约和试听情况。"), TextRole::bodySmall,
        TextTone::onImage));
    column->addWidget(hero);

    const QList<RecruitTutorialStep> &steps = recruitTutorialSteps();
    if (m_wide) {
        auto *grid = new QGridLayout;
        grid->setSpacing(16);
        // Fills two columns row by row: index 2, the third step, lands in row 1, column 0.
        for (int i = 0; i < steps.size(); ++i)
            grid->addWidget(recruitTutorialStepCard(i + 1, steps[i]), i / 2, i % 2);
        // Equal stretch lets both columns share the width, whatever the length of their texts.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
    } else {
        auto *list = new QVBoxLayout;
        list->setSpacing(12);
        for (int i = 0; i < steps.size(); ++i)
            list->addWidget(recruitTutorialStepCard(i + 1, steps[i]));
        column->addLayout(list);
    }

    auto *notice = new QWidget;
    auto *noticeLayout = new QVBoxLayout(notice);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(8);
    for (const QString &line : {QStringLiteral("• 公开老师资料、学员照片或教学视频前，请先取得相关人员授权。"),
                                QStringLiteral("• 不想展示手机号或微信号时关闭公开开关，家长仍可提交预约。"),
                                QStringLiteral("• 活动结束后及时结束报名或下架，避免继续收到无效预约。")})
        noticeLayout->addWidget(recruitTutorialLabel(line, TextRole::bodySmall, TextTone::sub));
    auto *section = new RecruitSection(QStringLiteral("发布前注意"), notice);
    section->setObjectName(QStringLiteral("recruitTutorialNotice"));
    column->addWidget(section);
    // Takes up spare height in a tall window, so the cards and the notice are not stretched to
    // fill it.
    column->addStretch(1);
    return host;
}
#include "moc_recruit_tutorial_page.cpp"
