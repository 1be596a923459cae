#pragma once

#include "core/http/api_address.h"
#include "core/http/api_exception.h"
#include "core/http/api_response.h"
#include "core/http/cancel_token.h"
#include "core/http/head_interceptor.h"
#include "core/http/raw_data.h"
#include "core/http/request_authentication_exception.h"
#include "core/http/request_timeouts.h"

#include "core/http/unsettled_write.h"
#include "core/http/write_action.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The token a request failed with (code 4203) and the one to send it with again.
struct LegacyMigrationReplay {
    QString oldToken;
    QString newToken;
};

// The one client for server calls. Each call completes with the envelope's data as T, or
// with nothing (no data, unconvertible data, or a failure handed to onError); without
// onError a failure is thrown as an ApiException.
class RequestClient {
public:
    using ErrorCallback = std::function<void(const ApiException &)>;
    using LegacyReplayHook =
        std::function<QCoro::Task<std::optional<LegacyMigrationReplay>>(QString sentToken)>;

    struct PostOptions {
        std::optional<QJsonObject> data;
        // A body already written as JSON text, for a peer that wants its keys in a fixed order
        // or 10.0 kept apart from 10; sent in place of data.
        std::optional<QByteArray> jsonText;
        QueryParameters queryParameters;
        ErrorCallback onError;
        std::shared_ptr<CancelToken> cancelToken;
        std::optional<int> receiveTimeoutMs;
        bool allowLegacyMigrationRetry = true;
    };
    struct GetOptions {
        QueryParameters queryParameters;
        ErrorCallback onError;
        bool allowLegacyMigrationRetry = true;
    };

    // PATCH calls and the assistant's calls wait this long for their answer.
    static constexpr int longReceiveTimeoutMs = 60000;

    static RequestClient &instance();

    template <class T = QJsonValue>
    QCoro::Task<std::optional<T>> post(QString path, PostOptions options = {})
    {
        return request<T>(Call{std::move(path), "POST", std::move(options), {}});
    }

    template <class T = QJsonValue>
    QCoro::Task<std::optional<T>> get(QString path, GetOptions options = {})
    {
        return request<T>(Call{std::move(path), "GET",
                               PostOptions{.queryParameters = std::move(options.queryParameters),
                                           .onError = std::move(options.onError),
                                           .allowLegacyMigrationRetry = options.allowLegacyMigrationRetry},
                               {}});
    }

    template <class T = QJsonValue>
    QCoro::Task<std::optional<T>> patch(QString path, QJsonObject body)
    {
        return request<T>(Call{std::move(path), "PATCH",
                               PostOptions{.data = std::move(body),
                                           .receiveTimeoutMs = longReceiveTimeoutMs},
                               {}});
    }

    // Installed by the session code; asked once per request answered with 4203.
    void setLegacyReplayHook(LegacyReplayHook hook) { m_legacyReplayHook = std::move(hook); }
    bool hasLegacyReplayHook() const { return bool(m_legacyReplayHook); }

    // Sends a write whose answer was lost again, as it was and with its key, and reads the
    // answer: by a service that honours keys, its kept answer or the write applied now.
    QCoro::Task<WriteVerdict> repeatWrite(UnsettledWrite write);
    // An answer's JSON after the status and envelope code tests; raises ApiException.
    static QJsonValue checkedBody(int status, const QByteArray &body);
    // From this size on an answer is parsed and checked on a worker thread: a list of thousands
    // of records took the window's thread tens of milliseconds to parse. A smaller one is read
    // where it arrived, without a turn more.
    static const qsizetype offThreadBodyBytes;

    QString baseAddress() const { return m_base.address; }
    // Requests of the tutor's own on the wire (the app's asking about lost writes not counted):
    // the asking waits behind them.
    int tutorRequestsInFlight() const { return m_tutorInFlight; }
    // Tests reach servers that refuse, never answer or never read; the same checks apply.
    void setBaseAddressForTesting(const QString &address) { m_base = ApiAddress::check(address); }
    // Given a path, the limits hold for that path's requests only, the rest keep the usual ones.
    void setTimeoutsForTesting(RequestTimeouts::Limits limits, const QString &onlyPath = {});

private:
    RequestClient();

    struct Call {
        QString path;
        QByteArray method;
        PostOptions options;
        // Set on the one resend: the token it expects to find stored.
        QString expectedReplayToken;
        // The body's type when it is not JSON (a form sent again as it was).
        QByteArray contentType;
        // The app's own asking about a lost write: it neither waits for nor becomes one.
        bool settling = false;
        // The action the call was started for; taken when the call starts.
        std::shared_ptr<WriteAction::State> action = WriteAction::current();
    };
    // One request on the wire: a 2xx reply, or the failure it became.
    struct Exchange {
        int status = 0;
        int httpStatus = 0; // also when it failed
        QByteArray body;
        // A write's answer read whole, as the one verdict reads it.
        WriteVerdict verdict;
        QString sentToken;
        std::shared_ptr<ApiException> failure;
    };
    struct ReplayAnswer {
        std::optional<LegacyMigrationReplay> replay;
        std::shared_ptr<ApiException> failure;
    };

    QCoro::Task<Exchange> send(Call call);
    QCoro::Task<ReplayAnswer> askForReplay(QString sentToken, std::shared_ptr<ApiException> failure);
    bool mayReplay(const Call &call, const ApiException &failure, const QString &sentToken) const;
    static std::shared_ptr<ApiException> withFailedToken(std::shared_ptr<ApiException> failure,
                                                         const QString &sentToken);
    // checkedBody on a worker thread; completes on the caller's.
    static QCoro::Task<QJsonValue> checkedBodyOffThread(int status, QByteArray body);

    template <class T>
    static std::optional<T> handleResponse(const Exchange &exchange, const QJsonValue &body)
    {
        if constexpr (std::is_same_v<T, RawData>) {
            return RawData{body, exchange.body};
        } else {
            if (!body.isObject())
                throw ApiException(-1, ApiException::unknownException());
            const QJsonObject object = body.toObject();
            auto envelope = ApiResponse<T>::fromJson(object);
            if (envelope.code == 0)
                return std::move(envelope.data);
            const QJsonValue data = object.value(QStringLiteral("data"));
            throw ApiException(std::nullopt, envelope.msg,
                               data.isUndefined() ? std::nullopt : std::optional<QJsonValue>(data));
        }
    }

    template <class T>
    QCoro::Task<std::optional<T>> request(Call call)
    {
        const Exchange exchange = co_await send(call);
        std::shared_ptr<ApiException> failure = exchange.failure;
        if (!failure) {
            try {
                QJsonValue body;
                if (exchange.status == 200 && exchange.body.size() >= offThreadBodyBytes) {
                    auto checking = checkedBodyOffThread(exchange.status, exchange.body);
                    body = co_await std::move(checking);
                } else {
                    body = checkedBody(exchange.status, exchange.body);
                }
                co_return handleResponse<T>(exchange, body);
            } catch (...) {
                failure = ApiException::from(std::current_exception());
            }
        }
        if (mayReplay(call, *failure, exchange.sentToken)) {
            ReplayAnswer answer = co_await askForReplay(exchange.sentToken, failure);
            if (answer.replay) {
                call.options.allowLegacyMigrationRetry = false;
                call.expectedReplayToken = answer.replay->newToken;
                co_return co_await request<T>(std::move(call));
            }
            failure = answer.failure;
        }
        failure = withFailedToken(failure, exchange.sentToken);
        if (call.options.onError) {
            call.options.onError(*failure);
            co_return std::nullopt;
        }
        failure->raise();
    }

    QPointer<QNetworkAccessManager> m_network;
    ApiAddress::Base m_base;
    HeadInterceptor m_interceptor;
    RequestTimeouts::Limits m_limits;
    QString m_limitsPath;
    LegacyReplayHook m_legacyReplayHook;
    int m_tutorInFlight = 0;
};
