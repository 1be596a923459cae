#pragma once

#include "ui/lesson/add_lesson/lesson_form.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QScrollArea>
#include <memory>

class LessonFormCard;
class LessonFormFields;
class LessonFormRow;
class BaseAddLessonPageState;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ToggleSwitch;

// The base of the new-lesson page's tabs: the sections every tab shows (date, time,
// duration, colour, hours, the repeat card and the reminder card) over the tab's form. The
// tabs arrange them into cards and add their students and title.
class BaseAddLessonPage : public QScrollArea {
    Q_OBJECT
public:
    // Takes the tab's state as its child.
    BaseAddLessonPage(BaseAddLessonPageState *state, const QString &objectName,
                      QWidget *parent = nullptr);

    BaseAddLessonPageState *logic() const { return m_logic; }

protected:
    // The column the tab fills with its cards.
    QVBoxLayout *column() const { return m_column; }
    static LessonFormCard *buildCard(const QList<QWidget *> &rows, const QString &objectName);

    LessonFormRow *dateRow();
    LessonFormRow *timeRow();
    LessonFormRow *durationRow();
    LessonFormRow *colorRow(bool last);
    LessonFormRow *hoursRow();
    QWidget *repeatCard();
    QWidget *reminderCard();

    // Section taps first take the keyboard from the tab's title field.
    virtual void unfocusTitle() {}
    // Shows the form's values again.
    virtual void refresh();

private:
    using Picker = QCoro::Task<void> (*)(QWidget *, LessonFormFields *);
    void openPicker(Picker picker);
    QCoro::Task<void> selectReminder();

    BaseAddLessonPageState *m_logic;
    QVBoxLayout *m_column;
    LessonFormRow *m_date = nullptr;
    LessonFormRow *m_time = nullptr;
    LessonFormRow *m_duration = nullptr;
    LessonFormRow *m_color = nullptr;
    class LessonColorValue *m_colorValue = nullptr;
    QLabel *m_hours = nullptr;
    LessonFormRow *m_repeat = nullptr;
    ToggleSwitch *m_repeatSwitch = nullptr;
    QList<LessonFormRow *> m_repeatDetails;
    LessonFormRow *m_reminder = nullptr;
    QLabel *m_reminderHint = nullptr;
};
