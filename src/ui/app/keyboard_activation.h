#pragma once

#include <QObject>

class QApplication;

// Enter and Return press the focused button, as Space does; outside a dialog Qt leaves them
// to the window. Only the focused control reacts.
class KeyboardActivation : public QObject {
    Q_OBJECT
public:
    static void install(QApplication &app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
