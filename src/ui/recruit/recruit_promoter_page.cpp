/*
 * Keeps the promoter list in m_promoters and draws it from three pieces of state: m_loading,
 * m_error and the list itself. Loading, theme changes and crossing the wide-layout width all end
 * in rebuild, which picks the spinner, the error view or freshly built cards. Card signals start
 * the coroutines for editing, changing status and opening the poster; the first two reload the
 * list after a success, while openCode patches a single row. A coroutine can outlive the page, so
 * after a wait it reaches the page's members through a QPointer that it checks first.
 */
#include "ui/recruit/recruit_promoter_page.h"

#include "core/service/app_dialog_request.h"
#include "core/service/loading_overlay.h"
#include "core/service/recruit_api_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/recruit/recruit_activity_poster_page.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_page_parts.h"
#include "ui/recruit/recruit_promoter_card.h"
#include "ui/recruit/recruit_promoter_editor.h"
#include "ui/recruit/recruit_toast.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Column widths that buildContent hands to ScrollColumn: 1120 when the cards sit in pairs, 620
// when they form one column.
constexpr int promoterPageWideMax = 1120;
constexpr int promoterPageNarrowMax = 620;
// Room under the last card for the floating button.
constexpr int promoterPageFabRoom = 100;
} // namespace

// The stacked body has to be complete before the first rebuild. The call to load stands last
// because it runs at once up to its first wait and touches m_body on the way.
RecruitPromoterPage::RecruitPromoterPage(const RecruitActivity &activity, QWidget *parent)
    : Page(parent)
    , m_activity(activity)
{
    setObjectName(QStringLiteral("recruitPromoterPage"));
    AppTheme::setLook(this, Look::page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("活动推广员"), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });
    auto *refresh = RecruitUi::barAction(QStringLiteral("recruitPromoterRefresh"), QStringLiteral("refresh"),
                                         QStringLiteral("刷新 (F5)"), QStringLiteral("刷新"));
    connect(refresh, &QPushButton::clicked, this, [this] { load(); });
    m_bar->addAction(refresh);
    layout->addWidget(m_bar);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // With the window context F5 fires wherever the focus sits in the active window, not just
    // inside this page.
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, [this] { load(); });

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("recruitPromoterBody"));
    RecruitPageParts::styleBody(m_body, [](const AppThemeColors &c) {
        return QStringLiteral("#recruitPromoterBody { background: %1; }").arg(SheetParts::css(c.bg));
    });
    // The order of the addWidget calls fixes the indexes rebuild uses: 0 for the spinner, 1 for
    // the error view, 2 for the scroll area.
    m_body->addWidget(RecruitPageParts::loadingView(QStringLiteral("recruitPromoterSpinner")));
    QPushButton *retry = nullptr;
    m_body->addWidget(RecruitPageParts::errorView(QStringLiteral("recruitPromoterError"), &m_errorText, &retry));
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    m_scroll = ScrollColumn::area(m_body);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);

    // Decided once, from the status the page was opened with. Otherwise m_add stays null, which
    // placeAddButton checks. The button is a child of the page but in no layout, so it floats over
    // the list and has to be positioned by hand.
    if (canManage()) {
        m_add = RecruitPageParts::filledButton(QStringLiteral("添加推广员"), QStringLiteral("person_add"));
        m_add->setParent(this);
        m_add->setObjectName(QStringLiteral("recruitPromoterAdd"));
        m_add->setFixedHeight(52);
        connect(m_add, &QPushButton::clicked, this, [this] { showEditor(std::nullopt); });
    }
    // The width may not be final before the page is laid out; resizeEvent corrects m_wide when the
    // real size arrives.
    m_wide = recruitIsWideWidth(width());
    rebuild();
    // The intro, the cards and the empty card take their colours when made.
    ThemeChange::follow(this, [this] { rebuild(); });
    load();
}

RecruitPromoterPage::~RecruitPromoterPage() = default;

bool RecruitPromoterPage::canManage() const
{
    return m_activity.status == 1;
}

// Callers here drop the returned task: a QCoro task starts when called and runs on without its
// handle.
QCoro::Task<void> RecruitPromoterPage::load()
{
    // Numbers each load so that a late reply can be told from the newest one. If F5 is pressed
    // during the first load, the counter goes from 1 to 2, and the reply to load 1 is dropped
    // because 1 no longer equals m_generation.
    const int generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    rebuild();
    QPointer<RecruitPromoterPage> self(this);
    std::optional<QList<RecruitPromoterSummary>> loaded;
    std::exception_ptr failure;
    try {
        // A local copy, so that it can be moved into the call while the page keeps its own id.
        QString id = m_activity.id;
        loaded = co_await RecruitApiService::instance().loadPromoters(std::move(id));
    } catch (...) {
        // Held back rather than reported here, so that the failure of a closed page or an outdated
        // load stays silent.
        failure = std::current_exception();
    }
    // The order matters: self must be known to be alive before its members are read. An outdated
    // load also leaves m_loading set, because the newer one is still running and will clear it.
    if (!self || self->isClosed() || generation != self->m_generation)
        co_return;
    if (loaded) {
        // A failed load leaves the previous list in m_promoters, but the error view covers it
        // until a later load succeeds.
        self->m_promoters = *loaded;
    } else {
        self->m_error = RecruitActionFailure::text(failure);
        RecruitActionFailure::offerSignIn(failure);
    }
    self->m_loading = false;
    self->rebuild();
}

// Adds when promoter is empty, edits otherwise. The argument is taken by value because the
// coroutine needs it again on each round, long after the caller has returned.
QCoro::Task<void> RecruitPromoterPage::showEditor(std::optional<RecruitPromoter> promoter)
{
    QPointer<RecruitPromoterPage> self(this);
    std::optional<RecruitPromoterForm> typed;
    // A failed save opens the dialog again with what was typed, until saved or given up.
    while (true) {
        std::optional<RecruitPromoterForm> form = co_await RecruitPromoterEditor::show(self, promoter, typed);
        // An empty form means the dialog was given up. The page may also have closed while the
        // dialog was open.
        if (!form || !self || self->isClosed())
            co_return;
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showLoading(promoter ? QStringLiteral("保存中...") : QStringLiteral("添加推广员..."));
        std::optional<RecruitPromoter> saved;
        std::exception_ptr failure;
        try {
            QString activityId = self->m_activity.id;
            // The fields are copied out before being moved, which leaves form whole for the retry
            // at the end of the loop.
            QString name = form->name;
            QString phone = form->phone;
            QString remark = form->remark;
            QString id = promoter ? promoter->id : QString();
            saved = co_await RecruitApiService::instance().savePromoter(std::move(activityId), std::move(name),
                                                                         std::move(phone), std::move(remark), std::move(id));
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs after success and failure alike, and before a toast or the next dialog appears. It
        // needs no page, so the overlay also goes away if the page has closed meanwhile.
        LoadingOverlay::dismissShown();
        if (saved) {
            // A promoter without a code still counts as saved; openCode generates the code when it
            // is asked for.
            if (saved->qrCodeUrl.isEmpty())
                RecruitToast::success(QStringLiteral("推广员已保存，二维码可稍后重试生成"));
            else
                RecruitToast::success(promoter ? QStringLiteral("推广员已更新") : QStringLiteral("推广员已添加"));
            // The toast above is shown even if the page has closed; the reload needs a living one.
            if (self && !self->isClosed())
                self->load();
            co_return;
        }
        RecruitActionFailure::report(failure);
        if (!self || self->isClosed())
            co_return;
        // The next round fills the dialog from these texts; otherwise it would start from the
        // stored promoter again, or blank for an add.
        typed = form;
    }
}

// Asks for confirmation and then flips the status. The promoter is a copy from the card, so the
// change refers to the state the user saw there.
QCoro::Task<void> RecruitPromoterPage::changeStatus(RecruitPromoter promoter)
{
    // Fixed before the dialog opens, so the question, the request and the toast agree: status 1
    // gives active, asks about disabling and sends 0; another status asks about enabling and sends
    // 1.
    const bool active = promoter.status == 1;
    AppDialogRequest request;
    request.title = active ? QStringLiteral("停用推广员") : QStringLiteral("启用推广员");
    request.content = active ? QStringLiteral("停用后，该推广员的旧二维码和分享卡片将不再产生新访问或线索，历史数据仍会保留。")
                             : QStringLiteral("启用后，该推广员原来的二维码可以继续使用。");
    request.type = AppDialogType::confirm;
    request.cancelText = QStringLiteral("取消");
    request.confirmText = active ? QStringLiteral("确认停用") : QStringLiteral("确认启用");
    QPointer<RecruitPromoterPage> self(this);
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // A dialog closed without an answer counts as a refusal. The page is not checked here because
    // the request needs nothing but the promoter's own id.
    if (!answer || !*answer)
        co_return;
    // The awaited call gives no result that is used, so getting past it without an exception is
    // what marks success.
    bool done = false;
    std::exception_ptr failure;
    try {
        QString id = promoter.id;
        co_await RecruitApiService::instance().changePromoterStatus(std::move(id), active ? 0 : 1);
        done = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!done) {
        RecruitActionFailure::report(failure);
        co_return;
    }
    RecruitToast::success(active ? QStringLiteral("推广员已停用") : QStringLiteral("推广员已启用"));
    if (self && !self->isClosed())
        self->load();
}

// Takes an id rather than a promoter, so that it works on the row as it is in m_promoters now, not
// as it was when the card was built.
QCoro::Task<void> RecruitPromoterPage::openCode(QString promoterId)
{
    QPointer<RecruitPromoterPage> self(this);
    // Gives -1 when the id is no longer in the list. It captures the id and takes the list as an
    // argument, so it can be used again after the wait without touching this.
    const auto find = [promoterId](const QList<RecruitPromoterSummary> &list) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i).promoter.id == promoterId)
                return i;
        return qsizetype(-1);
    };
    qsizetype at = find(m_promoters);
    if (at < 0)
        co_return;
    // A copy, because a reload during the wait below may replace the list that the row lives in.
    RecruitPromoterSummary summary = m_promoters.at(at);
    // A promoter that already has a code skips the request and goes straight to the poster.
    if (summary.promoter.qrCodeUrl.isEmpty()) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showLoading(QStringLiteral("生成专属二维码..."));
        std::optional<RecruitPromoter> generated;
        std::exception_ptr failure;
        try {
            QString id = promoterId;
            generated = co_await RecruitApiService::instance().generatePromoterQrCode(std::move(id));
        } catch (...) {
            failure = std::current_exception();
        }
        LoadingOverlay::dismissShown();
        if (!generated) {
            RecruitActionFailure::report(failure);
            co_return;
        }
        summary.promoter = *generated;
        if (!self || self->isClosed())
            co_return;
        // The row is looked up again because a reload may have moved or removed it: an index of 2
        // from before the wait could now belong to someone else. If it is gone, the poster still
        // opens from the local copy.
        at = find(self->m_promoters);
        if (at >= 0) {
            self->m_promoters[at].promoter = *generated;
            self->rebuild();
        }
    }
    if (!self || self->isClosed())
        co_return;
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    RecruitActivitySummary poster;
    // The poster combines the page's activity, the figures from the row and the promoter's own
    // share data.
    poster.activity = self->m_activity;
    poster.stats = summary.stats;
    poster.share = summary.promoter.toShare();
    co_await navigator->pushPageForResult(new RecruitActivityPosterPage(poster, summary.promoter.promoterName));
}

void RecruitPromoterPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Cards are built anew just when the width crosses the threshold; other size changes are left
    // to the layouts.
    if (recruitIsWideWidth(width()) != m_wide) {
        m_wide = !m_wide;
        rebuild();
    }
    placeAddButton();
}

// Loading wins over an error, and an error over the content. The button is placed before the early
// returns, so its margin follows m_wide while the spinner shows too.
void RecruitPromoterPage::rebuild()
{
    placeAddButton();
    if (m_loading) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        m_body->setCurrentIndex(1);
        return;
    }
    // While loading, the old content stays in the hidden scroll area, so its position survives a
    // refresh and can be read here.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Taken out first because setWidget would delete the old content on the spot. With deleteLater
    // a card whose signal led here lives until control is back in the event loop.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(buildContent());
    m_body->setCurrentIndex(2);
    // Restored after the new content is in; the scroll bar clamps the value if the list has become
    // shorter.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *RecruitPromoterPage::buildContent()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("recruitPromoterContent"));
    // The bottom room of 100 clears the floating button: 52 high plus an edge of 28 takes 80 when
    // wide, and 52 plus 20 takes 72 when narrow.
    QVBoxLayout *column = ScrollColumn::column(host, m_wide ? promoterPageWideMax : promoterPageNarrowMax,
                                               QMargins(16, 16, 16, promoterPageFabRoom), 12);
    column->addWidget(buildIntro());
    if (m_promoters.isEmpty()) {
        column->addWidget(buildEmpty());
    } else if (m_wide) {
        // Two cards a row: five promoters give the rows 0 and 1, 2 and 3, then 4 beside a blank
        // widget. The blank has the same stretch, which keeps the last card at half width.
        for (qsizetype i = 0; i < m_promoters.size(); i += 2) {
            auto *row = new QWidget;
            if (i == 0)
                row->setObjectName(QStringLiteral("recruit_promoter_wide_grid"));
            else
                row->setObjectName(QStringLiteral("recruitPromoterRow"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(12);
            line->addWidget(buildCard(m_promoters.at(i)), 1, Qt::AlignTop);
            if (i + 1 < m_promoters.size())
                line->addWidget(buildCard(m_promoters.at(i + 1)), 1, Qt::AlignTop);
            else
                line->addWidget(new QWidget, 1);
            column->addWidget(row);
        }
    } else {
        for (const RecruitPromoterSummary &summary : std::as_const(m_promoters))
            column->addWidget(buildCard(summary));
    }
    column->addStretch(1);
    return host;
}

QWidget *RecruitPromoterPage::buildIntro()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *intro = new QWidget;
    intro->setObjectName(QStringLiteral("recruitPromoterIntro"));
    intro->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background off the labels inside, which would inherit a bare
    // declaration.
    intro->setStyleSheet(QStringLiteral("#recruitPromoterIntro { background: %1; border-radius: 12px; }")
                             .arg(SheetParts::css(c.primarySoft)));
    auto *column = new QVBoxLayout(intro);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto *title = RecruitUi::label(m_activity.title, TextRole::bodyBold, TextTone::primary);
    title->setObjectName(QStringLiteral("recruitPromoterIntroTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    auto *text = RecruitUi::label(
        QStringLiteral("每位推广员都有独立二维码。路人扫码后分享的微信卡片会继续携带原推广员来源，后续访问和线索自动归因。"),
        TextRole::bodySmall, TextTone::sub);
    text->setWordWrap(true);
    column->addWidget(text);
    // The opposite of canManage, so the warning appears exactly when the add buttons are absent.
    if (m_activity.status != 1) {
        auto *warning = RecruitUi::label(QStringLiteral("当前活动不在招生中，只能查看历史推广数据。"),
                                                 TextRole::bodySmall, TextTone::warn);
        warning->setObjectName(QStringLiteral("recruitPromoterWarning"));
        warning->setWordWrap(true);
        column->addWidget(warning);
    }
    return intro;
}

QWidget *RecruitPromoterPage::buildEmpty()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recruitPromoterEmpty"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#recruitPromoterEmpty { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(SheetParts::css(c.surface), SheetParts::css(c.border)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 28, 24, 28);
    column->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("group")), QSize(44, 44), 2.0,
                                    c.primary));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = RecruitUi::label(QStringLiteral("还没有推广员"), TextRole::bodyBold, TextTone::primary);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *text = RecruitUi::label(QStringLiteral("添加后系统会为每个人生成独立推广码。"), TextRole::bodySmall,
                                          TextTone::sub);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    // A second way to the same editor, inside the empty card; the floating button is there as
    // well.
    if (canManage()) {
        auto *add = RecruitPageParts::filledButton(QStringLiteral("添加推广员"), QStringLiteral("add"));
        add->setObjectName(QStringLiteral("recruitPromoterEmptyAdd"));
        connect(add, &QPushButton::clicked, this, [this] { showEditor(std::nullopt); });
        column->addSpacing(4);
        column->addWidget(add, 0, Qt::AlignHCenter);
    }
    return card;
}

QWidget *RecruitPromoterPage::buildCard(const RecruitPromoterSummary &summary)
{
    auto *card = new RecruitPromoterCard(summary, canManage());
    // The handlers keep this copy, because summary refers into m_promoters and that list may be
    // replaced while the card still exists.
    const RecruitPromoter promoter = summary.promoter;
    connect(card, &RecruitPromoterCard::editRequested, this, [this, promoter] { showEditor(promoter); });
    connect(card, &RecruitPromoterCard::statusRequested, this, [this, promoter] { changeStatus(promoter); });
    connect(card, &RecruitPromoterCard::codeRequested, this, [this, id = promoter.id] { openCode(id); });
    return card;
}

// Pins the button to the lower right corner. It must run again after each size change, as no
// layout does it.
void RecruitPromoterPage::placeAddButton()
{
    if (!m_add)
        return;
    m_add->adjustSize();
    // Takes the natural width but at least 140: a hint of 120 becomes 140, one of 168 stays.
    m_add->setFixedWidth(std::max(m_add->sizeHint().width(), 140));
    const int edge = m_wide ? 28 : 20;
    // In a wide page of 1200 by 800, a button of 168 by 52 lands at x = 1200 - 168 - 28 = 1004 and
    // y = 800 - 52 - 28 = 720.
    m_add->move(width() - m_add->width() - edge, height() - m_add->height() - edge);
    // Keeps it above m_body, which fills the same area.
    m_add->raise();
}
#include "moc_recruit_promoter_page.cpp"
