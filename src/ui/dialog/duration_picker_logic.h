#pragma once

#include "core/bean/duration_bean.h"

#include <QList>
#include <QObject>
#include <optional>

// The state of the duration sheet: presets, the chosen minutes and the custom field.
class DurationPickerLogic : public QObject {
    Q_OBJECT
public:
    DurationPickerLogic(const DurationBean &current, int minMinute, int maxMinute,
                        QObject *parent = nullptr);

    const QList<DurationBean> &presets() const { return m_presets; }
    int selectedMinute() const { return m_selectedMinute; }
    QString customText() const { return m_customText; }
    QString errorText() const { return m_errorText; }
    int minMinute() const { return m_minMinute; }
    int maxMinute() const { return m_maxMinute; }
    // The field takes as many digits as the upper bound has.
    int maxDigits() const { return int(QString::number(m_maxMinute).size()); }

    bool isCustomSelected() const;
    bool isPresetSelected(const DurationBean &preset) const;

    void pickPreset(int position);
    void onCustomChanged(const QString &text);
    // The result to close with, or nothing when the field holds an invalid value.
    std::optional<DurationBean> confirm();

Q_SIGNALS:
    void changed();

private:
    std::optional<int> customValue() const;
    std::optional<int> validCustomValue() const;
    DurationBean resolveResult() const;
    QString rangeError() const;

    int m_minMinute;
    int m_maxMinute;
    QList<DurationBean> m_presets;
    int m_selectedMinute = 0;
    QString m_customText;
    QString m_errorText;
};
