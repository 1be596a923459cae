#pragma once

#include <QObject>
#include <optional>

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The application's lifecycle as screens see it. On the desktop a window losing the focus
// makes the application inactive.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle &instance();

    // Reports a state change; the platform's changes come through here too.
    void notify(AppLifecycleState state);

Q_SIGNALS:
    void stateChanged(AppLifecycleState state);

private:
    AppLifecycle();
};

// Tracks the time away from the foreground: the first leave counts, a resume ends it.
class BackgroundTimer {
public:
    // The whole seconds away when this change ends an absence, else nothing.
    std::optional<qint64> onStateChanged(AppLifecycleState state, qint64 nowMs);

private:
    std::optional<qint64> m_backgroundSince;
};
