#pragma once

#include "ui/dialog/app_dialog_card.h"

#include <QCoro/QCoroTask>

// Asks before a schedule is deleted: what goes (the schedule view) and what stays (lesson
// records and hours). Cancel is the prominent button.
class ScheduleDeleteDialog : public AppDialogCard {
    Q_OBJECT
public:
    explicit ScheduleDeleteDialog(const QString &displayName, QWidget *parent = nullptr);

    // True when the tutor chose delete.
    static QCoro::Task<bool> confirm(QWidget *context, QString displayName);

Q_SIGNALS:
    void answered(bool remove);
};
