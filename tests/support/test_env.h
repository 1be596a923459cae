#pragma once

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QString>

namespace TestEnv {
// A fresh preference file path inside the test's own folder.
QString freshPreferencesFile();

// Runs the event loop until the task is done and gives its result.
template <class T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}
} // namespace TestEnv
