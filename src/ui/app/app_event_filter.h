#pragma once

#include <QApplication>
#include <QObject>

// An event filter over every object of the application, owned by it; each behaviour that
// needs one derives from this with itself as Behaviour.
template <class Behaviour>
class AppEventFilter : public QObject {
public:
    static void install(QApplication &app) { app.installEventFilter(new Behaviour(&app)); }

    explicit AppEventFilter(QObject *parent)
        : QObject(parent)
    {
    }
};
