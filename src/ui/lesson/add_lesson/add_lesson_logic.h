#pragma once

#include "core/bean/lesson/new_lesson_entity.h"
#include "core/service/form_write.h"
#include "ui/lesson/add_lesson/lesson_form.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <array>
#include <memory>
#include <optional>

class QWidget;

// The new-lesson page's state: the rounded start, one form per tab and the save of the tab
// shown (conflict warning, the add request, the lesson into the shared cache). Each lesson
// sent is one action (FormWrite): saved again unchanged after a lost answer it goes with the
// same key, and the page follows what the service is found to have done with it.
class AddLessonLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString addLessonPath = QStringLiteral("lessonV3/addLesson");
    static constexpr int tabCount = 3;

    AddLessonLogic(const QDateTime &selectedDateTime, std::optional<QString> scheduleId,
                   QObject *parent = nullptr);

    // Up to the next multiple of five minutes; seconds are dropped.
    static QDateTime normalizeToFiveMinute(const QDateTime &dateTime);

    QDateTime startDateTime() const { return m_startDateTime; }
    const std::optional<QString> &scheduleId() const { return m_scheduleId; }
    const std::shared_ptr<LessonForm> &form(int tab) const { return m_forms.at(tab); }
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab) { m_currentTab = tab; }
    bool isSaving() const { return m_saving; }
    // The form's save, which leaving the form follows.
    const FormWrite *formWrite() const { return &m_write; }

    // What the forms hold now counts as nothing chosen: once the tabs have set them up.
    void keepChoices();
    // Whether a tab holds anything chosen since (students, a length, a time, a colour, the
    // hours, a repeat, a reminder, a title), which leaving would throw away.
    bool hasChoices() const;

    // Dialogs of the save open over host.
    void setHost(QWidget *host) { m_host = host; }

    // The save button's action; ignored while a save runs.
    QCoro::Task<void> onSave();
    // True when the tutor stopped the save over lessons at the same time.
    QCoro::Task<bool> showLessonRepeat(NewLessonEntity lesson);

Q_SIGNALS:
    void savingChanged(bool saving);
    void confirmingChanged(bool confirming);
    // The lesson was added: the page closes.
    void closeRequested();

private:
    // A save whose answer was lost: what it sent, and the ids of the lessons like it that were
    // held before, so that a read-back can tell the new one from them (none: they could not be
    // read, and a read-back finding one like it cannot tell).
    struct Unconfirmed {
        QJsonObject body;
        std::optional<QSet<QString>> alike;
    };

    // The created lesson, or nothing when the request failed or the reply had no data; unknown
    // is set when its answer was lost (then nothing was shown).
    QCoro::Task<std::optional<NewLessonEntity>> addLesson(NewLessonEntity lesson, std::shared_ptr<bool> unknown,
                                                          std::shared_ptr<WriteAction::State> action);
    // The ids of the lessons like it the service holds on its day before it is sent, read from
    // the service (the timetable may not have loaded that day); none when the read failed.
    static QCoro::Task<std::optional<QSet<QString>>> alikeHeld(NewLessonEntity lesson);
    // Reads back whether the service holds the lesson, beside the alike ones: the stored
    // record, an empty one when it does not, or none when the read failed or cannot tell. The
    // timetable is read again meanwhile, so it shows what the service holds.
    QCoro::Task<std::optional<std::optional<NewLessonEntity>>> findSaved(NewLessonEntity lesson,
                                                                         std::optional<QSet<QString>> alike);
    // After a save whose answer was lost: found, it ends as a confirmed save (true); not found,
    // false; not read, none (said, and saving no more).
    QCoro::Task<std::optional<bool>> settleUnconfirmed(NewLessonEntity lesson, bool toDefaultSchedule);
    // The lesson the service stored: into the cache unless held there, said, and the page closes.
    QCoro::Task<void> finishSaved(NewLessonEntity lesson, bool toDefaultSchedule);
    QCoro::Task<void> announce(NewLessonEntity lesson, bool toDefaultSchedule);
    void setSaving(bool saving);
    // The app settled the page's lost save while the page stayed open.
    void followSettlement(UnsettledWrites::Outcome outcome);

    QDateTime m_startDateTime;
    std::optional<QString> m_scheduleId;
    std::array<std::shared_ptr<LessonForm>, tabCount> m_forms;
    // The forms as keepChoices found them (copies: the repeat is changed in place).
    QList<LessonForm> m_kept;
    int m_currentTab = 0;
    bool m_saving = false;
    std::optional<Unconfirmed> m_unconfirmed;
    // The app found the page's lost save made: a save in flight sends nothing more.
    bool m_made = false;
    QPointer<QWidget> m_host;
    FormWrite m_write;
};
