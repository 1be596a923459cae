#pragma once

#include <QAbstractButton>

// A drawn button whose look follows the pointer: it paints again as the pointer enters and
// leaves, so a paintEvent can ask underMouse(). It shows the pointing hand.
class HoverButton : public QAbstractButton {
public:
    explicit HoverButton(QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
