/*
 * Shows the recruiting entry screen as a stack of two views, a spinner and a scrolling column. The
 * logic object's changed() signal drives rebuild(), which shows the spinner during a load and
 * afterwards builds the whole column anew from the logic's lists and error. Buttons and cards go
 * through open(), which pushes a page, waits for it to close and reloads. The width decides
 * between a wide and a narrow arrangement, and crossing that limit also rebuilds. The first paint
 * queues the tutorial offer, which a stored flag keeps from being made again.
 */
#include "ui/recruit/recruit_home_page.h"

#include "core/app/recruit_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "ui/app/placeholder_page.h"
#include "ui/recruit/recruit_lead_list_page.h"
#include "ui/dialog/app_dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/recruit/recruit_activity_editor_page.h"
#include "ui/recruit/recruit_activity_list_page.h"
#include "ui/recruit/recruit_home_logic.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_section.h"
#include "ui/recruit/recruit_teacher_profile_page.h"
#include "ui/recruit/recruit_tutorial_page.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The first two cap the content column's width in the wide and narrow layouts. The height is given
// to both halves of the wide tools row, so their top and bottom edges line up.
constexpr int recruitHomeWideMax = 1120;
constexpr int recruitHomeNarrowMax = 600;
constexpr int recruitHomeToolsRowHeight = 220;

using RecruitHomeParts::recruitIconPath;


} // namespace

RecruitHomePage::RecruitHomePage(QWidget *parent)
    : Page(parent)
    , m_logic(new RecruitHomeLogic(this))
{
    setObjectName(QStringLiteral("recruitHomePage"));
    AppTheme::setLook(this, Look::page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("招生工具"), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    auto *refresh = RecruitUi::barAction(QStringLiteral("recruit_refresh_action"), QStringLiteral("refresh"),
                                         QStringLiteral("刷新 (F5)"), {}, bar);
    connect(refresh, &QPushButton::clicked, this, &RecruitHomePage::reload);
    bar->addAction(refresh);
    auto *add = RecruitUi::barAction(QStringLiteral("recruit_add_activity_action"), QStringLiteral("add_circle"),
                                     QStringLiteral("添加活动"), {}, bar);
    connect(add, &QPushButton::clicked, this, [this] { open(activityEditorPage()); });
    bar->addAction(add);
    layout->addWidget(bar);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Only while the page shows: a hidden page under another takes no shortcut.
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &RecruitHomePage::reload);

    m_body = new QStackedWidget(this);
    // The order of adding matters: rebuild() picks the spinner as index 0 and the scroll area as
    // index 1.
    m_body->addWidget(Spinner::centred(36, 4, AppThemeColors::current().primary, QStringLiteral("recruitHomeSpinner")));
    m_scroll = ScrollColumn::area(m_body);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);

    connect(m_logic, &RecruitHomeLogic::changed, this, &RecruitHomePage::rebuild);
    // The logic starts out as loading, so this first call only selects the spinner.
    rebuild();
    // Comes last because load() emits changed() before its first wait, and that runs rebuild() at
    // once, which needs m_body and m_scroll.
    reload();
}

RecruitHomePage::~RecruitHomePage() = default;

// The returned task is dropped on purpose of the flow: the load runs on by itself and reports
// through changed(). Calling this during a load is allowed, as only the latest run applies its
// result.
void RecruitHomePage::reload()
{
    m_logic->load();
}

// Like the other three page makers, returns a new page without a parent. The caller has to pass it
// to open(), which either deletes it or hands it to the navigator.
Page *RecruitHomePage::activityEditorPage()
{
    return new RecruitActivityEditorPage(std::nullopt);
}

Page *RecruitHomePage::activityListPage()
{
    return new RecruitActivityListPage;
}

Page *RecruitHomePage::teacherProfilePage()
{
    return new RecruitTeacherProfilePage;
}

Page *RecruitHomePage::leadListPage()
{
    return new RecruitLeadListPage;
}

// Takes charge of a freshly made page. The click handlers drop the returned task, so the wait goes
// on in the background while the event loop runs; the page's result is ignored and the reload
// happens whatever was done there.
QCoro::Task<void> RecruitHomePage::open(Page *page)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator) {
        // Nobody else holds the page at this point, so without a navigator it would leak.
        delete page;
        co_return;
    }
    // This screen may be destroyed while the other page is open, so after the wait it may be
    // touched only through the guarded pointer.
    QPointer<RecruitHomePage> self(this);
    co_await navigator->pushPageForResult(page);
    if (self && !self->isClosed())
        self->reload();
}

bool RecruitHomePage::event(QEvent *event)
{
    // The offer waits for the screen's first frame, and is made once.
    if (event->type() == QEvent::Paint && !m_firstFrameSeen) {
        // Set before the timer is queued, so a second paint that arrives ahead of the timer can't
        // queue another offer.
        m_firstFrameSeen = true;
        // The zero timer moves the dialog out of the paint event, where building widgets is out of
        // place. With this as the context object, the call is dropped if the page is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { maybeShowTutorialPrompt(); });
    }
    return Page::event(event);
}

// Resizing within the same layout leaves the content alone; only a change between wide and narrow
// builds it again.
void RecruitHomePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    if (recruitIsWideWidth(width()) != m_wide)
        rebuild();
}

void RecruitHomePage::rebuild()
{
    // Updated even when the load branch returns below, so resizeEvent() compares against the
    // current width and the content built after the load has the right layout.
    m_wide = recruitIsWideWidth(width());
    if (m_logic->isLoading()) {
        // The previous content stays in the scroll area behind the spinner, which is why its
        // scroll position can still be read when the load ends.
        m_body->setCurrentIndex(0);
        return;
    }
    // Read before the content is swapped, because the new widget would otherwise leave the user at
    // another position after each reload.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    if (m_content)
        m_content->deleteLater();
    m_content = buildContent();
    // QScrollArea deletes the widget it replaces right here, and that cancels the deleteLater()
    // queued above. Pointers to anything in the old content are dead from this line on, so keep
    // none across a rebuild.
    m_scroll->setWidget(m_content);
    m_body->setCurrentIndex(1);
    // The scroll bar clamps the value to its range at this moment, so content that became shorter
    // ends up at its own maximum.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Expects m_wide to be set by rebuild() already. Everything is created from the logic's present
// values and nothing is updated in place, so a new figure or card needs no refresh code of its
// own.
QWidget *RecruitHomePage::buildContent()
{
    auto *host = new QWidget;
    host->setObjectName(m_wide ? QStringLiteral("recruit_home_wide_layout") : QStringLiteral("recruit_home_narrow_layout"));
    const int edge = m_wide ? 24 : 16;
    QVBoxLayout *column = ScrollColumn::column(host, m_wide ? recruitHomeWideMax : recruitHomeNarrowMax,
                                               QMargins(edge, edge, edge, 0), 0);
    const int gap = m_wide ? 16 : 12;
    // A failed load keeps the earlier lists, so the error card sits above the last good figures
    // rather than replacing them. If no load has succeeded yet, the figures read 0.
    if (m_logic->error()) {
        column->addWidget(buildErrorCard(*m_logic->error()));
        column->addSpacing(gap);
    }
    column->addWidget(buildFigures());
    column->addSpacing(gap);

    auto *profile = new RecruitToolCard(QStringLiteral("account"), AppThemeColors::current().primary,
                                        QStringLiteral("老师公开主页"), QStringLiteral("完善老师介绍、联系方式、教学图片和视频"));
    profile->setObjectName(QStringLiteral("recruit_profile_entry"));
    connect(profile, &TapArea::clicked, this, [this] { open(teacherProfilePage()); });
    auto *leads = new RecruitToolCard(QStringLiteral("person_search"), AppThemeColors::current().warn,
                                      QStringLiteral("招生线索"), QStringLiteral("跟进扫码预约，记录试听并转为正式学员"));
    leads->setObjectName(QStringLiteral("recruit_lead_entry"));
    const int pending = m_logic->pendingCount();
    // With 3 pending leads the badge reads "3 待跟进". With 0 the empty text makes setBadge() hide
    // it.
    leads->setBadge(pending >= 1 ? QString::number(pending) + QStringLiteral(" 待跟进") : QString());
    connect(leads, &TapArea::clicked, this, [this] { open(leadListPage()); });

    // The stretches 3 and 2 split the row's width. At a height of 220 with a gap of 12, the two
    // side cards share 208, about 104 each.
    if (m_wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        auto *mainCard = buildMainCard();
        mainCard->setFixedHeight(recruitHomeToolsRowHeight);
        row->addWidget(mainCard, 3);
        auto *side = new QVBoxLayout;
        side->setSpacing(12);
        side->addWidget(profile, 1);
        side->addWidget(leads, 1);
        auto *sideBox = new QWidget;
        sideBox->setLayout(side);
        // A layout set on a widget brings the style's default margins; clearing them keeps the
        // side cards flush with the main card.
        side->setContentsMargins(0, 0, 0, 0);
        sideBox->setFixedHeight(recruitHomeToolsRowHeight);
        row->addWidget(sideBox, 2);
        column->addLayout(row);
    } else {
        column->addWidget(buildMainCard());
        column->addSpacing(12);
        column->addWidget(profile);
        column->addSpacing(12);
        column->addWidget(leads);
    }
    column->addSpacing(m_wide ? 16 : 18);
    column->addWidget(buildUsage());
    column->addSpacing(24);
    // Takes up spare height, so the blocks above stay together at the top in a tall window.
    column->addStretch(1);
    return host;
}

// The card needs no code to dismiss it: retry starts a load, which clears the error, and the next
// build leaves the card out.
QWidget *RecruitHomePage::buildErrorCard(const QString &message)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recruitHomeError"));
    AppTheme::setLook(card, Look::card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(10);
    auto *icon = new QLabel;
    // The new label belongs to no window yet, so the page's own pixel ratio is used to get a sharp
    // icon.
    icon->setPixmap(SvgIcon::pixmap(recruitIconPath(QStringLiteral("cloud_off")), QSize(22, 22), devicePixelRatioF(),
                                    AppThemeColors::current().danger));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *text = RecruitUi::label(message, TextRole::bodySmall, TextTone::danger);
    text->setObjectName(QStringLiteral("recruitHomeErrorText"));
    // The message comes from the failed request and its length isn't known here, so it has to wrap
    // beside the retry button.
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *retry = new QPushButton(QStringLiteral("重试"));
    retry->setObjectName(QStringLiteral("recruitHomeRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(retry, Look::textButton);
    connect(retry, &QPushButton::clicked, this, &RecruitHomePage::reload);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    return card;
}

QWidget *RecruitHomePage::buildFigures()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recruitHomeFigures"));
    AppTheme::setLook(card, Look::card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 16, 8, 16);
    row->setSpacing(0);
    // One entry per figure, in display order. name becomes the object name of the number label and
    // is plain ASCII; label holds Chinese text and therefore must be decoded as UTF-8 below.
    const struct {
        const char *name;
        const char *label;
        int value;
        TextTone tone;
    } figures[] = {{"recruit_figure_published", "招生中活动", m_logic->publishedCount(), TextTone::accent},
                   {"recruit_figure_leads", "全部线索", m_logic->leadCount(), TextTone::primary},
                   {"recruit_figure_pending", "待跟进", m_logic->pendingCount(), TextTone::warn},
                   {"recruit_figure_enrolled", "已报名", m_logic->enrolledCount(), TextTone::success}};
    for (const auto &figure : figures) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        auto *number = RecruitUi::label(QString::number(figure.value), TextRole::figureHeavy, figure.tone);
        number->setObjectName(QLatin1String(figure.name));
        number->setAlignment(Qt::AlignCenter);
        auto *label = RecruitUi::label(QString::fromUtf8(figure.label), TextRole::caption, TextTone::sub);
        label->setAlignment(Qt::AlignCenter);
        cell->addWidget(number);
        cell->addWidget(label);
        // Equal stretch gives the four cells the same width, however many digits a number has.
        row->addLayout(cell, 1);
    }
    return card;
}

// Used by both layouts. The wide one fixes the card's height from outside, while the narrow one
// lets it take its natural height and adds a second button.
QWidget *RecruitHomePage::buildMainCard()
{
    // Darker than the tutorial's hero, so the white text keeps its contrast across the card.
    auto *card = new RecruitGradientCard(16, QColor::fromRgba(0xFF1E40AF), QColor::fromRgba(0xFF2563EB));
    card->setObjectName(QStringLiteral("recruitHomeMainCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(6);
    const QColor white = AppTheme::onImage();
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcon::pixmap(recruitIconPath(QStringLiteral("campaign")), QSize(26, 26), devicePixelRatioF(), white));
    titleRow->addWidget(icon);
    titleRow->addWidget(RecruitUi::label(QStringLiteral("招生活动"), TextRole::cardTitle, TextTone::onImage), 1);
    layout->addLayout(titleRow);
    auto *text = RecruitUi::label(QStringLiteral("查看活动、分享海报，并跟进每个活动带来的招生线索"), TextRole::bodySmall,
                                  TextTone::onImageSub);
    text->setWordWrap(true);
    layout->addWidget(text);
    // In the fixed-height wide card this pushes the button to the bottom edge; the spacing after
    // it keeps a minimum gap when no height is left over.
    layout->addStretch(1);
    layout->addSpacing(8);
    auto *list = new QPushButton(QStringLiteral("查看活动列表"));
    list->setObjectName(QStringLiteral("recruit_activity_list_entry"));
    list->setCursor(Qt::PointingHandCursor);
    list->setMinimumHeight(44);
    AppTypography::setRole(list, TextRole::bodyStrong);
    // The colours are literal because the gradient behind the button is literal too. The ring
    // shows only while the button has focus and its focusVisible property is true.
    list->setStyleSheet(QStringLiteral("QPushButton { background: #FFFFFF; color: #1D4ED8; border: none; border-radius: 12px; }"
                                       "QPushButton:hover { background: #EFF6FF; }"
                                       "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %1; }")
                            .arg(AppTheme::cssColor(AppTheme::focusRingOnPrimary())));
    connect(list, &QPushButton::clicked, this, [this] { open(activityListPage()); });
    layout->addWidget(list);
    // Left out of the wide card, whose height is fixed; the app bar's add action opens the same
    // editor in both layouts.
    if (!m_wide) {
        auto *create = new QPushButton(QStringLiteral("创建新活动"));
        create->setObjectName(QStringLiteral("recruit_create_activity_entry"));
        create->setCursor(Qt::PointingHandCursor);
        create->setMinimumHeight(36);
        AppTypography::setRole(create, TextRole::bodyStrong, TextTone::onImage);
        create->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                             "QPushButton:hover { text-decoration: underline; }"
                                             "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %1; border-radius: 10px; }")
                                  .arg(AppTheme::cssColor(AppTheme::focusRingOnPrimary())));
        connect(create, &QPushButton::clicked, this, [this] { open(activityEditorPage()); });
        layout->addWidget(create);
    }
    return card;
}

QWidget *RecruitHomePage::buildUsage()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new RecruitStepRow({QStringLiteral("完善老师主页"), QStringLiteral("创建并发布活动"),
                                          QStringLiteral("分享海报"), QStringLiteral("跟进预约")}));
    auto *tutorial = RecruitHomeParts::outlinedButton(QStringLiteral("查看使用教程"), QStringLiteral("book"));
    tutorial->setObjectName(QStringLiteral("recruit_tutorial_entry"));
    // Goes through open() like the other entries, so closing the tutorial also reloads the lists.
    connect(tutorial, &QPushButton::clicked, this, [this] { open(new RecruitTutorialPage); });
    layout->addWidget(tutorial);
    auto *section = new RecruitSection(QStringLiteral("使用流程"), content);
    section->setObjectName(QStringLiteral("recruitHomeUsage"));
    return section;
}

// Runs as a coroutine that lasts as long as the dialog is up. The stored flag is written after the
// dialog ends, whichever way that happens, so quitting the program with it still open leaves the
// offer for the next visit.
QCoro::Task<void> RecruitHomePage::maybeShowTutorialPrompt()
{
    // Without storage the flag can be neither read nor written, so no offer is made. The page may
    // also have closed between the paint and the timer.
    StorageService *storage = locate<StorageService>();
    if (isClosed() || !storage || storage->getBool(RecruitPrefs::tutorialPromptShown))
        co_return;
    QPointer<RecruitHomePage> self(this);
    auto *card = new AppDialogCard(AppDialogType::info, QStringLiteral("先了解招生工具"),
                                   QStringLiteral("首次使用可以先查看图文流程，快速了解老师主页、活动发布、海报分享和线索跟进。"));
    card->setObjectName(QStringLiteral("recruit_tutorial_prompt"));
    QPushButton *cancel = card->addButton(QStringLiteral("取消"), AppDialogBtn::plain,
                                          QStringLiteral("recruit_tutorial_prompt_cancel"));
    QPushButton *watch = card->addButton(QStringLiteral("查看使用流程"), AppDialogBtn::primary,
                                         QStringLiteral("recruit_tutorial_prompt_watch"));
    watch->setIcon(QIcon(SvgIcon::pixmap(recruitIconPath(QStringLiteral("book")), QSize(18, 18), 2.0,
                                         AppTheme::onPrimary(AppTheme::isDark()))));
    watch->setIconSize(QSize(18, 18));
    watch->setDefault(true);

    auto *sheet = new ModalSheet(this, card);
    // Both buttons end the same sheet and differ only in the value that the wait below receives.
    connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
    connect(watch, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    // There are three outcomes: true for the tutorial button, false for cancel, and no value when
    // the sheet ends without an answer. Storage is looked up again afterwards instead of reusing
    // the pointer from before the wait.
    const std::optional<QVariant> answer = co_await sheet->result();
    // However it closed, the offer was made; a failed write only offers it again next time.
    if (StorageService *store = locate<StorageService>())
        store->setBool(RecruitPrefs::tutorialPromptShown, true);
    // The flag above is stored even if this page is gone; only opening the tutorial needs it
    // alive. self is tested first because the other calls go through it.
    if (self && !self->isClosed() && answer && answer->toBool()) {
        Page *tutorial = new RecruitTutorialPage;
        co_await self->open(tutorial);
    }
}
#include "moc_recruit_home_page.cpp"
