#pragma once

#include "core/bean/duration_bean.h"
#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/lesson/scope.h"
#include "core/bean/recurrence_rule_bean.h"
#include "core/service/form_write.h"
#include "core/util/recurrence_properties.h"
#include "ui/lesson/add_lesson/lesson_form_fields.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTime>
#include <QVariantMap>
#include <memory>
#include <optional>

class LessonDetailLogic;

// The edit page's state: title, date, time, length, colour and, for a series, the repeat rule
// and the scope of the change. The save goes through the open lesson detail, which changes
// the server, the lesson cache and its own lesson; the page follows what the service is found
// to have done with a save whose answer was lost (FormWrite).
class UpdateLessonLogic : public QObject, public LessonFormFields {
    Q_OBJECT
public:
    // Finds the open lesson detail in the service locator.
    explicit UpdateLessonLogic(QObject *parent = nullptr);

    // Arguments: "lesson" (a NewLessonEntity; for an occurrence the series), "scope" (a Scope),
    // "members" (not read) and "selectedDateTime" (the occurrence's start).
    void onInit(const QVariantMap &arguments);

    QString pageTitle() const { return m_pageTitle; }
    Scope scope() const { return m_scope; }
    // The lesson repeats: the scope banner and chips show.
    bool isRecurringLesson() const;
    const NewLessonEntity &selectedLesson() const { return m_selectedLesson; }
    const QDateTime &selectedDateTime() const { return m_selectedDateTime; }
    QString titleText() const { return m_titleText; }
    void setTitleText(const QString &text) { m_titleText = text; }
    QDate startDate() const override { return m_startDate; }
    QTime startTime() const override { return m_startTime; }
    const DurationBean &durationBean() const override { return m_durationBean; }
    bool showRepeatCard() const { return m_showRepeatCard; }
    bool isRepeat() const { return m_isRepeat; }
    QColor color() const { return m_color; }
    // The palette name, or "" for a colour outside the palette.
    QString colorName() const;
    int colorPosition() const override;
    double lessonHour() const { return m_lessonHour; }
    const QList<RecurrenceRuleBean> &recurrenceRuleList() const override { return m_recurrenceRuleList; }
    // The chosen preset: 0 custom, 1 daily, 2 weekly, 3 monthly; none before any.
    std::optional<int> chosenPreset() const { return m_chosenPreset; }
    int chosenPresetIndex() const override;
    bool isCustomPresetChosen() const override { return m_chosenPreset == customPreset; }
    const std::shared_ptr<RecurrenceProperties> &recurrenceProperties() const override
    {
        return m_recurrenceProperties;
    }
    QString getRecurrenceRule() const;
    QString getCountdownDate() const;
    // The edited start and end.
    QDateTime newStart() const;
    QDateTime newEnd() const;
    bool isSaving() const { return m_saving; }
    // The form's save, which leaving the form follows.
    const FormWrite *formWrite() const { return &m_write; }

    void changeScope(Scope scope);
    // Any date picked, the same one too, resets the rule to weekly on its weekday.
    void changeDate(const QDate &date);
    void changeTime(const QTime &time);
    void changeDuration(const DurationBean &duration);
    void setDate(const QDate &date) override { changeDate(date); }
    void setTime(const QTime &time) override { changeTime(time); }
    void setDuration(const DurationBean &duration) override { changeDuration(duration); }
    void onChangeRepeat(bool on);
    void choosePreset(int value) override;
    // A weekly rule when the lesson's could not be read.
    std::shared_ptr<RecurrenceProperties> editableRecurrenceProperties() override;
    void applyProperties(const std::shared_ptr<RecurrenceProperties> &properties) override;
    void pickColorPosition(int position) override;

    // Saves by scope; true after a success, when the page is asked to close with true. A
    // second call while one runs does nothing.
    QCoro::Task<bool> saveLesson();

Q_SIGNALS:
    void changed();
    void closeRequested(const QVariant &result);
    void confirmingChanged(bool confirming);

private:
    void applyScopeDefaults(Scope scope);
    void setDefaultRecurrenceRuleList();
    QCoro::Task<bool> updateSingleLesson(bool updateRecurrenceRule);
    QCoro::Task<bool> updateLoopLessonSingle();
    // toldByApp: set when the app's settlement decided the split and has said so.
    QCoro::Task<bool> updateLoopLessonTodayAfter(std::shared_ptr<bool> toldByApp);
    // The tutor changed the repeat settings since they were read from the lesson.
    bool isRuleEdited() const;
    std::optional<QString> titleToSave() const;
    void succeed();
    // What the form would save, to tell the same form saved again from a changed one.
    QByteArray formContent() const;

    QPointer<LessonDetailLogic> m_lessonDetailLogic;
    QString m_pageTitle;
    QString m_titleText;
    QDate m_startDate;
    QTime m_startTime;
    NewLessonEntity m_selectedLesson;
    QDateTime m_selectedDateTime;
    DurationBean m_durationBean;
    bool m_showRepeatCard = true;
    bool m_isRepeat = false;
    QList<RecurrenceRuleBean> m_recurrenceRuleList;
    std::optional<int> m_chosenPreset;
    std::shared_ptr<RecurrenceProperties> m_recurrenceProperties;
    // The rule as read from the lesson, to tell an edited rule from a stored one.
    std::optional<RecurrenceProperties> m_storedProperties;
    QColor m_color = QColor::fromRgba(NewLessonEntity::defaultColor);
    double m_lessonHour = 0;
    Scope m_scope = Scope::single;
    bool m_saving = false;
    FormWrite m_write;
};
