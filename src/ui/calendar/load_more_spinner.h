#pragma once

#include <QWidget>

class QTimer;

// The veil and turning arc shown over the calendar while newly visible days load.
// It lets the pointer through: lessons already shown stay usable while the rest arrives.
// A strip spinner has no veil and sits where its owner puts it, as at the end of a list.
class LoadMoreSpinner : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Veil, Strip };

    explicit LoadMoreSpinner(QWidget *parent, Shape shape = Shape::Veil);

    void start();
    void stop();
    bool isSpinning() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    QTimer *m_timer;
    int m_angle = 0;
};
