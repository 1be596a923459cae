#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

// The options of one schedule: rename, and delete for any but the default schedule.
class ScheduleOptionsSheet : public QWidget {
    Q_OBJECT
public:
    enum class Action { rename, remove };

    ScheduleOptionsSheet(const QString &displayName, bool canDelete, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // The chosen row, or nothing when dismissed.
    static QCoro::Task<std::optional<Action>> choose(QWidget *context, QString displayName,
                                                     bool canDelete);

Q_SIGNALS:
    void chosen(Action action);

protected:
    void paintEvent(QPaintEvent *event) override;
};
