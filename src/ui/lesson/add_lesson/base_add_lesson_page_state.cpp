/*
 * Keeps one tab's editable values and writes them straight into the shared LessonForm. A setter
 * stores the value first and then emits changed(), so a listener finds the form up to date. Date
 * and time are also held apart and joined into the form's startDateTime when either changes. The
 * repeat rule is a shared object that is present from construction on, which the text methods rely
 * on when they dereference it.
 */
#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"

#include "core/app/constants.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/push_alias_service.h"
#include "core/service/storage_service.h"
#include "core/util/recurrence_rule_utils.h"

#include <QPointer>
#include <cmath>

// The form must not be null. Date and time are read from m_form, not from the parameter, which has
// been moved from by then.
BaseAddLessonPageState::BaseAddLessonPageState(std::shared_ptr<LessonForm> form, QObject *parent)
    : QObject(parent)
    , m_form(std::move(form))
    , m_startDate(m_form->startDateTime.date())
    , m_startTime(m_form->startDateTime.time())
{
    const StorageService *storage = locate<StorageService>();
    const qint64 minutes = storage ? storage->getInt(TimetablePrefs::timeInterval, 60) : 60;
    const QList<DurationBean> durations = Constants::durationList();
    // A stored length that no option has falls back to the hour.
    m_form->durationBean = durations.at(2);
    for (const DurationBean &duration : durations) {
        if (duration.minutes == minutes) {
            m_form->durationBean = duration;
            break;
        }
    }
    setDefaultRecurrenceRuleList();
}

// Builds the presets 1, 2, 3 and custom for the current start date and selects value 2, which sits
// at index 1. The form gets a new properties object, so a pointer taken earlier no longer reaches
// the form's rule.
void BaseAddLessonPageState::setDefaultRecurrenceRuleList()
{
    const QDateTime start = m_startDate.startOfDay();
    m_presets = {RecurrenceRuleBean(1, start), RecurrenceRuleBean(2, start),
                 RecurrenceRuleBean(3, start), RecurrenceRuleBean(customPreset, start)};
    m_chosenPreset = 2;
    m_form->recurrenceProperties =
        std::make_shared<RecurrenceProperties>(m_presets.at(1).createDefaultRecurrenceProperties());
}

void BaseAddLessonPageState::setDate(const QDate &date)
{
    m_startDate = date;
    m_form->startDateTime = QDateTime(m_startDate, m_startTime);
    // A rule made for another weekday or day of the month no longer fits.
    setDefaultRecurrenceRuleList();
    Q_EMIT changed();
}

void BaseAddLessonPageState::setTime(const QTime &time)
{
    // Only hour and minute count: 09:30:20 against a held 09:30 changes nothing. A new time,
    // unlike a new date, keeps the repeat rule.
    if (time.hour() == m_startTime.hour() && time.minute() == m_startTime.minute())
        return;
    m_startTime = QTime(time.hour(), time.minute());
    m_form->startDateTime = QDateTime(m_startDate, m_startTime);
    Q_EMIT changed();
}

void BaseAddLessonPageState::setDuration(const DurationBean &duration)
{
    m_form->durationBean = duration;
    Q_EMIT changed();
}

int BaseAddLessonPageState::colorPosition() const
{
    const qsizetype position = Constants::paletteColors().indexOf(m_form->color);
    return position < 0 ? 0 : int(position);
}

QString BaseAddLessonPageState::colorName() const
{
    return Constants::colorName(m_form->color);
}

void BaseAddLessonPageState::pickColorPosition(int position)
{
    const QList<QColor> palette = Constants::paletteColors();
    // Clamps to the palette: with 10 colours, -1 gives the first and 10 gives the last, at index
    // 9. The palette must not be empty.
    m_form->color = palette.at(qBound(0, position, int(palette.size()) - 1));
    Q_EMIT changed();
}

void BaseAddLessonPageState::stepLessonHour(bool up)
{
    // Steps of a half are exact in binary, so the bounds compare exactly.
    const double next = m_form->lessonHour + (up ? 0.5 : -0.5);
    // At 9.5 a step up gives 10.0 and is kept; at 10.0 it gives 10.5 and is dropped without a
    // signal.
    if (next < LessonForm::minLessonHour || next > LessonForm::maxLessonHour)
        return;
    m_form->lessonHour = next;
    Q_EMIT changed();
}

void BaseAddLessonPageState::setRepeat(bool on)
{
    m_form->isRecurrence = on;
    Q_EMIT changed();
}

int BaseAddLessonPageState::chosenPresetIndex() const
{
    for (int index = 0; index < m_presets.size(); ++index)
        if (m_presets.at(index).value == m_chosenPreset)
            return index;
    return -1;
}

// Assigns through the pointer instead of replacing it, so holders of the shared properties see the
// new rule.
void BaseAddLessonPageState::choosePreset(int value)
{
    m_chosenPreset = value;
    if (value != customPreset) {
        for (const RecurrenceRuleBean &preset : std::as_const(m_presets))
            if (preset.value == value)
                *m_form->recurrenceProperties =
                    preset.createRecurrenceProperties(*m_form->recurrenceProperties);
    }
    Q_EMIT changed();
}

void BaseAddLessonPageState::applyProperties(const std::shared_ptr<RecurrenceProperties> &properties)
{
    if (properties)
        m_form->recurrenceProperties = properties;
    // Sent for null as well, because the editor may have changed the rule in place and the rows
    // must show it.
    Q_EMIT changed();
}

QString BaseAddLessonPageState::ruleText() const
{
    return RecurrenceRuleUtils::getRecurrenceRule(*m_form->recurrenceProperties);
}

QString BaseAddLessonPageState::endText() const
{
    return RecurrenceRuleUtils::getRecurrenceEnd(*m_form->recurrenceProperties);
}

QString BaseAddLessonPageState::intervalText() const
{
    return RecurrenceRuleUtils::getRecurrenceInterval(*m_form->recurrenceProperties);
}

QList<BaseAddLessonPageState::ReminderChoice> BaseAddLessonPageState::reminderChoices()
{
    const auto t = L();
    return {{std::nullopt, t->reminderOff()}, {15, t->reminder15min()}, {30, t->reminder30min()},
            {60, t->reminder1hour()}, {120, t->reminder2hours()}};
}

// An absent reminder matches the first choice, as two empty optionals compare equal. A value with
// no choice, such as 45, also gets the first label, so the off entry must stay first.
QString BaseAddLessonPageState::reminderLabel() const
{
    const QList<ReminderChoice> choices = reminderChoices();
    for (const ReminderChoice &choice : choices)
        if (choice.minutes == m_form->reminderMinutes)
            return choice.label;
    return choices.first().label;
}

QCoro::Task<void> BaseAddLessonPageState::chooseReminder(std::optional<int> minutes)
{
    QPointer<BaseAddLessonPageState> self(this);
    if (minutes) {
        bool allowed = false;
        if (PushNotificationService *push = PushAliasService::ensureRegistered())
            allowed = co_await push->requestAndroidNotificationPermissionForReminder();
        if (!allowed)
            if (LoadingOverlay *overlay = LoadingOverlay::find())
                overlay->showToast(L()->notificationDisabledWarning());
        // The state may have been destroyed during the wait; the toast above touches no member, so
        // it can come before this test.
        if (!self)
            co_return;
    }
    m_form->reminderMinutes = minutes;
    Q_EMIT changed();
}

// --- title ---

void BaseAddLessonPageState::typeTitle(const QString &text)
{
    // The hook sees the new text but still the form's old title, and a title it puts there is
    // overwritten next. No titleReset() is sent, since the text came from typing.
    m_titleText = text;
    titleEdited();
    m_form->title = text;
    Q_EMIT changed();
}

void BaseAddLessonPageState::clearTitle()
{
    // Here the form is cleared before the hook runs, so a title the hook sets survives, and
    // titleReset() sends m_titleText as the hook left it. The form's title becomes empty, not
    // absent.
    m_titleText.clear();
    m_form->title = QString();
    titleEdited();
    Q_EMIT titleReset(m_titleText);
    Q_EMIT changed();
}
#include "moc_base_add_lesson_page_state.cpp"
