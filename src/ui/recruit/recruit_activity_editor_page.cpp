/*
 * Runs the editor page: it joins the logic, the form and two cover previews, and answers the
 * form's requests with pickers, saving and publishing. Typing refreshes only the covers, while a
 * change in the logic refreshes the title, the form and the covers. There is a single form, which
 * moves between a narrow and a wide layout when the width crosses the limit. The handlers are
 * coroutines that check, after each wait, that the page still exists and is open before they use
 * it.
 */
#include "ui/recruit/recruit_activity_editor_page.h"

#include "core/service/loading_overlay.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/recruit/recruit_activity_cover.h"
#include "ui/recruit/recruit_activity_editor_form.h"
#include "ui/recruit/recruit_activity_editor_logic.h"
#include "ui/recruit/recruit_activity_poster_page.h"
#include "ui/recruit/recruit_option_picker.h"
#include "ui/recruit/recruit_section.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int editorPageWideMax = 1120;
constexpr int editorPageNarrowMax = 620;
// Must be the character that splitSelectedValues() splits at, or a joined audience would not come
// back as separate values.
const QString editorPageJoiner = QStringLiteral("、");
} // namespace

RecruitActivityEditorPage::RecruitActivityEditorPage(const std::optional<RecruitActivity> &activity,
                                                     const Clock &clock, QWidget *parent)
    : Page(parent)
    , m_logic(new RecruitActivityEditorLogic(activity, clock, this))
{
    setObjectName(QStringLiteral("recruitActivityEditorPage"));
    AppTheme::setLook(this, Look::page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(m_logic->pageTitle(), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { requestClose(); });
    layout->addWidget(m_bar);

    // Created without a parent; placeForm() puts it into a layout once both exist.
    m_form = new RecruitActivityEditorForm(m_logic);
    // Text changes skip the form's own refresh and redraw just the covers.
    connect(m_form, &RecruitActivityEditorForm::edited, this, &RecruitActivityEditorPage::refreshPreview);
    connect(m_form, &RecruitActivityEditorForm::categoryRequested, this, [this] { pickCategory(); });
    connect(m_form, &RecruitActivityEditorForm::audienceRequested, this, [this] { pickAudience(); });
    // The lambdas drop the returned task. A QCoro task goes on running without its handle, which
    // is why the coroutines guard their own lifetime.
    connect(m_form, &RecruitActivityEditorForm::coverPickRequested, m_logic, [this] { m_logic->pickCover(); });
    connect(m_form, &RecruitActivityEditorForm::deadlineRequested, this, [this] { pickDeadline(); });
    connect(m_form, &RecruitActivityEditorForm::saveRequested, this, [this] { saveAndClose(); });
    connect(m_form, &RecruitActivityEditorForm::publishRequested, this, [this] { publish(); });
    connect(m_logic, &RecruitActivityEditorLogic::changed, this, &RecruitActivityEditorPage::refresh);

    // The order matters: placeForm() selects index 0 for narrow and 1 for wide. Building both also
    // sets the columns and covers that the calls below use.
    m_layouts = new QStackedWidget(this);
    m_layouts->addWidget(buildNarrow());
    m_layouts->addWidget(buildWide());
    layout->addWidget(m_layouts, 1);
    placeForm();
    refreshPreview();
    guardTypedInput();
}

RecruitActivityEditorPage::~RecruitActivityEditorPage() = default;

QWidget *RecruitActivityEditorPage::buildNarrow()
{
    QScrollArea *scroll = ScrollColumn::area();
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("recruit_activity_editor_narrow_layout"));
    // The column starts with the cover alone; placeForm() inserts the form below it.
    m_narrowColumn = ScrollColumn::column(host, editorPageNarrowMax, QMargins(16, 16, 16, 16), 12);
    m_narrowCover = new RecruitActivityCover(m_logic->activity(), 180, 12, true);
    m_narrowCover->setObjectName(QStringLiteral("recruit_editor_preview"));
    m_narrowColumn->addWidget(m_narrowCover);
    scroll->setWidget(host);
    return scroll;
}

QWidget *RecruitActivityEditorPage::buildWide()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("recruit_activity_editor_wide_layout"));
    auto *outer = new QHBoxLayout(host);
    outer->setContentsMargins(24, 20, 24, 0);
    auto *row = new QWidget;
    row->setMaximumWidth(editorPageWideMax);
    outer->addWidget(row);
    auto *panes = new QHBoxLayout(row);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(20);

    auto *previewBox = new QWidget;
    auto *previewColumn = new QVBoxLayout(previewBox);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(10);
    // Each layout has a cover of its own, and refreshPreview() feeds both.
    m_wideCover = new RecruitActivityCover(m_logic->activity(), 210, 12, true);
    m_wideCover->setObjectName(QStringLiteral("recruit_editor_preview"));
    previewColumn->addWidget(m_wideCover);
    auto *note = new QLabel(QStringLiteral("右侧修改活动名称、类型或封面后，这里会同步更新。发布后还会生成带小程序码的完整海报。"));
    note->setWordWrap(true);
    AppTypography::setRole(note, TextRole::small, TextTone::sub);
    previewColumn->addWidget(note);
    auto *previewPane = new QWidget;
    auto *previewPaneColumn = new QVBoxLayout(previewPane);
    previewPaneColumn->setContentsMargins(0, 0, 0, 24);
    previewPaneColumn->addWidget(new RecruitSection(QStringLiteral("活动封面预览"), previewBox));
    previewPaneColumn->addStretch(1);
    QScrollArea *left = ScrollColumn::area();
    left->setWidget(previewPane);
    // With the 6 given to the form pane, the width is shared 4 to 6.
    panes->addWidget(left, 4);

    auto *formPane = new QWidget;
    m_wideColumn = new QVBoxLayout(formPane);
    m_wideColumn->setContentsMargins(0, 0, 0, 24);
    // The stretch takes the spare height, and the form is inserted before it, so a short form
    // stays at the top.
    m_wideColumn->addStretch(1);
    QScrollArea *right = ScrollColumn::area();
    right->setObjectName(QStringLiteral("recruit_editor_form_scroll"));
    right->setWidget(formPane);
    panes->addWidget(right, 6);
    return host;
}

void RecruitActivityEditorPage::placeForm()
{
    // m_wide records the layout in use; resizeEvent() compares the new width with it.
    m_wide = recruitIsWideWidth(width());
    QVBoxLayout *column = m_wide ? m_wideColumn : m_narrowColumn;
    // On the first call the form has no parent, so it differs from either column's host and is
    // inserted.
    if (m_form->parentWidget() != column->parentWidget()) {
        // One form moves between the layouts, so nothing typed is lost on a resize.
        QWidget *focused = QApplication::focusWidget();
        // The old layout gives the form up first, so it keeps no entry for a widget that moved
        // away.
        if (QWidget *old = m_form->parentWidget(); old && old->layout())
            old->layout()->removeWidget(m_form);
        // Index 0 is above the stretch in the wide column, and index 1 is below the cover in the
        // narrow one.
        column->insertWidget(m_wide ? 0 : 1, m_form);
        // Moving to another parent can take the keyboard focus away, so it was read before the
        // move and is given back to the same field.
        if (focused && m_form->isAncestorOf(focused))
            focused->setFocus(Qt::OtherFocusReason);
    }
    m_layouts->setCurrentIndex(m_wide ? 1 : 0);
}

void RecruitActivityEditorPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Resizing within one layout moves nothing; only crossing the limit does.
    if (recruitIsWideWidth(width()) != m_wide)
        placeForm();
}

void RecruitActivityEditorPage::refresh()
{
    m_bar->setTitle(m_logic->pageTitle());
    m_form->refresh();
    refreshPreview();
}

void RecruitActivityEditorPage::refreshPreview()
{
    const RecruitActivity preview = m_logic->previewOf(m_form->values());
    // Both covers are updated, also the one not showing, so a switch of layout has nothing to
    // catch up on.
    m_narrowCover->setActivity(preview);
    m_wideCover->setActivity(preview);
}

QCoro::Task<void> RecruitActivityEditorPage::saveAndClose()
{
    QPointer<RecruitActivityEditorPage> self(this);
    // The form's values are copied at the call, so typing during the request does not change what
    // is sent.
    const std::optional<RecruitActivity> saved = co_await m_logic->save(m_form->values());
    // Without a saved record the page stays open with its text; the logic has already told the
    // user why.
    if (!saved || !self || self->isClosed())
        co_return;
    self->close(true);
    // Over the list, once it shows again.
    QTimer::singleShot(0, [] {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showSuccess(QStringLiteral("活动已保存"));
    });
}

QCoro::Task<void> RecruitActivityEditorPage::publish()
{
    QPointer<RecruitActivityEditorPage> self(this);
    const std::optional<RecruitActivitySummary> summary = co_await m_logic->publish(m_form->values());
    // When publishing fails after a successful save, the page stays open and can be published
    // again.
    if (!summary || !self || self->isClosed())
        co_return;
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    // Waits until the poster page is left, then closes the editor, so the user goes from the
    // poster past the editor.
    co_await navigator->pushPageForResult(new RecruitActivityPosterPage(*summary, QString()));
    if (self && !self->isClosed())
        self->close(true);
}

QCoro::Task<void> RecruitActivityEditorPage::pickDeadline()
{
    QPointer<RecruitActivityEditorPage> self(this);
    const RecruitActivityEditorLogic::DeadlineRange range = m_logic->deadlineRange();
    const std::optional<QDateTime> date = co_await PickerSheet::showDatePickerSheet(
        this, range.initial, QStringLiteral("报名截止日期"), range.first, range.last);
    // Leaving either sheet without a choice keeps the old deadline, as it is set only after both
    // have answered.
    if (!date || !self || self->isClosed())
        co_return;
    // The time starts from range.start, not range.initial: a past deadline of 18:30 still offers
    // 18:30, though the date sheet opened at now.
    const std::optional<QTime> time
        = co_await PickerSheet::showTimePickerSheet(this, range.start.time(), QStringLiteral("报名截止时间"));
    if (!time || !self || self->isClosed())
        co_return;
    // Joins the day of the first answer with the hour and minute of the second; seconds become 0.
    m_logic->setDeadline(QDateTime(date->date(), QTime(time->hour(), time->minute())));
}

QCoro::Task<void> RecruitActivityEditorPage::pickCategory()
{
    QPointer<RecruitActivityEditorPage> self(this);
    const QString category = m_form->values().category.trimmed();
    RecruitOptionPicker::Options options;
    options.title = QStringLiteral("选择活动类型");
    options.options = {QStringLiteral("体验课"), QStringLiteral("试听课"), QStringLiteral("训练营"),
                       QStringLiteral("公开课"), QStringLiteral("短期班"), QStringLiteral("优惠活动")};
    // The stored category is passed as one value and is not split, unlike the audience below.
    if (!category.isEmpty())
        options.initialValues = {category};
    options.customHint = QStringLiteral("例如：考级冲刺班");
    options.customFieldKey = QStringLiteral("recruit_category_custom_field");
    options.limit = 32;
    const std::optional<QStringList> values = co_await RecruitOptionPicker::show(this, std::move(options));
    // No answer leaves the category alone, while an answer with an empty list clears it.
    if (values && self && !self->isClosed())
        m_form->setCategory(values->join(editorPageJoiner));
}

QCoro::Task<void> RecruitActivityEditorPage::pickAudience()
{
    QPointer<RecruitActivityEditorPage> self(this);
    RecruitOptionPicker::Options options;
    options.title = QStringLiteral("选择适合人群");
    options.options = {QStringLiteral("幼儿"), QStringLiteral("少儿"), QStringLiteral("青少年"),
                       QStringLiteral("成人"), QStringLiteral("零基础"), QStringLiteral("有基础学员")};
    // The stored text is split back into single values to preselect them. A custom entry that
    // contains "、" therefore returns as several values.
    options.initialValues = RecruitActivityEditorLogic::splitSelectedValues(m_form->values().audience);
    options.multiple = true;
    options.customHint = QStringLiteral("例如：5-10岁、备考学员");
    options.customFieldKey = QStringLiteral("recruit_audience_custom_field");
    options.limit = 128;
    const std::optional<QStringList> values = co_await RecruitOptionPicker::show(this, std::move(options));
    // The values are stored as one text, so two choices become "少儿、成人".
    if (values && self && !self->isClosed())
        m_form->setAudience(values->join(editorPageJoiner));
}
