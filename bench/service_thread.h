#pragma once

#include <QObject>
#include <QThread>

#include <utility>

// A thread with its own event loop for the loopback service and its fakes, so that answering a
// request is not counted as the window thread's work. Everything of the service is made, used
// and destroyed through run().
class ServiceThread {
public:
    ServiceThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~ServiceThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    // Runs work on the service's thread and returns once it has.
    template <class Work> void run(Work &&work)
    {
        QMetaObject::invokeMethod(&m_context, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};
