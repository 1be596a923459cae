/*
 * Opens the sheets, dialogs and editor pages for a lesson's fields and writes the outcome back
 * through LessonFormFields. The pickers are coroutines that read the current value, wait for the
 * user and then store the result through a setter. The host may be destroyed during the wait, so a
 * QPointer to it is tested before fields is used again; fields is not watched itself and must live
 * as long as the host. A sheet that gives no value leaves the field as it was.
 */
#include "ui/lesson/add_lesson/lesson_form_pickers.h"

#include "core/app/constants.h"
#include "core/l10n/app_localizations.h"
#include "ui/dialog/calendar_color_picker.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/dialog/select_item_dialog.h"
#include "ui/lesson/add_lesson/lesson_form_fields.h"
#include "ui/recurrence_rule/custom_recurrence_end_page.h"
#include "ui/recurrence_rule/custom_recurrence_interval_page.h"
#include "ui/recurrence_rule/custom_recurrence_rule.h"
#include "ui/routers/navigator.h"

#include <QPointer>
#include <QWidget>

namespace LessonFormPickers {

QCoro::Task<void> pickDate(QWidget *host, LessonFormFields *fields)
{
    QPointer<QWidget> self(host);
    const QDateTime initial = fields->startDate().startOfDay();
    QString title = L()->lessonPickDateTitle();
    QDateTime first = PickerSheet::defaultFirstDate;
    QDateTime last = PickerSheet::defaultLastDate;
    const std::optional<QDateTime> picked = co_await PickerSheet::showDatePickerSheet(
        host, initial, std::move(title), std::move(first), std::move(last));
    if (self && picked)
        fields->setDate(picked->date());
}

QCoro::Task<void> pickTime(QWidget *host, LessonFormFields *fields)
{
    QPointer<QWidget> self(host);
    const QTime initial = fields->startTime();
    QString title = L()->lessonPickTimeTitle();
    const std::optional<QTime> picked =
        co_await PickerSheet::showTimePickerSheet(host, initial, std::move(title));
    if (self && picked)
        fields->setTime(*picked);
}

QCoro::Task<void> pickDuration(QWidget *host, LessonFormFields *fields)
{
    QPointer<QWidget> self(host);
    // Copied, since durationBean() returns a reference into the fields and the sheet is handed a
    // value of its own.
    DurationBean current = fields->durationBean();
    QString title = L()->lessonPickDurationTitle();
    const std::optional<DurationBean> picked =
        co_await PickerSheet::showDurationPickerSheet(host, std::move(current), std::move(title));
    if (self && picked)
        fields->setDuration(*picked);
}

QCoro::Task<void> pickColor(QWidget *host, LessonFormFields *fields)
{
    QPointer<QWidget> self(host);
    QStringList names = Constants::colorNames();
    const int position = fields->colorPosition();
    const std::optional<int> picked = co_await showCalendarColorPicker(host, std::move(names), position);
    if (self && picked)
        fields->pickColorPosition(*picked);
}

QCoro::Task<void> pickRule(QWidget *host, LessonFormFields *fields)
{
    // With custom already chosen the list is skipped and the editor opens directly.
    if (fields->isCustomPresetChosen()) {
        co_await editCustomRule(host, fields);
        co_return;
    }
    QPointer<QWidget> self(host);
    QList<RecurrenceRuleBean> presets = fields->recurrenceRuleList();
    const int current = fields->chosenPresetIndex();
    const std::optional<RecurrenceRuleBean> picked =
        co_await showSelectItemDialog(host, std::move(presets), current);
    if (!self || !picked)
        co_return;
    // Stored before the editor opens, so custom stays the choice even if the editor returns
    // nothing. No wait lies between the test above and the editor call, so host and fields are
    // still valid there.
    fields->choosePreset(picked->value);
    if (picked->value == LessonFormFields::customPreset)
        co_await editCustomRule(host, fields);
}

namespace {
// The editor changes the properties it was given in place.
QCoro::Task<void> runEditor(QWidget *host, LessonFormFields *fields, RecurrencePage *page)
{
    QPointer<QWidget> self(host);
    Navigator *navigator = Navigator::instance();
    // An empty result is passed on too, because the page may have changed the shared rule in place
    // and applyProperties() has to announce it.
    const std::shared_ptr<RecurrenceProperties> properties = co_await RecurrencePage::open(navigator, page);
    if (self)
        fields->applyProperties(properties);
}
} // namespace

QCoro::Task<void> editCustomRule(QWidget *host, LessonFormFields *fields)
{
    // Tested before the page is created, as without a navigator there would be nothing to open it.
    if (!Navigator::instance())
        co_return;
    auto *page = new CustomRecurrenceRule(fields->startDate(), fields->editableRecurrenceProperties());
    co_await runEditor(host, fields, page);
}

QCoro::Task<void> editEnd(QWidget *host, LessonFormFields *fields)
{
    // Unlike the custom editor, which asks for a rule to be made where there is none, this one
    // needs an existing rule and does nothing without it.
    if (!Navigator::instance() || !fields->recurrenceProperties())
        co_return;
    auto *page = new CustomRecurrenceEndPage(fields->startDate(), fields->recurrenceProperties());
    co_await runEditor(host, fields, page);
}

QCoro::Task<void> editInterval(QWidget *host, LessonFormFields *fields)
{
    if (!Navigator::instance() || !fields->recurrenceProperties())
        co_return;
    auto *page = new CustomRecurrenceIntervalPage(fields->recurrenceProperties());
    co_await runEditor(host, fields, page);
}

} // namespace LessonFormPickers
