#pragma once

#include "core/bean/lesson/booking_item.h"

#include <QColor>
#include <QWidget>

class QPushButton;

// One pending booking: who asks, for which lesson and when, what it costs, and the two
// decisions. The card itself does nothing on a click.
class BookingCard : public QWidget {
    Q_OBJECT
public:
    explicit BookingCard(const BookingItem &booking, QWidget *parent = nullptr);

    const QString &lessonId() const { return m_lessonId; }
    QColor memberColor() const { return m_memberColor; }
    QPushButton *rejectButton() const { return m_reject; }
    QPushButton *confirmButton() const { return m_confirm; }
    // Both buttons wait while a decision on this booking runs.
    void setDeciding(bool deciding);

    // The member's colour, the primary colour without one.
    static QColor colorOf(const BookingItem &booking);

Q_SIGNALS:
    void confirmRequested(const QString &lessonId);
    void rejectRequested(const QString &lessonId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_lessonId;
    QColor m_memberColor;
    QPushButton *m_reject;
    QPushButton *m_confirm;
};
