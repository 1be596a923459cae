#pragma once

#include "core/http/request_timeouts.h"

#include <QCoro/QCoroTask>
#include <QString>

// Deletes the signed-in account on the server ("cancel") and, once the server has done so,
// signs out on this machine. The request goes on a client of its own: only the token header,
// no redirect followed (the token must not reach another host), and limits of its own.
class AccountDeletionService {
public:
    enum class Outcome {
        deleted,          // gone on the server and signed out here
        refused,          // the server kept the account; message is its reason
        failed,           // no usable answer; message is the network text
        localClearFailed, // gone on the server, but the token could not be cleared
    };
    struct Result {
        Outcome outcome = Outcome::failed;
        QString message;
    };

    static constexpr RequestTimeouts::Limits defaultLimits{15000, 15000, 60000, true};

    // Never raises: every failure is in the result. After the server's code 0 the local
    // sign-out runs whatever the caller does meanwhile.
    static QCoro::Task<Result> cancelAccount();

    static void setLimitsForTesting(RequestTimeouts::Limits limits);
};
