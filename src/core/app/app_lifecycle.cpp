/*
 * Turns Qt's application states into the app's own lifecycle signal, and separately measures
 * absences from the states and times a caller passes in. The connection is made once, in the
 * constructor, so the QGuiApplication must exist before the first instance() call.
 */
#include "core/app/app_lifecycle.h"

#include <QGuiApplication>

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

AppLifecycle::AppLifecycle()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    switch (state) {
                    case Qt::ApplicationActive: notify(AppLifecycleState::resumed); break;
                    case Qt::ApplicationInactive: notify(AppLifecycleState::inactive); break;
                    case Qt::ApplicationHidden: notify(AppLifecycleState::hidden); break;
                    case Qt::ApplicationSuspended: notify(AppLifecycleState::paused); break;
                    }
                });
    }
}

void AppLifecycle::notify(AppLifecycleState state)
{
    Q_EMIT stateChanged(state);
}

// Inactive at 1000, hidden at 5000 and resumed at 8900 gives 7: the later leave does not move the
// start, and the division drops the rest.
std::optional<qint64> BackgroundTimer::onStateChanged(AppLifecycleState state, qint64 nowMs)
{
    switch (state) {
    case AppLifecycleState::inactive:
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
        if (!m_backgroundSince)
            m_backgroundSince = nowMs;
        return std::nullopt;
    case AppLifecycleState::resumed: {
        // Clearing the start while reading it makes a second resume in a row report nothing.
        const auto since = std::exchange(m_backgroundSince, std::nullopt);
        if (!since)
            return std::nullopt;
        return (nowMs - *since) / 1000;
    }
    case AppLifecycleState::detached:
        break;
    }
    return std::nullopt;
}
#include "moc_app_lifecycle.cpp"
