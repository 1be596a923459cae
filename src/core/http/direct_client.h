#pragma once

#include "core/http/api_exception.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

// A call past the shared client: POST to the base address and a path, with the stored
// session token as the header "token" and no other header of ours, no session handling and
// a 15 s limit. It reads the envelope itself and tells the caller which way a call failed;
// each caller maps that to its own message or state.
class DirectClient {
public:
    static constexpr int timeoutMs = 15000;

    struct Reply {
        enum class Outcome {
            success, // HTTP 200, a JSON object whose "code" is the number 0
            refused, // HTTP 200, a JSON object with another code (a "0" in text included)
            status, // an HTTP status other than 200
            failed, // no answer, a broken connection, the time limit, or an unreadable body
        };
        Outcome outcome = Outcome::failed;
        // Failed after the whole request had left: the service may have applied it.
        bool answerLost = false;
        int httpStatus = 0;
        QJsonObject envelope; // the decoded reply, for success and refused

        bool ok() const { return outcome == Outcome::success; }
        QJsonValue data() const { return envelope.value(u"data"); }
        // The envelope's "msg" when it is text and not empty.
        std::optional<QString> message() const;
        // The failure as the shared client would raise it, when it says the session ended
        // (a refusal with 10020 or 10021, HTTP 401), for the page-level sign-in reminder.
        std::optional<ApiException> sessionEnded() const;
    };

    // No body sends an empty POST.
    static QCoro::Task<Reply> post(QString path, std::optional<QJsonObject> body = std::nullopt);
    // Tests stand for a frozen service with a shorter wait for the answer, counted from the
    // request's last byte (timeoutMs still counts from the start), for the calls to one path if
    // given; 0 puts it back.
    static void setTimeoutForTesting(int ms, const QString &onlyPath = {});
};
