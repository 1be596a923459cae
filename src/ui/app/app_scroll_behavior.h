#pragma once

#include <QObject>

class QApplication;

// Lets lists and scroll areas be dragged with the mouse as well as scrolled by the wheel.
// Text fields keep their mouse selection, so they are left out.
class AppScrollBehavior : public QObject {
    Q_OBJECT
public:
    static void install(QApplication &app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
