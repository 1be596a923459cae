#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

// Asks before a schedule is deleted: what goes (the schedule view) and what stays (lesson
// records and hours). Cancel is the prominent button.
class ScheduleDeleteDialog : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleDeleteDialog(const QString &displayName, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // True when the tutor chose delete.
    static QCoro::Task<bool> confirm(QWidget *context, QString displayName);

Q_SIGNALS:
    void answered(bool remove);

protected:
    void paintEvent(QPaintEvent *event) override;
};
