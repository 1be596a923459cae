/*
 * Lays the timetable settings out as three cards of rows and runs an editor coroutine for each
 * tapped row. An editor first takes the shared m_editorOpen flag, fills a sheet or dialog with the
 * current values from m_logic, waits for the user, and hands what was confirmed back to m_logic.
 * The page keeps no copy of the settings: refresh() rewrites the row summaries from m_logic
 * whenever it emits changed. The app bar's back, the done button and Escape all end in leave(),
 * which closes the page with the result m_logic supplies.
 */
#include "ui/lesson_table/lesson_table_setting_page.h"

#include "core/app/constants.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/booking_setting_sheet.h"
#include "ui/lesson_table/lesson_table_setting_logic.h"
#include "ui/lesson_table/rest_time_sheet.h"
#include "ui/lesson_table/table_setting_card.h"
#include "ui/lesson_table/table_setting_dialogs.h"
#include "ui/lesson_table/table_setting_sheets.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/toggle_switch.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int tableSettingPageColumnWidth = 640;

// Clears the page's one-editor flag when the editor's coroutine ends, however it ends.
class TableSettingEditorTurn {
public:
    // m_taken keeps the opposite of what the flag held before the body sets it. The first turn
    // finds false and owns the flag; a turn started while that one lives finds true, gets taken()
    // == false, and its own write of true changes nothing.
    explicit TableSettingEditorTurn(bool &flag) : m_flag(flag), m_taken(!flag) { m_flag = true; }
    ~TableSettingEditorTurn()
    {
        // Only the owner resets the flag, so a refused second tap cannot release the first
        // editor's turn. The flag is a member of the page, and a coroutine can outlive the page:
        // m_page turns null when the page is destroyed, and the dangling reference is then left
        // alone. For the same reason an owner has to call watch(), or the flag stays set.
        if (m_taken && m_page)
            m_flag = false;
    }
    bool taken() const { return m_taken; }
    void watch(QObject *page) { m_page = page; }

private:
    bool &m_flag;
    bool m_taken;
    QPointer<QObject> m_page;
};
} // namespace

LessonTableSettingPage::LessonTableSettingPage(QWidget *parent)
    : Page(parent)
    , m_logic(new LessonTableSettingLogic(this))
{
    setObjectName(QStringLiteral("lessonTableSettingPage"));
    AppTheme::setLook(this, Look::page);
    const auto t = L();

    auto *bar = new AppBar(t->tableSettingTitle(), this);
    auto *done = new QPushButton(t->commonDone(), bar);
    done->setObjectName(QStringLiteral("tableSettingDone"));
    done->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(done, Look::textButton);
    bar->addAction(done);
    connect(bar, &AppBar::backRequested, this, &LessonTableSettingPage::leave);
    connect(done, &QPushButton::clicked, this, &LessonTableSettingPage::leave);

    QScrollArea *scroll = ScrollColumn::area(this);
    scroll->setObjectName(QStringLiteral("tableSettingScroll"));
    auto *content = new QWidget;
    QVBoxLayout *column = ScrollColumn::column(content, tableSettingPageColumnWidth, {16, 16, 16, 24}, 16);
    // The cards are children of the widget that carries the column layout, which need not be
    // content itself.
    QWidget *inner = column->parentWidget();

    using Shape = TableSettingGlyph::Shape;
    auto *time = new TableSettingCard(Shape::clock, t->tableSettingTimeSection(),
                                      QStringLiteral("tableSettingTimeCard"), inner);
    addRow(time, QStringLiteral("tableSettingDayTime"), t->tableSettingDayTime(), [this] { setDayTime(); });
    addRow(time, QStringLiteral("tableSettingInterval"), t->tableSettingInterval(), [this] { setTableInterval(); });
    addRow(time, QStringLiteral("tableSettingHourFormat"), t->tableSettingHourFormat(), [this] { setTableHour(); });
    addRow(time, QStringLiteral("tableSettingRestTime"), t->tableSettingRestTime(), [this] { showRestTimeSheet(); });
    column->addWidget(time);

    auto *display = new TableSettingCard(Shape::eye, t->tableSettingDisplaySection(),
                                         QStringLiteral("tableSettingDisplayCard"), inner);
    addRow(display, QStringLiteral("tableSettingCellHeight"), t->tableSettingCellHeight(),
           [this] { showCellHeightSheet(); });
    addRow(display, QStringLiteral("tableSettingMonthView"), t->tableSettingMonthView(), [this] { setMonthViewMode(); });
    addRow(display, QStringLiteral("tableSettingRestDays"), t->tableSettingRestDays(), [this] { selectWorkingDay(); });
    addRow(display, QStringLiteral("tableSettingDividerOpacity"), QStringLiteral("课表分割线透明度"),
           [this] { showDividerOpacityDialog(); });
    column->addWidget(display);

    auto *function = new TableSettingCard(Shape::gear, t->tableSettingFunctionSection(),
                                          QStringLiteral("tableSettingFunctionCard"), inner);
    addRow(function, QStringLiteral("tableSettingBookingRules"), t->tableSettingBookingRules(),
           [this] { showBookingSettingSheet(); });
    auto *addButtonRow = new TableSettingSwitchRow(t->tableSettingShowAddBtn(), t->tableSettingShowAddBtnDesc(),
                                                   QStringLiteral("tableSettingShowAddBtn"), function);
    m_addButtonSwitch = addButtonRow->toggle();
    // The stored state is set before the connection is made, so filling the switch is not sent
    // back to m_logic as a user's change. refresh() does not touch this switch.
    m_addButtonSwitch->setChecked(m_logic->showAddButton());
    connect(m_addButtonSwitch, &ToggleSwitch::toggled, m_logic, &LessonTableSettingLogic::setShowAddButton);
    function->addRow(addButtonRow);
    column->addWidget(function);
    column->addStretch(1);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    // The order matters: the rows exist by now, the connection is in place before start() so that
    // no change it announces is missed, and the direct refresh() gives the rows a summary even
    // before the first signal.
    connect(m_logic, &LessonTableSettingLogic::changed, this, &LessonTableSettingPage::refresh);
    refresh();
    m_logic->start();
}

// The name is both the row's identity and its key in m_rows, so it has to match the string
// refresh() looks up. The callbacks passed in start a coroutine and drop its task; a QCoro task
// starts at once and runs on without its handle, so the editor lives until its own co_return.
TableSettingRow *LessonTableSettingPage::addRow(TableSettingCard *card, const QString &name, const QString &title,
                                                std::function<void()> open)
{
    auto *row = new TableSettingRow(title, name, card);
    connect(row, &TapArea::clicked, this, std::move(open));
    card->addRow(row);
    m_rows.insert(name, row);
    return row;
}

// QHash::value() gives a null pointer for an unknown key, and the result is used unchecked. Each
// name here therefore needs a matching addRow() call in the constructor, spelled the same;
// renaming or removing a row means changing both places.
void LessonTableSettingPage::refresh()
{
    m_rows.value(QStringLiteral("tableSettingDayTime"))->setSummary(m_logic->dayTimeSummary());
    m_rows.value(QStringLiteral("tableSettingInterval"))->setSummary(m_logic->intervalSummary());
    m_rows.value(QStringLiteral("tableSettingHourFormat"))->setSummary(m_logic->hourFormatSummary());
    m_rows.value(QStringLiteral("tableSettingRestTime"))->setSummary(m_logic->restTimeSummary());
    m_rows.value(QStringLiteral("tableSettingCellHeight"))->setSummary(m_logic->cellHeightSummary());
    m_rows.value(QStringLiteral("tableSettingMonthView"))->setSummary(m_logic->monthViewSummary());
    m_rows.value(QStringLiteral("tableSettingRestDays"))->setSummary(m_logic->noWorkingDaysSummary());
    m_rows.value(QStringLiteral("tableSettingDividerOpacity"))->setSummary(m_logic->dividerOpacitySummary());
    m_rows.value(QStringLiteral("tableSettingBookingRules"))->setSummary(m_logic->bookingSettingSummary());
}

void LessonTableSettingPage::leave()
{
    // Several ways out can fire in a row, such as a click on done followed by Escape; the page is
    // closed with a result only once.
    if (!isClosed())
        close(m_logic->result());
}

bool LessonTableSettingPage::mayClose()
{
    // Every way out hands back what was confirmed.
    leave();
    // False even though the page is closing: leave() has already closed it with the result, so the
    // caller has nothing left to close.
    return false;
}

void LessonTableSettingPage::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed here and does not reach the base class; other keys go on to Page.
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    Page::keyPressEvent(event);
}

// Unlike the choice dialogs, this editor saves while its sheet is still open. The apply handler
// starts a second coroutine that waits for the save and then finishes the sheet, which in turn
// wakes the co_await at the end of this method.
QCoro::Task<void> LessonTableSettingPage::setDayTime()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    QPointer<LessonTableSettingPage> self(this);
    auto *panel = new DayHoursSheet(m_logic->startHourValue(), m_logic->endHourValue());
    auto *sheet = new ModalSheet(this, panel);
    QPointer<ModalSheet> guard(sheet);
    connect(panel, &TableSettingSheet::applyRequested, this, [this, panel, guard] {
        // The button doubles as the busy mark: a further applyRequested during a running save
        // finds it disabled and is dropped, so the hours are not sent twice.
        if (!panel->button()->isEnabled())
            return;
        panel->button()->setEnabled(false);
        // The state goes in as parameters, not captures. Parameters are copied into the
        // coroutine's frame, while captures would sit in the temporary lambda object, which is
        // gone once this handler returns at the first suspension.
        [](QPointer<LessonTableSettingPage> page, QPointer<ModalSheet> sheet, int start, int end) -> QCoro::Task<void> {
            LoadingScope loading(L()->commonSaving());
            co_await page->m_logic->setDayTime(start, end);
            // The loading display is ended by hand so that it is over before the sheet finishes,
            // not when the scope closes afterwards.
            loading.end();
            // The hours stay applied here whatever the server said.
            if (sheet)
                sheet->finish(true);
        }(this, guard, panel->startHour(), panel->endHour());
    });
    // Keeps the turn alive until the sheet is done; returning earlier would let another row open a
    // second editor on top.
    co_await sheet->result();
}

// Options are added one per interval and in the same order, so an index into the dialog's options
// is also an index into intervals. Filtering or sorting only one of the two lists would store the
// wrong interval.
QCoro::Task<void> LessonTableSettingPage::setTableInterval()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    QPointer<LessonTableSettingPage> self(this);
    const QList<DurationBean> intervals = Constants::tableIntervalList();
    QList<TableSettingChoiceDialog::Option> options;
    int current = -1;
    for (const DurationBean &interval : intervals) {
        // The size before the append is the index the option is about to get: if the third
        // interval matches, two options are already in the list and current becomes 2. With no
        // match it stays -1, which is no valid index.
        if (interval.minutes == m_logic->timeIntervalMinute())
            current = int(options.size());
        options << TableSettingChoiceDialog::Option{interval.label, L()->tableSettingIntervalDesc(interval.label)};
    }
    QString title = L()->tableSettingIntervalTitle();
    QString name = QStringLiteral("intervalDialog");
    const std::optional<int> chosen = co_await TableSettingChoiceDialog::ask(
        this, TableSettingGlyph::Shape::timer, std::move(title), std::move(name), std::move(options), current);
    // The page may be destroyed while the dialog is open, so self is tested before m_logic is
    // reached through this. The second test asks whether there is a choice at all, so index 0, the
    // first option, counts as one.
    if (self && chosen)
        m_logic->setTableInterval(intervals.at(*chosen).minutes);
}

// Works like setTableInterval(), with the position in styles as the link between the dialog's
// answer and the stored value.
QCoro::Task<void> LessonTableSettingPage::setTableHour()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    QPointer<LessonTableSettingPage> self(this);
    const QList<LessonTableHourStyle> styles = Constants::lessonTableHourStyles();
    QList<TableSettingChoiceDialog::Option> options;
    int current = -1;
    for (const LessonTableHourStyle &style : styles) {
        if (style.value == m_logic->hourStyle())
            current = int(options.size());
        // Any value other than 0 gets the 24-hour description, so a further style added to the
        // constants would be described as 24-hour too.
        options << TableSettingChoiceDialog::Option{
            style.label, style.value != 0 ? L()->tableSettingHourFormat24Desc() : L()->tableSettingHourFormat12Desc()};
    }
    QString title = L()->tableSettingHourFormatTitle();
    QString name = QStringLiteral("hourFormatDialog");
    const std::optional<int> chosen = co_await TableSettingChoiceDialog::ask(
        this, TableSettingGlyph::Shape::clock, std::move(title), std::move(name), std::move(options), current);
    if (self && chosen)
        m_logic->setTableHour(styles.at(*chosen).value);
}

QCoro::Task<void> LessonTableSettingPage::setMonthViewMode()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    QPointer<LessonTableSettingPage> self(this);
    const QList<LessonTableMonthViewStyle> styles = Constants::lessonTableMonthViewStyles();
    QList<TableSettingChoiceDialog::Option> options;
    int current = -1;
    for (const LessonTableMonthViewStyle &style : styles) {
        if (style.value == m_logic->monthViewStyle())
            current = int(options.size());
        // As with the hour format, 0 is the special case: it gets the half view's description and
        // every other value the full view's.
        options << TableSettingChoiceDialog::Option{
            style.label, style.value != 0 ? L()->tableSettingMonthViewFullDesc() : L()->tableSettingMonthViewHalfDesc()};
    }
    QString title = L()->tableSettingMonthViewTitle();
    QString name = QStringLiteral("monthViewDialog");
    const std::optional<int> chosen = co_await TableSettingChoiceDialog::ask(
        this, TableSettingGlyph::Shape::monthCalendar, std::move(title), std::move(name), std::move(options), current);
    if (self && chosen)
        m_logic->setMonthViewMode(styles.at(*chosen).value);
}

// Nothing is awaited between the apply and the closing of the sheet, so this editor needs neither
// a busy state nor a guard for the page after the wait.
QCoro::Task<void> LessonTableSettingPage::showCellHeightSheet()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    auto *panel = new CellHeightSheet(m_logic->autoFillScreen(), m_logic->cellHeight());
    auto *sheet = new ModalSheet(this, panel);
    // With the sheet as context object, the connection ends when the sheet is destroyed, so the
    // raw sheet pointer in the capture is not used after that. panel is the sender and therefore
    // alive while the handler runs.
    connect(panel, &TableSettingSheet::applyRequested, sheet, [this, panel, sheet] {
        m_logic->applyCellHeight(panel->autoFill(), panel->cellHeight());
        sheet->finish(true);
    });
    co_await sheet->result();
}

QCoro::Task<void> LessonTableSettingPage::selectWorkingDay()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    auto *panel = new RestDaysSheet(m_logic->noWorkingDays());
    auto *sheet = new ModalSheet(this, panel);
    connect(panel, &TableSettingSheet::applyRequested, sheet, [this, panel, sheet] {
        // The days are read from the panel before finish(), while the panel is certain to exist.
        m_logic->applyRestDays(panel->days());
        sheet->finish(true);
    });
    co_await sheet->result();
}

QCoro::Task<void> LessonTableSettingPage::showDividerOpacityDialog()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    QPointer<LessonTableSettingPage> self(this);
    const std::optional<double> opacity = co_await DividerOpacityDialog::ask(this, m_logic->dividerOpacity());
    // Tests for presence, not for the number: an opacity of 0.0 is a confirmed value and is
    // applied, while an empty optional leaves the setting as it was.
    if (self && opacity)
        m_logic->applyDividerOpacity(*opacity);
}

// The turn is taken before the rest times are fetched, so it covers the loading as well as the
// sheet. A second tap during a slow load does nothing instead of queuing another sheet.
QCoro::Task<void> LessonTableSettingPage::showRestTimeSheet()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    QPointer<LessonTableSettingPage> self(this);
    // Saving replaces every rest time: edit only a list the server gave.
    const bool known = co_await m_logic->ensureRestTimes();
    // Checked before anything else after the wait, since the failure notice is the only step below
    // that does without the page.
    if (!self)
        co_return;
    if (!known) {
        // Returning here also ends the turn, so the row can be tapped again to retry the load.
        LoadingOverlay::notify(L()->commonLoadFailed());
        co_return;
    }
    auto *panel = new RestTimeSheet(m_logic->restTimeRules());
    auto *sheet = new ModalSheet(this, panel);
    QPointer<ModalSheet> guard(sheet);
    QPointer<RestTimeSheet> panelGuard(panel);
    connect(panel, &RestTimeSheet::saveRequested, this,
            [this, guard, panelGuard](const QList<TeacherRestTimeEntity> &restTimes) {
                // Set before the save starts, so the panel shows its saving state from the first
                // moment. The panel is emitting this very signal, so the guard is not null yet.
                panelGuard->setSaving(true);
                // The list arrives by reference from the signal but is a value parameter here, so
                // the coroutine owns a copy that survives the wait. The logic, sheet and panel are
                // guarded because each may be gone by the time the save returns.
                [](QPointer<LessonTableSettingLogic> logic, QPointer<ModalSheet> sheet, QPointer<RestTimeSheet> panel,
                   QList<TeacherRestTimeEntity> list) -> QCoro::Task<void> {
                    const bool saved = co_await logic->saveRestTimes(std::move(list));
                    // Success closes the sheet; failure leaves it open with the edits in place and
                    // lifts the saving state for another try. If the sheet or panel has gone in
                    // the meantime, that step is skipped.
                    if (saved && sheet)
                        sheet->finish(true);
                    else if (!saved && panel)
                        panel->setSaving(false);
                }(m_logic, guard, panelGuard, restTimes);
            });
    co_await sheet->result();
}

// Follows the same course as showRestTimeSheet(): load first, open the sheet only with known
// values, and close it only after a successful save.
QCoro::Task<void> LessonTableSettingPage::showBookingSettingSheet()
{
    TableSettingEditorTurn turn(m_editorOpen);
    if (!turn.taken())
        co_return;
    turn.watch(this);
    QPointer<LessonTableSettingPage> self(this);
    // Never offer the defaults as if they were the tutor's rules.
    const bool known = co_await m_logic->ensureBookingSetting();
    if (!self)
        co_return;
    if (!known) {
        LoadingOverlay::notify(L()->commonLoadFailed());
        co_return;
    }
    // A reference into m_logic, used only to fill the sheet and not after the next co_await, when
    // a reload or save could have changed what it refers to.
    const TeacherBookingSettingEntity &setting = m_logic->bookingSetting();
    auto *panel = new BookingSettingSheet(setting.bookingEnabled != 0, setting.bookingMinAdvanceMinutes);
    auto *sheet = new ModalSheet(this, panel);
    QPointer<ModalSheet> guard(sheet);
    QPointer<BookingSettingSheet> panelGuard(panel);
    connect(panel, &BookingSettingSheet::saveRequested, this, [this, guard, panelGuard](bool enabled, int notice) {
        panelGuard->setSaving(true);
        // The switch state and the minutes are passed by value, so what is saved is what the panel
        // held at the moment of the signal.
        [](QPointer<LessonTableSettingLogic> logic, QPointer<ModalSheet> sheet, QPointer<BookingSettingSheet> panel,
           bool on, int minutes) -> QCoro::Task<void> {
            const bool saved = co_await logic->saveBookingSetting(on, minutes);
            if (saved && sheet)
                sheet->finish(true);
            else if (!saved && panel)
                panel->setSaving(false);
        }(m_logic, guard, panelGuard, enabled, notice);
    });
    co_await sheet->result();
}

QCoro::Task<QVariant> LessonTableSettingPage::open()
{
    Navigator *navigator = Navigator::instance();
    // Without a navigator no page is created, and the caller gets an invalid QVariant.
    if (!navigator)
        co_return QVariant();
    auto *page = new LessonTableSettingPage;
    co_return co_await navigator->pushPageForResult(page);
}

#include "moc_lesson_table_setting_page.cpp"
