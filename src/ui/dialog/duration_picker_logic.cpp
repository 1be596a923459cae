/*
 * Keeps two things apart: the last valid choice in minutes and the raw text of the custom field.
 * Picking a preset or typing updates them and emits changed, on which the view reads everything
 * again. Confirming checks the text, records the chosen minutes and returns the matching preset or
 * a custom bean.
 */
#include "ui/dialog/duration_picker_logic.h"

#include "core/app/constants.h"
#include "core/l10n/app_localizations.h"
#include "core/util/custom_duration_store.h"

DurationPickerLogic::DurationPickerLogic(const DurationBean &current, int minMinute, int maxMinute,
                                         QObject *parent)
    : QObject(parent)
    , m_minMinute(minMinute)
    , m_maxMinute(maxMinute)
{
    for (const DurationBean &row : Constants::durationList())
        if (row.index != DurationBean::customIndex)
            m_presets.append(row);
    // A custom preset outside this sheet's bounds would hand the caller a value it refused.
    for (const DurationBean &custom : CustomDurationStore::topCustom())
        if (custom.minutes >= minMinute && custom.minutes <= maxMinute)
            m_presets.append(custom);
    // Without positive current minutes the first preset is taken, so the list must not be empty in
    // that case.
    m_selectedMinute = current.minutes > 0 ? current.minutes : m_presets.first().minutes;
    if (isCustomSelected())
        m_customText = QString::number(m_selectedMinute);
}

bool DurationPickerLogic::isCustomSelected() const
{
    // Custom is worked out, not stored: typing 45 while a 45-minute preset exists selects that
    // preset.
    for (const DurationBean &preset : m_presets)
        if (preset.minutes == m_selectedMinute)
            return false;
    return true;
}

bool DurationPickerLogic::isPresetSelected(const DurationBean &preset) const
{
    return !isCustomSelected() && preset.minutes == m_selectedMinute;
}

void DurationPickerLogic::pickPreset(int position)
{
    if (position < 0 || position >= m_presets.size())
        return;
    m_selectedMinute = m_presets.at(position).minutes;
    // The text must go, because resolveResult prefers a valid typed number to the selected
    // minutes.
    m_customText.clear();
    m_errorText.clear();
    Q_EMIT changed();
}

std::optional<int> DurationPickerLogic::customValue() const
{
    // toInt fails on empty text and on numbers too large for an int; both give no value.
    bool ok = false;
    const int value = m_customText.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> DurationPickerLogic::validCustomValue() const
{
    const auto value = customValue();
    if (value && *value >= m_minMinute && *value <= m_maxMinute)
        return value;
    return std::nullopt;
}

QString DurationPickerLogic::rangeError() const
{
    return L()->durationRangeError(m_minMinute, m_maxMinute);
}

void DurationPickerLogic::onCustomChanged(const QString &text)
{
    // Emptying the field or typing a number out of range leaves the selected minutes alone. With a
    // minimum of 10, typing 4 shows the error and the following 5 makes 45, which clears it and
    // becomes the choice.
    m_customText = text;
    if (text.isEmpty()) {
        m_errorText.clear();
    } else if (const auto value = customValue()) {
        if (*value < m_minMinute || *value > m_maxMinute) {
            m_errorText = rangeError();
        } else {
            m_selectedMinute = *value;
            m_errorText.clear();
        }
    }
    Q_EMIT changed();
}

std::optional<DurationBean> DurationPickerLogic::confirm()
{
    // Empty text is no error; the last valid choice is then returned.
    if (!m_customText.isEmpty() && !validCustomValue()) {
        m_errorText = rangeError();
        Q_EMIT changed();
        return std::nullopt;
    }
    const DurationBean result = resolveResult();
    CustomDurationStore::record(result.minutes);
    return result;
}

DurationBean DurationPickerLogic::resolveResult() const
{
    // A typed number equal to a preset returns that preset with its own index and label, not a
    // custom bean.
    const int minutes = validCustomValue().value_or(m_selectedMinute);
    for (const DurationBean &preset : m_presets)
        if (preset.minutes == minutes)
            return preset;
    return DurationBean(DurationBean::customIndex, L()->lessonDurationCustom(minutes), minutes);
}
#include "moc_duration_picker_logic.cpp"
