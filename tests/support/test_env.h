#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QSettings>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class StorageService;

namespace TestEnv {
// How long a wait for a state may take before the test gives up: the suite runs three tests a
// core beside other work, and on a machine loaded many times over a page's loads can take
// seconds each. A wait ends as soon as its state comes, so only a failure waits this long.
inline constexpr int stateWaitMs = 30000;

// A fresh preference file path inside the test's own folder.
QString freshPreferencesFile();
// A ready store over a fresh preference file and an in-memory secure store, registered in the
// service locator.
std::shared_ptr<StorageService> putFreshStorage(const QString &preferencesFile = {});

namespace detail {
// QCoro::waitFor never returns when the task throws; this one hands the exception on.
template <class T>
QCoro::Task<void> runCatching(QCoro::Task<T> task, std::optional<T> *result,
                              std::exception_ptr *error, QEventLoop *loop, bool *done)
{
    try {
        result->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<void> runCatching(QCoro::Task<void> task, std::exception_ptr *error,
                                     QEventLoop *loop, bool *done)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs the event loop until the task is done and gives its result, or rethrows what it threw.
template <class T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::runCatching(std::move(task), &result, &error, &loop, &done);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}
inline void await(QCoro::Task<void> &&task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::runCatching(std::move(task), &error, &loop, &done);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}
} // namespace TestEnv
