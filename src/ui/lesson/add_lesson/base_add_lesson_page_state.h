#pragma once

#include "core/bean/duration_bean.h"
#include "core/bean/member/member.h"
#include "core/bean/recurrence_rule_bean.h"
#include "ui/lesson/add_lesson/lesson_form.h"
#include "ui/lesson/add_lesson/lesson_form_fields.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QTime>
#include <memory>
#include <optional>

// The state of one tab of the new-lesson page: the shared sections (date, time, duration,
// colour, hours, repeat, reminder), the chosen students and the title field's text. Every
// change goes into the tab's form at once, so the save reads what the tutor sees. Each tab
// has its own state derived from this one, which picks its students.
class BaseAddLessonPageState : public QObject, public LessonFormFields {
    Q_OBJECT
public:
    struct ReminderChoice {
        std::optional<int> minutes;
        QString label;
    };
    static constexpr int titleLimit = 8;

    explicit BaseAddLessonPageState(std::shared_ptr<LessonForm> form, QObject *parent = nullptr);

    const LessonForm &form() const { return *m_form; }
    int type() const { return m_form->type; }

    // --- shared sections ---
    QDate startDate() const override { return m_startDate; }
    QTime startTime() const override { return m_startTime; }
    void setDate(const QDate &date) override;
    void setTime(const QTime &time) override;
    const DurationBean &durationBean() const override { return m_form->durationBean; }
    void setDuration(const DurationBean &duration) override;

    int colorPosition() const override;
    // The palette name, or "" for a colour outside the palette.
    QString colorName() const;
    void pickColorPosition(int position) override;

    double lessonHour() const { return m_form->lessonHour; }
    // Half an hour up or down within 0 and 10; a step beyond a bound does nothing.
    void stepLessonHour(bool up);

    bool isRepeat() const { return m_form->isRecurrence; }
    void setRepeat(bool on);
    const QList<RecurrenceRuleBean> &recurrenceRuleList() const override { return m_presets; }
    int chosenPreset() const { return m_chosenPreset; }
    int chosenPresetIndex() const override;
    bool isCustomPresetChosen() const override { return m_chosenPreset == customPreset; }
    void choosePreset(int value) override;
    const std::shared_ptr<RecurrenceProperties> &recurrenceProperties() const override
    {
        return m_form->recurrenceProperties;
    }
    std::shared_ptr<RecurrenceProperties> editableRecurrenceProperties() override
    {
        return m_form->recurrenceProperties;
    }
    void applyProperties(const std::shared_ptr<RecurrenceProperties> &properties) override;
    QString ruleText() const;
    QString endText() const;
    QString intervalText() const;

    static QList<ReminderChoice> reminderChoices();
    std::optional<int> reminderMinutes() const { return m_form->reminderMinutes; }
    QString reminderLabel() const;
    // A reminder first asks whether reminders can arrive; a refusal only warns.
    QCoro::Task<void> chooseReminder(std::optional<int> minutes);

    // --- students and title ---
    const QList<Member> &members() const { return m_members; }
    // The title field's text.
    QString titleText() const { return m_titleText; }
    void typeTitle(const QString &text);
    void clearTitle();

Q_SIGNALS:
    void changed();
    // The title was set by the tab itself, not typed.
    void titleReset(const QString &title);

protected:
    // The tutor typed in the title field or cleared it.
    virtual void titleEdited() { }

    std::shared_ptr<LessonForm> m_form;
    QList<Member> m_members;
    QString m_titleText;

private:
    void setDefaultRecurrenceRuleList();

    QDate m_startDate;
    QTime m_startTime;
    QList<RecurrenceRuleBean> m_presets;
    int m_chosenPreset = 2;
};
