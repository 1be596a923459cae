#pragma once

#include <QWidget>

class QTimer;

// The veil and turning arc shown over the calendar while newly visible days load.
// It lets the pointer through: lessons already shown stay usable while the rest arrives.
class LoadMoreSpinner : public QWidget {
    Q_OBJECT
public:
    explicit LoadMoreSpinner(QWidget *parent);

    void start();
    void stop();
    bool isSpinning() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_angle = 0;
};
