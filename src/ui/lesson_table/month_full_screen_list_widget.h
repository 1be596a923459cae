#pragma once

#include "core/calendar/appointment.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

// The lessons of one month-view day, in a sheet: a row opens the lesson, an empty day offers
// to add one.
class MonthFullScreenListWidget : public QWidget {
    Q_OBJECT
public:
    MonthFullScreenListWidget(const QList<Appointment> &lessons, const QDateTime &date,
                              int halfScreen, QWidget *parent = nullptr);

    // The sheet over context's window; what was chosen happens after it closed.
    static QCoro::Task<void> show(QWidget *context, QList<Appointment> lessons, QDateTime date);

    QSize sizeHint() const override;

Q_SIGNALS:
    void lessonChosen(int index);
    void addRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *emptyState();
    QWidget *lessonList(const QList<Appointment> &lessons);

    int m_halfScreen;
};
