/*
 * Builds the sheet that edits a list of rest times and the dialog that asks for a new one. The
 * sheet works on its own copy, m_list, and redraws its rows from it after each change; saving
 * hands the whole list out through a signal, and the saving flag holds back edits made through the
 * buttons. Adding runs as a coroutine: the dialog sits in a ModalSheet, its signals finish or
 * dismiss that sheet, and the awaited result is sorted into the list. Times are QTime values
 * inside the dialog and minutes since midnight outside it.
 */
#include "ui/lesson_table/rest_time_sheet.h"

#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/lesson_table/lesson_table_setting_logic.h"
#include "ui/lesson_table/table_setting_glyph.h"
#include "ui/lesson_table/table_setting_sheets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/tap_area.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int restTimeSheetWidth = 460;
constexpr int restTimeSheetHeight = 620;
const QColor restTimeDeleteColor = QColor::fromRgb(0xEF5350);

// A label on the left, a time and a chevron on the right; the whole row opens the picker.
class RestTimePickerRow : public TapArea {
public:
    // The value label is created by the dialog without a parent and handed in; setParent makes
    // this row its owner, while the dialog keeps its own pointer to change the text.
    RestTimePickerRow(const QString &label, QLabel *value, QWidget *parent)
        : TapArea(parent)
    {
        setMinimumHeight(48);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 8, 0);
        auto *title = new QLabel(label, this);
        AppTypography::setRole(title, TextRole::body);
        row->addWidget(title, 1);
        value->setParent(this);
        AppTypography::setRole(value, TextRole::bodyMedium, TextTone::primary);
        row->addWidget(value);
        row->addWidget(new GlyphView(TableSettingGlyph::painter(TableSettingGlyph::Shape::chevron),
                                     AppThemeColors::current().textMute, 16, this));
        setAccessibleName(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(path, AppThemeColors::of(this).surface2);
        paintInteraction(p, QRectF(rect()), 10, AppThemeColors::of(this).textPrimary);
    }
};

QString restTimeClock(QTime time)
{
    return time.toString(QStringLiteral("HH:mm"));
}
} // namespace

RestTimeSheet::RestTimeSheet(const QList<TeacherRestTimeEntity> &restTimes, QWidget *parent)
    : QWidget(parent)
    , m_list(restTimes)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto t = L();
    setObjectName(QStringLiteral("restTimeSheet"));
    m_add = new QPushButton(TableSettingGlyph::icon(TableSettingGlyph::Shape::plus, c.primaryInk, 16),
                            t->tableSettingRestAdd(), this);
    m_add->setObjectName(QStringLiteral("restTimeAdd"));
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_add, Look::textButton);
    QVBoxLayout *layout = TableSettingSheet::frame(this, TableSettingGlyph::Shape::block, t->tableSettingRestTime(), {}, m_add);
    layout->addSpacing(12);

    // The warning tint over the surface, stronger in the dark theme.
    auto *hint = new QFrame(this);
    hint->setObjectName(QStringLiteral("restTimeHint"));
    QColor tint = c.warn;
    tint.setAlphaF(AppTheme::isDark() ? 0.14f : 0.10f);
    // The id selector confines the background to the frame; without it the labels and the glyph
    // inside would take the style too.
    hint->setStyleSheet(QStringLiteral("#restTimeHint { background: %1; border-radius: 10px; }")
                            .arg(AppTheme::cssColor(tint)));
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(12, 10, 12, 10);
    hintRow->setSpacing(8);
    hintRow->addWidget(new GlyphView(TableSettingGlyph::painter(TableSettingGlyph::Shape::info), c.warn, 18, hint), 0,
                       Qt::AlignTop);
    auto *hintText = new QLabel(t->tableSettingRestImpactHint(), hint);
    hintText->setWordWrap(true);
    AppTypography::setRole(hintText, TextRole::caption, TextTone::warn);
    hintRow->addWidget(hintText, 1);
    layout->addWidget(hint);
    layout->addSpacing(8);

    auto *scroll = ScrollColumn::area(this);
    scroll->setObjectName(QStringLiteral("restTimeScroll"));
    // Made without a parent because scroll->setWidget below takes ownership of it.
    m_listHost = new QWidget;
    m_rows = new QVBoxLayout(m_listHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(m_listHost);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);
    layout->addSpacing(12);

    m_save = TableSettingSheet::fullWidthButton(t->commonSave(), this);
    m_save->setObjectName(QStringLiteral("restTimeSave"));
    m_save->setDefault(true);
    layout->addWidget(m_save);

    // The task is not awaited: a QCoro task starts at once and runs on by itself after its handle
    // is gone.
    connect(m_add, &QPushButton::clicked, this, [this] { askToAdd(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            Q_EMIT saveRequested(m_list);
    });
    rebuild();
}

QSize RestTimeSheet::sizeHint() const
{
    return QSize(restTimeSheetWidth, restTimeSheetHeight);
}

// Takes the entry without looking at m_saving; askToAdd makes that check before it calls here.
// Sorting comes before rebuild because the rows and their delete indexes follow the list order.
void RestTimeSheet::add(const TeacherRestTimeEntity &restTime)
{
    m_list.append(restTime);
    LessonTableSettingLogic::sortRestTimes(m_list);
    rebuild();
}

// Ignores an index outside the list, and ignores the call while a save runs, so the list being
// saved and the list on screen stay the same.
void RestTimeSheet::removeAt(int index)
{
    if (m_saving || index < 0 || index >= m_list.size())
        return;
    m_list.removeAt(index);
    rebuild();
}

// Locks or unlocks the sheet's buttons in place. Rows built later read m_saving themselves in
// rebuild, so both paths are needed for the delete buttons to match the flag.
void RestTimeSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_add->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? L()->commonSaving() : L()->commonSave());
    // The delete buttons have no member of their own; they are found by the object name that
    // rebuild gives them, and the two names must stay equal.
    for (QPushButton *remove : m_listHost->findChildren<QPushButton *>(QStringLiteral("restTimeDelete")))
        remove->setEnabled(!saving);
}

// Throws the rows away and builds them anew from m_list, with a placeholder for an empty list. Row
// names and delete handlers hold the list index, so this has to run after each change to the list.
void RestTimeSheet::rebuild()
{
    const AppThemeColors &c = AppThemeColors::current();
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // A delete click arrives here through removeAt while the button's signal is still being
        // handled; deleteLater keeps the button alive until control is back in the event loop.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (m_list.isEmpty()) {
        auto *empty = new QLabel(L()->tableSettingRestEmpty(), m_listHost);
        empty->setObjectName(QStringLiteral("restTimeEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        AppTypography::setRole(empty, TextRole::body, TextTone::mute);
        empty->setMinimumHeight(120);
        m_rows->addWidget(empty);
        m_rows->addStretch(1);
        return;
    }
    for (int index = 0; index < m_list.size(); ++index) {
        const TeacherRestTimeEntity &restTime = m_list.at(index);
        // Dividers stand between rows, so three entries get two lines.
        if (index > 0) {
            auto *line = new QFrame(m_listHost);
            AppTheme::setLook(line, Look::divider);
            m_rows->addWidget(line);
        }
        auto *row = new QWidget(m_listHost);
        row->setObjectName(QStringLiteral("restTimeRow%1").arg(index));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(12);
        auto *tile = new QFrame(row);
        tile->setFixedSize(40, 40);
        AppTheme::setLook(tile, Look::tile);
        auto *tileLayout = new QHBoxLayout(tile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        tileLayout->addWidget(new GlyphView(TableSettingGlyph::painter(TableSettingGlyph::Shape::cup), c.textSub, 20, tile),
                              0, Qt::AlignCenter);
        line->addWidget(tile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *day = new QLabel(restTime.weekdayLabel(), row);
        day->setObjectName(QStringLiteral("restTimeDay"));
        AppTypography::setRole(day, TextRole::bodyMedium);
        auto *time = new QLabel(restTime.timeLabel(), row);
        time->setObjectName(QStringLiteral("restTimeTime"));
        AppTypography::setRole(time, TextRole::caption, TextTone::sub);
        texts->addWidget(day);
        texts->addWidget(time);
        line->addLayout(texts, 1);
        auto *remove = new QPushButton(row);
        remove->setObjectName(QStringLiteral("restTimeDelete"));
        remove->setIcon(TableSettingGlyph::icon(TableSettingGlyph::Shape::bin, restTimeDeleteColor, 20));
        remove->setIconSize(QSize(20, 20));
        remove->setFixedSize(36, 36);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setToolTip(L()->actionDelete());
        remove->setAccessibleName(L()->actionDelete());
        remove->setEnabled(!m_saving);
        AppTheme::setLook(remove, Look::textButton);
        // The captured index stays right because a change to the list replaces the rows: after
        // removing entry 0, the old entry 1 gets a new button that holds 0.
        connect(remove, &QPushButton::clicked, this, [this, index] { removeAt(index); });
        line->addWidget(remove);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

// Opens the add dialog and waits without blocking the event loop. The sheet can be destroyed or a
// save can begin during the wait, which is why self and m_saving are looked at after it; in both
// cases the answer is dropped.
QCoro::Task<void> RestTimeSheet::askToAdd()
{
    QPointer<RestTimeSheet> self(this);
    const std::optional<TeacherRestTimeEntity> added = co_await RestTimeAddDialog::ask(this);
    if (self && added && !m_saving)
        add(*added);
}

void RestTimeSheet::paintEvent(QPaintEvent *)
{
    TableSettingSheet::paintSurface(this);
}

// Lays out weekday, start row, end row and buttons. The value labels can read m_start and m_end
// here because the header declares the two times before the labels, and members are initialised in
// declaration order: they begin as 12:00 and 13:00.
RestTimeAddDialog::RestTimeAddDialog(QWidget *parent)
    : DialogCard(QStringLiteral("restTimeAddDialog"), 380, parent)
    , m_weekday(new QComboBox(this))
    , m_startValue(new QLabel(restTimeClock(m_start)))
    , m_endValue(new QLabel(restTimeClock(m_end)))
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto t = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 20);
    layout->setSpacing(0);
    auto *title = new QLabel(t->tableSettingRestAddTitle(), this);
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    layout->addSpacing(16);

    auto *dayLabel = new QLabel(t->tableSettingRepeatDays(), this);
    AppTypography::setRole(dayLabel, TextRole::caption, TextTone::sub);
    layout->addWidget(dayLabel);
    layout->addSpacing(6);
    m_weekday->setObjectName(QStringLiteral("restTimeWeekday"));
    m_weekday->setCursor(Qt::PointingHandCursor);
    m_weekday->setMinimumHeight(44);
    AppTypography::setRole(m_weekday, TextRole::body);
    m_weekday->setStyleSheet(QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: 10px;"
                                            " padding: 0 12px; color: %3; }"
                                            " QComboBox[focusVisible=\"true\"]:focus { border-color: %4; }"
                                            " QComboBox::drop-down { border: none; width: 32px; }")
                                 .arg(AppTheme::cssColor(c.surface2), AppTheme::cssColor(c.border),
                                      AppTheme::cssColor(c.textPrimary),
                                      AppTheme::cssColor(AppTheme::focusRing(AppTheme::isDark()))));
    // The style sheet drops the arrow: draw the app's own.
    auto *arrowRow = new QHBoxLayout(m_weekday);
    arrowRow->setContentsMargins(0, 0, 12, 0);
    arrowRow->addStretch(1);
    auto *arrow = new GlyphView([](QPainter &p, const QRectF &target, const QColor &ink) {
        LineGlyph::paint(p, LineGlyph::Shape::chevronDown, target, ink);
    }, c.textSub, 16, m_weekday);
    // The arrow covers part of the combo box; letting the mouse through means a click on it still
    // opens the list.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrowRow->addWidget(arrow);
    // The day number, 1 to 7, travels as item data apart from the visible label, and weekday()
    // reads it back.
    for (int day = 1; day <= 7; ++day)
        m_weekday->addItem(TeacherRestTimeEntity{.weekday = day}.weekdayLabel(), day);
    dayLabel->setBuddy(m_weekday);
    layout->addWidget(m_weekday);
    layout->addSpacing(12);

    m_startValue->setObjectName(QStringLiteral("restTimeStartValue"));
    m_endValue->setObjectName(QStringLiteral("restTimeEndValue"));
    auto *startRow = new RestTimePickerRow(t->tableSettingStartTime(), m_startValue, this);
    startRow->setObjectName(QStringLiteral("restTimeStartRow"));
    auto *endRow = new RestTimePickerRow(t->tableSettingEndTime(), m_endValue, this);
    endRow->setObjectName(QStringLiteral("restTimeEndRow"));
    layout->addWidget(startRow);
    layout->addSpacing(8);
    layout->addWidget(endRow);
    layout->addSpacing(20);

    auto buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = DialogCard::button(t->actionCancel(), c.surface, c.textSub, c.border, 44, this);
    cancel->setObjectName(QStringLiteral("restTimeAddCancel"));
    auto *ok = DialogCard::button(t->actionConfirm(), c.primary, AppTheme::onPrimary(AppTheme::isDark()), QColor(),
                                  44, this);
    ok->setObjectName(QStringLiteral("restTimeAddOk"));
    ok->setDefault(true);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    layout->addLayout(buttons);

    // Both rows share one coroutine; the flag tells it which of the two times to read and write.
    connect(startRow, &TapArea::clicked, this, [this] { pickTime(true); });
    connect(endRow, &TapArea::clicked, this, [this] { pickTime(false); });
    connect(cancel, &QPushButton::clicked, this, &RestTimeAddDialog::cancelled);
    connect(ok, &QPushButton::clicked, this, &RestTimeAddDialog::confirm);
}

int RestTimeAddDialog::weekday() const
{
    return m_weekday->currentData().toInt();
}

// Sets the time and its label together, as the label does not follow m_start by itself. The order
// of start and end is not checked until confirm.
void RestTimeAddDialog::setStartTime(QTime time)
{
    m_start = time;
    m_startValue->setText(restTimeClock(time));
}

void RestTimeAddDialog::setEndTime(QTime time)
{
    m_end = time;
    m_endValue->setText(restTimeClock(time));
}

// Shows the time picker starting from the current value and stores the choice. A picker that gives
// no value leaves the old time; self is tested first because the dialog may be gone by then, and
// the setters would touch its members.
QCoro::Task<void> RestTimeAddDialog::pickTime(bool start)
{
    QPointer<RestTimeAddDialog> self(this);
    const auto t = L();
    QString title = start ? t->tableSettingSelectStartTime() : t->tableSettingSelectEndTime();
    const QTime initial = start ? m_start : m_end;
    const std::optional<QTime> picked = co_await PickerSheet::showTimePickerSheet(this, initial, std::move(title));
    if (!self || !picked)
        co_return;
    if (start)
        setStartTime(*picked);
    else
        setEndTime(*picked);
}

// Turns both times into minutes since midnight, so 12:00 and 13:00 become 720 and 780, and emits
// them with the weekday. A refused pair leaves the dialog open with its values for another try.
void RestTimeAddDialog::confirm()
{
    const int start = m_start.hour() * 60 + m_start.minute();
    const int end = m_end.hour() * 60 + m_end.minute();
    // Equal times are refused too, and a span cannot cross midnight: 23:00 to 01:00 gives 1380 >=
    // 60.
    if (start >= end) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->tableSettingEndAfterStart());
        return;
    }
    Q_EMIT confirmed(weekday(), start, end);
}

// Joins the signal-based dialog to an awaitable result: confirmed finishes the sheet with a value,
// cancelled dismisses it, and the coroutine then resumes with an entity or with nothing.
QCoro::Task<std::optional<TeacherRestTimeEntity>> RestTimeAddDialog::ask(QWidget *context)
{
    auto *dialog = new RestTimeAddDialog;
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &RestTimeAddDialog::confirmed, sheet, [sheet](int weekday, int start, int end) {
        // Three integers in fixed order, weekday, start, end; the unpacking after the await
        // depends on that order.
        sheet->finish(QVariantList{weekday, start, end});
    });
    connect(dialog, &RestTimeAddDialog::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    const QVariantList parts = value->toList();
    TeacherRestTimeEntity restTime;
    restTime.weekday = parts.value(0).toInt();
    restTime.startMinute = parts.value(1).toInt();
    restTime.endMinute = parts.value(2).toInt();
    co_return restTime;
}

#include "moc_rest_time_sheet.cpp"
