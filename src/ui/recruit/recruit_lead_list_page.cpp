/*
 * Shows the leads as cards under a row of status filters, and starts what can be done with a lead:
 * edit, call, follow up, convert to a member. Data comes one way: the logic's changed() runs
 * rebuild(), which redraws title, chips and button and, once loading is over, copies the filtered
 * leads into m_shown for the lazy list. Actions don't edit that copy; they go through the logic or
 * the service, and a reload brings the result back. The longer actions are coroutines that can
 * outlive the page, so they test a QPointer to it after waiting.
 */
#include "ui/recruit/recruit_lead_list_page.h"

#include "core/app/app_clipboard.h"
#include "core/app/link_opener.h"
#include "core/bean/member/member.h"
#include "core/bean/recruit/recruit_values.h"
#include "core/http/api_exception.h"
#include "core/http/unsettled_writes.h"
#include "core/l10n/app_localizations.h"
#include "core/service/form_write.h"
#include "core/service/recruit_api_service.h"
#include "core/util/tel_url.h"
#include "ui/member/add_member_page.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_lead_card.h"
#include "ui/recruit/recruit_lead_editor.h"
#include "ui/recruit/recruit_lead_follow_sheet.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_toast.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/lazy_row_column.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
constexpr int recruitLeadsWideMax = 1120;
constexpr int recruitLeadsNarrowMax = 600;
// Room under the last card for the floating button.
// The list ends clear of the strip the add button keeps.
constexpr int recruitLeadsFoot = 16;
constexpr int recruitLeadsLineGuess = 200;
} // namespace

// The widgets come first because rebuild() uses the bar, the chip area, the stack and the button.
// The connection to changed() has to stand before reload(), as the load sends its first changed()
// at once. The logic starts out as loading, so the first rebuild() already shows the spinner.
RecruitLeadListPage::RecruitLeadListPage(const QString &activityId, const QString &title, QWidget *parent)
    : Page(parent)
    , m_logic(new RecruitLeadListLogic(activityId, title, this))
{
    setObjectName(QStringLiteral("recruitLeadListPage"));
    AppTheme::setLook(this, Look::page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QString(), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });
    auto *refresh = RecruitUi::barAction(QStringLiteral("recruitLeadsRefresh"), QStringLiteral("refresh"),
                                         QStringLiteral("刷新 (F5)"), QStringLiteral("刷新"));
    connect(refresh, &QPushButton::clicked, this, &RecruitLeadListPage::reload);
    m_bar->addAction(refresh);
    layout->addWidget(m_bar);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &RecruitLeadListPage::reload);

    // The chips sit in a bar of their own that scrolls sideways on narrow windows.
    auto *chipBar = new QWidget(this);
    chipBar->setObjectName(QStringLiteral("recruitLeadsChipBar"));
    chipBar->setAttribute(Qt::WA_StyledBackground);
    chipBar->setStyleSheet(QStringLiteral("#recruitLeadsChipBar { background: %1; }").arg(SheetParts::css(AppThemeColors::current().surface)));
    auto *chipRow = new QHBoxLayout(chipBar);
    chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipScroll = new QScrollArea;
    m_chipScroll->setObjectName(QStringLiteral("recruitLeadsChipScroll"));
    AppTheme::setLook(m_chipScroll, Look::clearScroll);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setWidgetResizable(true);
    // The chip area takes nearly all the width until it reaches its maximum; what is left then
    // goes evenly to the two stretches and centres it. With 1352 inside the margins and a maximum
    // of 1120, each side gets 116.
    chipRow->addStretch(1);
    chipRow->addWidget(m_chipScroll, 1000);
    chipRow->addStretch(1);
    layout->addWidget(chipBar);

    m_body = new QStackedWidget(this);
    // The spinner must be added first and the list second: rebuild() and rebuildList() switch
    // between them by index, 0 and 1.
    m_body->addWidget(Spinner::centred(36, 4, AppThemeColors::current().primary, QStringLiteral("recruitLeadsSpinner")));
    m_scroll = ScrollColumn::area(m_body);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);

    m_add = RecruitUi::floatingButton(QStringLiteral("recruitLeadsAdd"), QStringLiteral("添加线索"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { showLeadEditor(); });

    connect(m_logic, &RecruitLeadListLogic::changed, this, &RecruitLeadListPage::rebuild);
    m_wide = recruitIsWideWidth(width());
    rebuild();
    reload();
}

RecruitLeadListPage::~RecruitLeadListPage() = default;

void RecruitLeadListPage::reload()
{
    // The task isn't awaited. It runs on by itself, and load() catches a failed call and turns it
    // into error(), so no failure of the service is lost here.
    m_logic->load();
}

void RecruitLeadListPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Only crossing between the narrow and the wide layout rebuilds the content. The button's
    // place and the room for the title depend on the exact size, so those two are updated on every
    // resize.
    if (recruitIsWideWidth(width()) != m_wide) {
        m_wide = !m_wide;
        rebuild();
    }
    placeAddButton();
    updateTitle();
}

// Cuts the title to the room between the bar's buttons: a page 1000 wide leaves 760, and one 300
// wide gets the least, 80, instead of 60. The tooltip carries the full title only when it was cut.
// The subtitle counts all loaded leads, whatever the filter.
void RecruitLeadListPage::updateTitle()
{
    const QString full = m_logic->title().isEmpty() ? QStringLiteral("招生线索") : m_logic->title();
    auto *title = m_bar->findChild<QLabel *>(QStringLiteral("appBarTitle"));
    // The bar's actions and back button take about 120 on each side.
    const int room = std::max(width() - 240, 80);
    const QString shown = title ? title->fontMetrics().elidedText(full, Qt::ElideRight, room) : full;
    m_bar->setTitle(shown);
    m_bar->setToolTip(shown == full ? QString() : full);
    m_bar->setSubtitle(QStringLiteral("共 ") + QString::number(m_logic->leads().size()) + QStringLiteral(" 条线索"));
}

void RecruitLeadListPage::placeAddButton()
{
    m_add->setEnabled(!m_logic->isLoading());
    RecruitUi::placeFloatingButton(m_add, QStringLiteral("添加线索"), m_wide, m_body);
}

// Runs on each changed() and on a change of layout. While a load runs it only brings the spinner
// forward and leaves the made lines behind it untouched, which is what lets rebuildList() keep
// them afterwards.
void RecruitLeadListPage::rebuild()
{
    updateTitle();
    rebuildChips();
    placeAddButton();
    if (m_logic->isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    rebuildList();
}

// Makes the whole strip anew, since the counts, the selection and the colours of the theme are all
// written into the buttons. The counts come from all loaded leads, so choosing a filter doesn't
// change them.
void RecruitLeadListPage::rebuildChips()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("recruitLeadsChips"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 10, 0, 10);
    // The chips start where the cards do.
    const int edge = m_wide ? 24 : 16;
    m_chipScroll->parentWidget()->layout()->setContentsMargins(edge, 0, edge, 0);
    m_chipScroll->setMaximumWidth(recruitLeadsWideMax);
    row->setSpacing(8);
    // The empty value stands for no filter and gives the first chip; the statuses follow in
    // display order. The same value is compared with filter() and handed to setFilter().
    QList<std::optional<qint64>> values{std::nullopt};
    for (const qint64 status : RecruitLeadListLogic::displayOrder())
        values << status;
    const QString ring = SheetParts::css(AppTheme::focusRing(AppTheme::isDark()));
    for (const std::optional<qint64> &value : std::as_const(values)) {
        const QString label = value ? RecruitValues::leadStatusLabel(*value) : QStringLiteral("全部");
        const int count = value ? m_logic->countOf(*value) : int(m_logic->leads().size());
        auto *chip = new QPushButton(label + QLatin1Char(' ') + QString::number(count));
        chip->setObjectName(QStringLiteral("recruitLeadFilter_") + (value ? QString::number(*value) : QStringLiteral("all")));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(34);
        const bool selected = m_logic->filter() == value;
        chip->setCheckable(true);
        chip->setChecked(selected);
        AppTypography::setRole(chip, selected ? TextRole::labelStrong : TextRole::label);
        chip->setStyleSheet(
            selected ? QStringLiteral("QPushButton { background: #2563EB; color: #FFFFFF; border: none; border-radius: 17px; padding: 0 14px; }"
                                      "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %1; }")
                           .arg(ring)
                     : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 17px; padding: 0 14px; }"
                                      "QPushButton:hover { border-color: %4; }"
                                      "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %5; }")
                           .arg(SheetParts::css(c.surface), SheetParts::css(c.textSub), SheetParts::css(c.border),
                                SheetParts::css(c.textMute), ring));
        connect(chip, &QPushButton::clicked, this, [this, value] {
            // A checkable button unchecks itself when the selected chip is clicked again.
            // setFilter() would see no change and send no signal, so the chips are rebuilt here to
            // show the selection again.
            if (m_logic->filter() == value) {
                rebuildChips();
                return;
            }
            m_logic->setFilter(value);
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
    // Read before the strip is replaced, because the new one would otherwise start at its left end
    // and a chip chosen further right would jump out of view.
    const int scrolled = m_chipScroll->horizontalScrollBar()->value();
    m_chipScroll->setWidget(strip);
    // The height follows the new strip: with chips 34 high and margins of 10 above and below, 54 +
    // 8 gives 62.
    m_chipScroll->setFixedHeight(strip->sizeHint().height() + 8);
    m_chipScroll->horizontalScrollBar()->setValue(scrolled);
}

// Builds the picture and text shown in place of the cards. Without a detail the text itself is set
// small and muted, as for an error; with one it becomes a heading over the detail. The action may
// be null. The view has no parent until the caller puts it into a layout.
QWidget *RecruitLeadListPage::buildStateView(const QString &name, const QString &icon, const QString &text,
                                             const QString &detail, QWidget *action)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 56, 24, 24);
    column->setSpacing(12);
    column->addWidget(RecruitUi::statePicture(icon, devicePixelRatioF()), 0, Qt::AlignHCenter);
    auto *heading = RecruitUi::label(text, detail.isEmpty() ? TextRole::bodySmall : TextRole::nameTitle,
                                     detail.isEmpty() ? TextTone::sub : TextTone::primary);
    heading->setObjectName(QStringLiteral("recruitLeadsStateText"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    if (!detail.isEmpty()) {
        auto *body = RecruitUi::label(detail, TextRole::bodySmall, TextTone::sub);
        body->setAlignment(Qt::AlignCenter);
        body->setWordWrap(true);
        column->addWidget(body);
    }
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Brings the column in line with the logic's state: it makes a new column only for a new layout,
// drops the old state view, takes a fresh m_shown and then shows either a state view or the lines.
// The scroll position is read before any of this and set again at the end, where the scroll bar
// limits it to the new range.
void RecruitLeadListPage::rebuildList()
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // A reload keeps the column and its lines where they are: moving the made cards to another
    // parent styles each of them again (30 ms at 2,000 leads). Only a change of layout, whose
    // lines all differ, makes the column anew.
    if (!m_content || m_contentWide != m_wide) {
        // m_lines outlives the column it sits in. It has to move to the page before setWidget()
        // below, or it would be deleted with the old column. Its rows are emptied first because
        // they were made for the other number of cards per line.
        if (m_lines) {
            m_lines->setRows({});
            m_lines->setParent(this);
            m_lines->hide();
        }
        auto *host = new QWidget;
        const int edge = m_wide ? 24 : 16;
        m_column = ScrollColumn::column(host, m_wide ? recruitLeadsWideMax : recruitLeadsNarrowMax,
                                        QMargins(edge, 16, edge, 0), 0);
        if (!m_lines) {
            m_lines = new LazyRowColumn(m_scroll);
            LazyRowColumn *lines = m_lines;
            // A line of two cards takes some 4 ms to make: the view's lines come two a turn.
            lines->setMostMadeAtOnce(2);
            lines->setStyleSheet(RecruitLeadCard::listStyleSheet());
            ThemeChange::follow(lines, [lines] { lines->setStyleSheet(RecruitLeadCard::listStyleSheet()); });
        }
        m_lines->setGapAfter(0, m_wide ? 12 : 10);
        // About a line's height, so that the first fill makes only the lines that show.
        m_lines->setGuess(0, recruitLeadsLineGuess);
        m_column->addWidget(m_lines);
        m_column->addSpacing(recruitLeadsFoot);
        m_column->addStretch(1);
        // These two record which layout the column was made for; the test above compares them with
        // m_wide on the next call.
        m_content = host;
        m_contentWide = m_wide;
        // The area deletes the column it showed before.
        m_scroll->setWidget(host);
    }
    if (m_state) {
        // Its retry button may be what asked for this.
        m_state->hide();
        m_state->deleteLater();
        m_state = nullptr;
    }
    // make and key look leads up in m_shown by index, so it must be renewed before setRows() and
    // must stay unchanged as long as those rows are in use.
    m_shown = m_logic->filtered();
    // The error goes before the leads: after a failed reload the logic still holds the earlier
    // ones, yet the list shows the error and the retry button. An empty result, also one caused
    // only by the filter, gets the other view.
    if (m_logic->error()) {
        auto *retry = RecruitHomeParts::outlinedButton(QStringLiteral("重新加载"), QStringLiteral("refresh"));
        retry->setObjectName(QStringLiteral("recruitLeadsRetry"));
        connect(retry, &QPushButton::clicked, this, &RecruitLeadListPage::reload);
        m_state = buildStateView(QStringLiteral("recruitLeadsError"), QStringLiteral("cloud_off"), *m_logic->error(), {}, retry);
    } else if (m_shown.isEmpty()) {
        m_state = buildStateView(QStringLiteral("recruitLeadsEmpty"), QStringLiteral("person_search"), QStringLiteral("暂无线索"),
                                 QStringLiteral("扫码预约会自动进入这里，也可以点右下角手动添加"), nullptr);
    }
    m_lines->setObjectName(m_wide ? QStringLiteral("recruit_lead_wide_grid") : QStringLiteral("recruit_lead_list"));
    m_body->setCurrentIndex(1);
    if (m_state) {
        m_lines->hide();
        m_lines->setRows({});
        m_column->insertWidget(0, m_state);
    } else {
        m_lines->show();
        const int perRow = m_wide ? 2 : 1;
        // The count rounds up so that a last, half-filled line is included: 5 leads at two per
        // line give (5 + 1) / 2 = 3 lines, 4 leads give 2.
        m_lines->setRows({.count = int((m_shown.size() + perRow - 1) / perRow),
                          .kind = {},
                          .make = [this, perRow](int line) { return makeLine(line, perRow); },
                          .key = [this, perRow](int line) { return lineKey(line, perRow); }});
    }
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QString RecruitLeadListPage::lineKey(int line, int perRow) const
{
    // Everything its cards show: a reload keeps the lines that read the same.
    QString key = QString::number(perRow);
    for (qsizetype index = qsizetype(line) * perRow; index < std::min(m_shown.size(), qsizetype(line + 1) * perRow);
         ++index) {
        const RecruitLead &lead = m_shown.at(index);
        key += QLatin1Char('\n') + lead.toString() + QLatin1Char(' ') + QString::number(lead.source)
            + QLatin1Char(' ') + QString::number(lead.createTime)
            + (convertConfirming(lead.id) ? QStringLiteral(" confirming") : QString());
    }
    return key;
}

QWidget *RecruitLeadListPage::makeLine(int line, int perRow)
{
    return RecruitUi::cardRow(perRow, [this, line, perRow](int i) -> QWidget * {
        const qsizetype index = qsizetype(line) * perRow + i;
        if (index >= m_shown.size())
            return nullptr;
        const RecruitLead &lead = m_shown.at(index);
        auto *card = new RecruitLeadCard(lead, convertConfirming(lead.id));
        connect(card, &TapArea::clicked, this, [this, lead] { showLeadEditor(lead); });
        connect(card, &RecruitLeadCard::phoneRequested, this, [this, lead] { callLead(lead); });
        connect(card, &RecruitLeadCard::followRequested, this, [this, lead] { showFollowHistory(lead); });
        connect(card, &RecruitLeadCard::convertRequested, this, [this, lead] { convertToMember(lead); });
        return card;
    }, QStringLiteral("recruitLeadRow"));
}

// The add button calls this without a lead, a card with its own. The editor gets the logic as
// well, and nothing is reloaded here after it closes.
QCoro::Task<void> RecruitLeadListPage::showLeadEditor(std::optional<RecruitLead> lead)
{
    co_await RecruitLeadEditor::open(this, m_logic, std::move(lead));
}

QCoro::Task<void> RecruitLeadListPage::showFollowHistory(RecruitLead lead)
{
    // The page can go away while the sheet is open, so it is tested before use. The reload follows
    // every closing, whether or not a record was saved.
    const QPointer<RecruitLeadListPage> self(this);
    co_await RecruitLeadFollowSheet::open(this, std::move(lead), m_logic);
    if (self && !self->isClosed())
        self->reload();
}

// Tries to dial, and falls back to copying the number. The link is opened only if the number gives
// a URL and something can open it. After that the message depends on two things: whether there was
// a number to dial and whether the copy worked. If dialling and copying both fail, the message
// still shows the number to read off.
void RecruitLeadListPage::callLead(const RecruitLead &lead)
{
    const QUrl url = TelUrl::fromNumber(lead.phone);
    if (!url.isEmpty() && LinkOpener::canOpen(url) && LinkOpener::open(url))
        return;
    bool copied = true;
    try {
        AppClipboard::setText(lead.phone);
    } catch (const std::runtime_error &) {
        copied = false;
    }
    // Nothing to dial in it: only the copy is news.
    if (url.isEmpty()) {
        if (copied)
            RecruitToast::plain(QStringLiteral("已复制手机号"));
        else
            RecruitToast::error(RecruitActionFailure::fallback);
        return;
    }
    // Worded as 联系我们 words it.
    RecruitToast::plain((copied ? QStringLiteral("这台电脑无法拨打电话，手机号已复制：")
                                : QStringLiteral("这台电脑无法拨打电话，手机号："))
                        + lead.phone);
}

// Gives each lead one FormWrite, made at the first conversion and owned by the page. A retry must
// get the same object, since it knows whether an earlier conversion of this lead is still
// unsettled.
FormWrite *RecruitLeadListPage::convertWrite(const QString &leadId)
{
    if (FormWrite *write = m_convertWrites.value(leadId))
        return write;
    auto *write = new FormWrite(this);
    m_convertWrites.insert(leadId, write);
    connect(write, &FormWrite::unsettledChanged, this, [this] {
        // rebuildList() would bring the list in front of the spinner. During a load it can be left
        // out, because the changed() at the load's end rebuilds the list anyway.
        if (!m_logic->isLoading())
            rebuildList();
    });
    // Made or not, the list shows the lead as the service holds it; the app's notice says which.
    connect(write, &FormWrite::settled, this, [this] {
        if (!isClosed())
            reload();
    });
    return write;
}

// False for a lead that has had no conversion from this page. The answer goes both to the card and
// into lineKey(), so a line is made again when it changes.
bool RecruitLeadListPage::convertConfirming(const QString &leadId) const
{
    const FormWrite *write = m_convertWrites.value(leadId);
    return write && write->unsettled();
}

// Converts in two steps: first a student is made on the add-member page, unless an earlier try
// already made one, then the lead is converted with that student's id. The lead is taken by value
// because the coroutine runs on after its caller has returned.
QCoro::Task<void> RecruitLeadListPage::convertToMember(RecruitLead lead)
{
    // m_converting holds the lead's id during the add page and again during the call, so a second
    // click in either wait does nothing. Between removing the id and inserting it again nothing is
    // awaited, so no click can come in between.
    if (m_converting.contains(lead.id))
        co_return;
    const QPointer<RecruitLeadListPage> self(this);
    std::optional<QString> memberId = m_logic->studentMadeFor(lead.id);
    // A conversion of the lead that may still land (from this list or one open before): a new
    // student for it could become a second conversion.
    if (!memberId
        && (convertConfirming(lead.id) || UnsettledWrites::instance().touches(QStringLiteral("lead:") + lead.id))) {
        RecruitToast::plain(L()->writeStillConfirming());
        co_return;
    }
    if (!memberId) {
        Navigator *navigator = Navigator::instance();
        if (!navigator)
            co_return;
        m_converting.insert(lead.id);
        const QVariant result = co_await navigator->pushPageForResult(new AddMemberPage(lead.name, lead.phone));
        if (self)
            self->m_converting.remove(lead.id);
        // A page closed without a result, or a member without an id, ends the conversion before
        // anything is sent for the lead.
        if (!result.canConvert<Member>())
            co_return;
        const Member member = result.value<Member>();
        if (!member.id || member.id->isEmpty())
            co_return;
        memberId = *member.id;
        // Remembered before the conversion is tried: if that fails, the next click finds the
        // student through studentMadeFor() and skips the add page, so no second student is made.
        if (self)
            self->m_logic->rememberStudent(lead.id, *memberId);
    }
    QString leadId = lead.id;
    QString studentId = *memberId;
    // The content names the conversion by its two ids, one per line, and must be built before they
    // are moved into the call. An unsettled write with other content, such as the same lead with
    // another student, stops this one.
    const QByteArray content = (leadId + u'\n' + studentId).toUtf8();
    // The list closed meanwhile: the student is made, so the conversion still goes.
    const QPointer<FormWrite> write = self ? self->convertWrite(lead.id) : nullptr;
    if (write && write->unsettledOtherThan(content)) {
        RecruitToast::plain(L()->writeStillConfirming());
        co_return;
    }
    // With the page gone there is no FormWrite to ask, so the call gets the state of a new
    // WriteAction.
    const std::shared_ptr<WriteAction::State> action = write ? write->actionFor(content) : WriteAction().state();
    if (self)
        self->m_converting.insert(lead.id);
    // The exception is kept and dealt with after the try, because C++ allows no co_await inside a
    // catch handler and one of the branches below has to wait for a load.
    std::exception_ptr failure;
    {
        // The inner braces end sending together with the call, before the outcome is handled and
        // the list is loaded.
        const FormWrite::Sending sending(write, {});
        try {
            // A retry after a lost answer is the same conversion, with the same key.
            auto converting = WriteAction::within(action, [&] {
                return RecruitApiService::instance().convertLead(std::move(leadId), std::move(studentId));
            });
            co_await std::move(converting);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (self)
        self->m_converting.remove(lead.id);
    // The lead may have been converted: the list shows what the service holds, and a retry
    // still converts with the student remembered.
    if (failure && ApiException::from(failure)->isOutcomeUnknown()) {
        // The load comes before the message, so the list is already renewed when the message says
        // so. The page may vanish during this wait, and nothing after it uses self.
        if (self && !self->isClosed())
            co_await self->m_logic->load();
        RecruitToast::plain(L()->errorOutcomeReloaded());
        co_return;
    }
    if (failure) {
        RecruitActionFailure::report(failure);
        co_return;
    }
    // Shown even when the list has been closed, since the conversion went through; only the reload
    // needs an open page.
    RecruitToast::success(QStringLiteral("已转为正式学员"));
    if (self && !self->isClosed())
        co_await self->m_logic->load();
}
#include "moc_recruit_lead_list_page.cpp"
