#pragma once

#include "core/bean/schedule/schedule_entity.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The sheet that asks which schedule a confirmed booking goes to; a row picks one.
class BookingScheduleSheet : public QWidget {
    Q_OBJECT
public:
    BookingScheduleSheet(const QString &memberName, const QList<ScheduleEntity> &schedules, QWidget *parent = nullptr);

    // The chosen schedule's id, or nothing when the sheet was closed otherwise.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString memberName,
                                                    QList<ScheduleEntity> schedules);

Q_SIGNALS:
    void picked(const QString &scheduleId);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Asks the reason a booking is declined, starting from a polite default; a blank reason is
// refused in place.
class BookingRejectDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int maxReasonLength = 50;

    explicit BookingRejectDialog(const QString &memberName, QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return m_field; }
    QLabel *errorLabel() const { return m_error; }

    // The trimmed reason, or nothing when the dialog was closed without one.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString memberName);

Q_SIGNALS:
    void submitted(const QString &reason);
    void cancelled();

private:
    void submit();
    void setError(bool error);

    QPlainTextEdit *m_field;
    QLabel *m_error;
};
