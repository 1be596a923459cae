#pragma once

#include "core/http/request_client.h"
#include "test_service.h"

#include <QObject>

// One write waits briefly for its answer, as the app gives up on a frozen service: hold that
// answer (Reply::hold), so it never arrives first however slow the machine. The limit is the
// path's alone and holds until the service has received it (a call keeps the limits it was sent
// with), so the reads before and after it wait as long as usual: a loaded machine may be slow
// to answer them.
class ShortAnswerLimit {
public:
    ShortAnswerLimit(TestService &service, const QString &path, int receiveMs = 1000)
    {
        RequestClient::instance().setTimeoutsForTesting({15000, 15000, receiveMs}, path);
        m_received = QObject::connect(&service, &TestService::requestReceived, [path](const QString &received) {
            if (received == path)
                RequestClient::instance().setTimeoutsForTesting({});
        });
    }
    ~ShortAnswerLimit()
    {
        QObject::disconnect(m_received);
        RequestClient::instance().setTimeoutsForTesting({});
    }
    ShortAnswerLimit(const ShortAnswerLimit &) = delete;
    ShortAnswerLimit &operator=(const ShortAnswerLimit &) = delete;

private:
    QMetaObject::Connection m_received;
};
