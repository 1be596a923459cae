/*
 * Holds the values of the lesson edit form and saves them for the chosen scope. onInit() must run
 * first: it copies the lesson and the selected occurrence, and applyScopeDefaults() derives the
 * date and repeat fields from them. The setters change the form and emit changed(), while
 * saveLesson() picks the write for the scope and sends it through LessonDetailLogic. The form's
 * content is also handed to m_write, so that a save whose outcome is not yet known is not followed
 * by a different one. closeRequested(true) is emitted once the change is known to be saved.
 */
#include "ui/lesson/update_lesson/update_lesson_logic.h"

#include "core/app/constants.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/recurrence_expander.h"
#include "core/util/recurrence_rule_utils.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr qint64 daySeconds = 24 * 3600;

// Without an overlay the message is dropped, so callers must still report the failure through
// their result.
void updateLessonLogicShowError(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showError(text);
}

// Takes a QDateTime or a number of milliseconds since the epoch. A missing argument is an invalid
// variant, which does not convert, so the caller's own default applies.
std::optional<QDateTime> updateLessonLogicDateTimeArgument(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime();
    bool isNumber = false;
    const qint64 ms = value.toLongLong(&isNumber);
    return isNumber ? std::optional(QDateTime::fromMSecsSinceEpoch(ms)) : std::nullopt;
}

// The range check comes before the cast, so 4 or -1 gives Scope::single, as does a missing
// argument.
Scope scopeArgument(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Scope>())
        return value.value<Scope>();
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    return isNumber && number >= 0 && number <= 3 ? static_cast<Scope>(number) : Scope::single;
}
} // namespace

UpdateLessonLogic::UpdateLessonLogic(QObject *parent)
    : QObject(parent)
    , m_lessonDetailLogic(locate<LessonDetailLogic>())
{
    connect(&m_write, &FormWrite::unsettledChanged, this, &UpdateLessonLogic::confirmingChanged);
    // Found made by the app, the change is saved; refused or past knowing, the page stays with
    // its values, and the app's notice says why.
    connect(&m_write, &FormWrite::settled, this, [this](UnsettledWrites::Outcome outcome, const QString &) {
        // While a save is running, saveLesson() asks for the close itself; without the m_saving
        // test the page could be asked twice.
        if (outcome == UnsettledWrites::Outcome::applied && !m_saving)
            Q_EMIT closeRequested(true);
    });
}

// A snapshot for telling one form from another. QJsonObject keeps its keys sorted, so equal values
// give equal bytes. A new field that is saved belongs here too, or a change to it would pass for
// the same form.
QByteArray UpdateLessonLogic::formContent() const
{
    const QJsonObject form{{QStringLiteral("scope"), int(m_scope)},
                           {QStringLiteral("start"), newStart().toMSecsSinceEpoch()},
                           {QStringLiteral("end"), newEnd().toMSecsSinceEpoch()},
                           {QStringLiteral("title"), m_titleText},
                           {QStringLiteral("color"), qint64(m_color.rgba())},
                           {QStringLiteral("repeat"), m_isRepeat},
                           {QStringLiteral("rule"), getRecurrenceRule()},
                           {QStringLiteral("until"), getCountdownDate()},
                           {QStringLiteral("hours"), m_lessonHour}};
    return QJsonDocument(form).toJson(QJsonDocument::Compact);
}

// The order matters: the lesson is read before the selected time, which falls back to the lesson's
// start, and applyScopeDefaults() comes last because it reads both.
void UpdateLessonLogic::onInit(const QVariantMap &arguments)
{
    m_scope = scopeArgument(arguments.value(QStringLiteral("scope")));
    m_selectedLesson = arguments.value(QStringLiteral("lesson")).value<NewLessonEntity>();
    m_selectedDateTime = updateLessonLogicDateTimeArgument(arguments.value(QStringLiteral("selectedDateTime")))
                             .value_or(m_selectedLesson.startTime);
    m_pageTitle = L()->updateLessonTitle();
    m_lessonHour = m_selectedLesson.lessonHour;
    m_titleText = m_selectedLesson.title.value_or(QString());
    // Kept to the minute, which changeTime() relies on when it compares only hours and minutes.
    m_startTime = QTime(m_selectedDateTime.time().hour(), m_selectedDateTime.time().minute());
    m_color = m_selectedLesson.color;

    // Seconds of the lesson's length are dropped.
    const int minutes = int(m_selectedLesson.getDuration().count() / 60000);
    QList<DurationBean> durations = Constants::durationList();
    const auto match = std::find_if(durations.cbegin(), durations.cend(),
                                    [minutes](const DurationBean &duration) { return duration.minutes == minutes; });
    // A length of 45 minutes 30 seconds is looked up as 45. If no listed duration has that many
    // minutes, the custom entry takes them with a label of its own, so the lesson's length is
    // kept.
    if (match != durations.cend()) {
        m_durationBean = *match;
    } else {
        m_durationBean = durations.value(DurationBean::customIndex);
        m_durationBean.label = L()->lessonDurationCustom(minutes);
        m_durationBean.minutes = minutes;
    }
    applyScopeDefaults(m_scope);
}

// A missing rule and an empty one both mean that the lesson does not repeat.
bool UpdateLessonLogic::isRecurringLesson() const
{
    return m_selectedLesson.recurrenceRule && !m_selectedLesson.recurrenceRule->isEmpty();
}

// Resets the date and, for the repeating scopes, the rule to the lesson's own. Scopes about one
// occurrence and those after it start on the selected day, the others on the day the lesson itself
// starts.
void UpdateLessonLogic::applyScopeDefaults(Scope scope)
{
    const bool occurrence = scope == Scope::current || scope == Scope::current_after;
    m_startDate = occurrence ? m_selectedDateTime.date() : m_selectedLesson.startTime.date();
    // These two scopes save without a new rule, so the properties can stay as they are.
    if (scope == Scope::current || scope == Scope::single) {
        m_showRepeatCard = false;
        m_isRepeat = false;
        return;
    }
    m_showRepeatCard = true;
    m_isRepeat = true;
    m_chosenPreset = customPreset;
    m_storedProperties = RecurrenceProperties::fromRule(m_selectedLesson.recurrenceRule.value_or(QString()),
                                                        m_startDate.startOfDay());
    // A separate copy for editing: m_storedProperties must stay untouched for isRuleEdited() and
    // for the count check when a series is split.
    m_recurrenceProperties = m_storedProperties
        ? std::make_shared<RecurrenceProperties>(*m_storedProperties)
        : nullptr;
}

// The presets are built on m_startDate, so that must be set beforehand. Preset 2, at index 1,
// becomes the choice and its default rule replaces the current properties.
void UpdateLessonLogic::setDefaultRecurrenceRuleList()
{
    const QDateTime start = m_startDate.startOfDay();
    m_recurrenceRuleList = {RecurrenceRuleBean(1, start), RecurrenceRuleBean(2, start),
                            RecurrenceRuleBean(3, start), RecurrenceRuleBean(customPreset, start)};
    m_chosenPreset = 2;
    m_recurrenceProperties =
        std::make_shared<RecurrenceProperties>(m_recurrenceRuleList.at(1).createDefaultRecurrenceProperties());
}

QString UpdateLessonLogic::colorName() const
{
    return Constants::colorName(m_color);
}

// A colour outside the palette is reported as position 0; m_color itself keeps it.
int UpdateLessonLogic::colorPosition() const
{
    const qsizetype position = Constants::paletteColors().indexOf(m_color);
    return position < 0 ? 0 : int(position);
}

// Gives the position in the list, not the preset's value: with the default list, preset 2 is at
// index 1. The result is -1 if no entry matches, as while the list is still empty.
int UpdateLessonLogic::chosenPresetIndex() const
{
    for (int index = 0; index < m_recurrenceRuleList.size(); ++index)
        if (m_recurrenceRuleList.at(index).value == m_chosenPreset)
            return index;
    return -1;
}

QString UpdateLessonLogic::getRecurrenceRule() const
{
    return m_recurrenceProperties ? RecurrenceRuleUtils::getRecurrenceRule(*m_recurrenceProperties) : QString();
}

QString UpdateLessonLogic::getCountdownDate() const
{
    return m_recurrenceProperties ? RecurrenceRuleUtils::getRecurrenceEnd(*m_recurrenceProperties) : QString();
}

QDateTime UpdateLessonLogic::newStart() const
{
    return QDateTime(m_startDate, m_startTime);
}

// Derived from start and length, so the end moves with either: 23:30 plus 60 minutes ends at 00:30
// the next day.
QDateTime UpdateLessonLogic::newEnd() const
{
    return newStart().addSecs(qint64(m_durationBean.minutes) * 60);
}

// A real change of scope drops edits to the date, and a repeating scope reloads the stored rule as
// well. Title, colour, time and duration stay.
void UpdateLessonLogic::changeScope(Scope scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    applyScopeDefaults(scope);
    Q_EMIT changed();
}

// The presets depend on the date, so they are rebuilt, and preset 2's default rule takes the place
// of the one in the form. This happens even when the same date is picked again.
void UpdateLessonLogic::changeDate(const QDate &date)
{
    m_startDate = date;
    setDefaultRecurrenceRuleList();
    Q_EMIT changed();
}

void UpdateLessonLogic::changeTime(const QTime &time)
{
    if (time.hour() == m_startTime.hour() && time.minute() == m_startTime.minute())
        return;
    m_startTime = QTime(time.hour(), time.minute());
    Q_EMIT changed();
}

void UpdateLessonLogic::changeDuration(const DurationBean &duration)
{
    m_durationBean = duration;
    Q_EMIT changed();
}

void UpdateLessonLogic::onChangeRepeat(bool on)
{
    m_isRepeat = on;
    Q_EMIT changed();
}

void UpdateLessonLogic::choosePreset(int value)
{
    // Must come before m_chosenPreset is set, because building the list selects preset 2.
    if (m_recurrenceRuleList.isEmpty())
        setDefaultRecurrenceRuleList();
    m_chosenPreset = value;
    // The custom choice leaves the properties alone; they are edited through
    // editableRecurrenceProperties() and applyProperties().
    if (value != customPreset) {
        for (const RecurrenceRuleBean &preset : std::as_const(m_recurrenceRuleList)) {
            if (preset.value != value)
                continue;
            RecurrenceProperties base = m_recurrenceProperties ? *m_recurrenceProperties
                                                               : preset.createDefaultRecurrenceProperties();
            // A new object is stored instead of changing the shared one, so a pointer handed out
            // earlier does not change under its holder.
            m_recurrenceProperties = std::make_shared<RecurrenceProperties>(preset.createRecurrenceProperties(base));
        }
    }
    Q_EMIT changed();
}

// Never null: preset 2's defaults are stored first if there are no properties. The caller gets the
// form's own object, so its edits count at once, but changed() is emitted only by
// applyProperties().
std::shared_ptr<RecurrenceProperties> UpdateLessonLogic::editableRecurrenceProperties()
{
    if (!m_recurrenceProperties)
        m_recurrenceProperties = std::make_shared<RecurrenceProperties>(
            RecurrenceRuleBean(2, m_startDate.startOfDay()).createDefaultRecurrenceProperties());
    return m_recurrenceProperties;
}

void UpdateLessonLogic::applyProperties(const std::shared_ptr<RecurrenceProperties> &properties)
{
    // A null pointer keeps the current rule; changed() is still emitted.
    if (properties)
        m_recurrenceProperties = properties;
    Q_EMIT changed();
}

void UpdateLessonLogic::pickColorPosition(int position)
{
    const QList<QColor> palette = Constants::paletteColors();
    // Positions outside the palette are clamped: with eight colours, 9 picks the last one and -1
    // the first.
    m_color = palette.at(qBound(0, position, int(palette.size()) - 1));
    Q_EMIT changed();
}

// Compares by value, so an untouched copy of the stored rule is no edit. If no stored rule could
// be read, whatever properties the form holds count as one.
bool UpdateLessonLogic::isRuleEdited() const
{
    if (!m_recurrenceProperties)
        return false;
    return !m_storedProperties || *m_storedProperties != *m_recurrenceProperties;
}

// Clearing a title the lesson had gives an empty string, not nullopt, so the removal is passed on
// as a change.
std::optional<QString> UpdateLessonLogic::titleToSave() const
{
    // An empty field over a lesson without a title is no change.
    if (m_titleText.isEmpty() && !m_selectedLesson.title)
        return std::nullopt;
    return m_titleText;
}

// Returns true only if the write reported success. A second call during a save returns false at
// once, and a failed save leaves the page open with its values.
QCoro::Task<bool> UpdateLessonLogic::saveLesson()
{
    if (m_saving || !m_lessonDetailLogic)
        co_return false;
    const QByteArray content = formContent();
    // A changed form now could make a second change, should the first land.
    if (m_write.unsettledOtherThan(content)) {
        LoadingOverlay::notify(L()->writeStillConfirming());
        co_return false;
    }
    // The writes go through the detail's own action; the page keeps what they were sent for.
    m_write.actionFor(content);
    // The page may be destroyed while a write is awaited. After the switch no member may be
    // touched until self has been checked.
    QPointer<UpdateLessonLogic> self(this);
    m_saving = true;
    bool saved = false;
    // The app's settlement decided a split asked about meanwhile, and its notice said so.
    auto told = std::make_shared<bool>(false);
    // The detail's writes of this lesson (or its series) meanwhile are the page's.
    const FormWrite::Sending sending = m_write.sending({QStringLiteral("lesson:") + m_selectedLesson.id.value_or(QString())});
    switch (m_scope) {
    case Scope::current:
        saved = co_await updateLoopLessonSingle();
        break;
    case Scope::current_after:
        // If the selected occurrence is the first, nothing before it needs keeping, so the whole
        // series is updated instead of split.
        if (m_selectedLesson.startTime == m_selectedDateTime)
            saved = co_await updateSingleLesson(true);
        else
            saved = co_await updateLoopLessonTodayAfter(told);
        break;
    case Scope::series:
        saved = co_await updateSingleLesson(true);
        break;
    case Scope::single:
        saved = co_await updateSingleLesson(false);
        break;
    }
    if (!self)
        co_return saved;
    m_saving = false;
    if (saved && *told) {
        // Saved as the app's notice has just said: no second word of it.
        Q_EMIT closeRequested(true);
    } else if (saved) {
        // Read back and found made: nothing more is to be said of it later.
        if (m_write.unsettled())
            m_write.foundApplied();
        succeed();
    }
    co_return saved;
}

void UpdateLessonLogic::succeed()
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showSuccess(L()->lessonUpdateSuccess());
    Q_EMIT closeRequested(true);
}

// Writes the lesson itself. With updateRecurrenceRule set, a rule is generated from the form's
// properties; if that rule is not valid but the tutor left the repeat alone, the lesson's own rule
// and end are sent and the save goes on.
QCoro::Task<bool> UpdateLessonLogic::updateSingleLesson(bool updateRecurrenceRule)
{
    const QDateTime start = newStart();
    const QDateTime end = newEnd();
    // Unless a new rule is made, the lesson keeps its own rule and end.
    std::optional<QString> rule = m_selectedLesson.recurrenceRule;
    std::optional<QDateTime> ruleEnd = m_selectedLesson.recurrenceEndData;
    if (updateRecurrenceRule && m_recurrenceProperties) {
        const QString generated = m_recurrenceProperties->toRule(start, end);
        if (RecurrenceRuleUtils::recurrenceRuleIsOk(generated)) {
            rule = generated;
            // A rule without an end date has no last occurrence, so the end is cleared; otherwise
            // it is worked out from the new rule and start.
            ruleEnd = m_recurrenceProperties->recurrenceRange == RecurrenceRange::noEndDate
                ? std::nullopt
                : RecurrenceExpander::lastOccurrence(generated, start);
        } else if (isRuleEdited()) {
            // The tutor's repeat change cannot be written: say so rather than drop it.
            updateLessonLogicShowError(L()->lessonRecurrenceGenFailed());
            co_return false;
        }
    }
    std::optional<QString> title = titleToSave();
    QDateTime from = start;
    QDateTime to = end;
    QColor color = m_color;
    co_return co_await m_lessonDetailLogic->updateLessonBaseInfo(std::move(from), std::move(to), std::move(title),
                                                                 std::move(color), std::move(rule),
                                                                 std::move(ruleEnd));
}

// Changes only the selected occurrence, so no rule is sent. The title goes as it stands in the
// field, even when empty, without passing through titleToSave().
QCoro::Task<bool> UpdateLessonLogic::updateLoopLessonSingle()
{
    LessonDetailLogic::OccurrenceFields fields;
    fields.startDateTime = newStart();
    fields.endDateTime = newEnd();
    fields.color = m_color;
    fields.title = m_titleText;
    fields.lessonHour = m_lessonHour;
    co_return co_await m_lessonDetailLogic->modifyRecurrenceLesson(std::move(fields));
}

// Splits the series: the old rule is cut to end before the selected occurrence, and a new series
// built from the form takes over from there. Both parts are prepared and checked before the single
// call that writes them, so a bad rule leaves the lesson as it was.
QCoro::Task<bool> UpdateLessonLogic::updateLoopLessonTodayAfter(std::shared_ptr<bool> toldByApp)
{
    if (!isRecurringLesson())
        co_return false;
    const QString oldRule = RecurrenceRuleUtils::ruleEndingBefore(
        *m_selectedLesson.recurrenceRule, m_selectedLesson.startTime, m_selectedLesson.endTime, m_selectedDateTime);
    if (!RecurrenceRuleUtils::recurrenceRuleIsOk(oldRule)) {
        updateLessonLogicShowError(L()->lessonRecurrenceGenFailed());
        co_return false;
    }
    // Exactly 24 hours before the selected occurrence: for 15 May 10:00 in UTC, the old part's end
    // is 14 May 10:00.
    const QDateTime oldEnd = m_selectedDateTime.addSecs(-daySeconds);

    NewLessonEntity series;
    series.type = 1;
    series.states = 0;
    series.startTime = newStart();
    series.endTime = newEnd();
    series.title = m_titleText;
    series.color = m_color;
    series.lessonHour = m_lessonHour;
    series.scheduleId = m_selectedLesson.scheduleId;
    // Not edited here: the new part keeps the series' own.
    series.tags = m_selectedLesson.tags;
    if (m_recurrenceProperties) {
        // Works on a copy, so the reduced count never reaches the form. Otherwise a retry after a
        // failed save would subtract the earlier occurrences a second time.
        RecurrenceProperties properties = *m_recurrenceProperties;
        // A count the tutor left as it was counted the whole series: the new part gets what
        // is left of it. One the tutor changed stands.
        if (properties.recurrenceRange == RecurrenceRange::count && m_storedProperties
            && m_storedProperties->recurrenceRange == RecurrenceRange::count
            && m_storedProperties->recurrenceCount == properties.recurrenceCount) {
            const qsizetype held = RecurrenceExpander::occurrences(*m_selectedLesson.recurrenceRule,
                                                                   m_selectedLesson.startTime,
                                                                   m_selectedLesson.startTime, m_selectedDateTime)
                                       .size();
            // With a count of 10 and 3 occurrences found before the split, the new part gets 7.
            // The lower bound of 1 keeps the count from reaching zero or below.
            properties.recurrenceCount = std::max(1, properties.recurrenceCount - int(held));
        }
        const QString rule = properties.toRule(series.startTime, series.endTime);
        if (!RecurrenceRuleUtils::recurrenceRuleIsOk(rule)) {
            updateLessonLogicShowError(L()->lessonRecurrenceGenFailed());
            co_return false;
        }
        series.recurrenceRule = rule;
        // Without an end date the field stays unset; a count or an end date gives the last
        // occurrence of the new rule, counted from the new start.
        if (properties.recurrenceRange != RecurrenceRange::noEndDate)
            series.recurrenceEndData = RecurrenceExpander::lastOccurrence(rule, series.startTime);
    }
    QDateTime start = series.startTime;
    QString rule = oldRule;
    QDateTime end = oldEnd;
    // The flag is shared with saveLesson(), which reads it after this call to decide whether to
    // show its own success message.
    co_return co_await m_lessonDetailLogic->updateLoopLessonTodayAfter(std::move(start), std::move(rule),
                                                                       std::move(end), std::move(series),
                                                                       std::move(toldByApp));
}
#include "moc_update_lesson_logic.cpp"
