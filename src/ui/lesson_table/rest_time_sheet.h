#pragma once

#include "core/bean/schedule/teacher_rest_time_entity.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QTime>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The tutor's rest times as a working list: added through RestTimeAddDialog, deleted without a
// question, and saved as a whole by whoever listens to saveRequested.
class RestTimeSheet : public QWidget {
    Q_OBJECT
public:
    explicit RestTimeSheet(const QList<TeacherRestTimeEntity> &restTimes, QWidget *parent = nullptr);

    const QList<TeacherRestTimeEntity> &workingList() const { return m_list; }
    // Appends and keeps the list in weekday and start order.
    void add(const TeacherRestTimeEntity &restTime);
    void removeAt(int index);
    void setSaving(bool saving);
    bool isSaving() const { return m_saving; }
    QSize sizeHint() const override;
    // Its height is its own, not that of the wrapped hint at a width.
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    void saveRequested(const QList<TeacherRestTimeEntity> &restTimes);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QCoro::Task<void> askToAdd();

    QList<TeacherRestTimeEntity> m_list;
    bool m_saving = false;
    QPushButton *m_add;
    QWidget *m_listHost;
    QVBoxLayout *m_rows;
    QPushButton *m_save;
};

// A weekday and a start and end time; the end must come after the start.
class RestTimeAddDialog : public DialogCard {
    Q_OBJECT
public:
    explicit RestTimeAddDialog(QWidget *parent = nullptr);

    int weekday() const;
    QTime startTime() const { return m_start; }
    QTime endTime() const { return m_end; }
    void setStartTime(QTime time);
    void setEndTime(QTime time);

    // The new rest time, or nothing when cancelled or dismissed.
    static QCoro::Task<std::optional<TeacherRestTimeEntity>> ask(QWidget *context);

Q_SIGNALS:
    void confirmed(int weekday, int startMinute, int endMinute);
    void cancelled();

private:
    void confirm();
    QCoro::Task<void> pickTime(bool start);

    QComboBox *m_weekday;
    QTime m_start{12, 0};
    QTime m_end{13, 0};
    QLabel *m_startValue;
    QLabel *m_endValue;
};
