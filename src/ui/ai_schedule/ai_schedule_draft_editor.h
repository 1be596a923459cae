#pragma once

#include "core/app/clock.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <functional>

class AiBusyButton;
class AiEditorSelectRow;
class ModalSheet;
class QLabel;
class QLineEdit;

// The sheet in which the tutor corrects a draft by hand. Saving hands only the changed fields
// to onSubmit; the sheet never closes itself (the caller closes it, for example when onSubmit
// gave true). Dismissing it discards the edits.
class AiScheduleDraftEditor : public DialogCard {
    Q_OBJECT
public:
    // Applies the changes; true when they were applied.
    using Submit = std::function<QCoro::Task<bool>(QJsonObject updates)>;

    static constexpr int titleLimit = 100;

    AiScheduleDraftEditor(AiScheduleDraftV2 draft, Submit onSubmit, std::function<void()> onCancel,
                          const Clock &clock = Clock::system(), QWidget *parent = nullptr);

    // Opens the editor over context's window; the caller finishes or dismisses the sheet.
    static ModalSheet *open(QWidget *context, AiScheduleDraftV2 draft, Submit onSubmit,
                            std::function<void()> onCancel, const Clock &clock = Clock::system());

    // Validates and hands the changes over; a failure of onSubmit is passed on.
    QCoro::Task<void> submit();
    bool isSubmitting() const { return m_submitting; }

    // Null when valid, else the message.
    static std::optional<QString> validateLessonHour(const QString &text);
    static QString reminderLabel(int minutes);
    static QString durationLabel(std::optional<qint64> minutes);
    // The nearest five minutes, halves up; 60 rolls to the next hour (the date stays).
    static QTime snappedTimeOfDay(const QDateTime &time);

private:
    QCoro::Task<void> pickStartDate();
    QCoro::Task<void> pickStartClock();
    QCoro::Task<void> pickDuration();
    QCoro::Task<void> pickReminder();

    QWidget *group(QWidget *content);
    void refreshRows();
    void setSubmitting(bool submitting);
    bool validate();
    QJsonObject changes() const;
    QDateTime nowMinute() const;

    AiScheduleDraftV2 m_draft;
    Submit m_onSubmit;
    std::function<void()> m_onCancel;
    const Clock &m_clock;

    std::optional<QDateTime> m_startTime;
    std::optional<qint64> m_durationMinutes;
    int m_reminderValue;
    bool m_submitting = false;

    QLineEdit *m_title;
    QLabel *m_titleError;
    AiEditorSelectRow *m_dateRow;
    AiEditorSelectRow *m_timeRow;
    AiEditorSelectRow *m_durationRow;
    AiEditorSelectRow *m_reminderRow;
    QLineEdit *m_lessonHour;
    QLabel *m_lessonHourError;
    QPushButton *m_cancel;
    AiBusyButton *m_save;
};
