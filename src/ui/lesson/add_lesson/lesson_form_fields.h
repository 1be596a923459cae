#pragma once

#include "core/bean/duration_bean.h"
#include "core/bean/recurrence_rule_bean.h"
#include "core/util/recurrence_properties.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <memory>

// What the lesson pickers read and change: the new-lesson tabs and the edit page keep date,
// time, length, colour and repeat rule each in their own way behind this one face.
class LessonFormFields {
public:
    static constexpr int customPreset = 0;

    virtual ~LessonFormFields() = default;

    virtual QDate startDate() const = 0;
    virtual QTime startTime() const = 0;
    virtual const DurationBean &durationBean() const = 0;
    // The colour's place in the palette, 0 for a colour outside it.
    virtual int colorPosition() const = 0;
    virtual const QList<RecurrenceRuleBean> &recurrenceRuleList() const = 0;
    virtual int chosenPresetIndex() const = 0;
    virtual bool isCustomPresetChosen() const = 0;
    virtual const std::shared_ptr<RecurrenceProperties> &recurrenceProperties() const = 0;
    // The rule for the custom editor to change in place, made first where there is none.
    virtual std::shared_ptr<RecurrenceProperties> editableRecurrenceProperties() = 0;

    virtual void setDate(const QDate &date) = 0;
    virtual void setTime(const QTime &time) = 0;
    virtual void setDuration(const DurationBean &duration) = 0;
    virtual void pickColorPosition(int position) = 0;
    // Presets other than custom rewrite the rule in place; custom only becomes the choice.
    virtual void choosePreset(int value) = 0;
    // Properties an editor gave back (null: it changed the rule in place, if at all).
    virtual void applyProperties(const std::shared_ptr<RecurrenceProperties> &properties) = 0;

protected:
    LessonFormFields() = default;
    LessonFormFields(const LessonFormFields &) = default;
    LessonFormFields &operator=(const LessonFormFields &) = default;
};
