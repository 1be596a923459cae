/*
 * Asks the server to delete the signed-in account and reports the ending as one Result whose
 * message is ready to show. cancelAccount() drives it: the file-local post folds each transport
 * outcome into an answered flag and a JSON envelope, and the envelope's code then separates a
 * refusal from a deletion. Only a code of 0 leads on to the local sign-out, which has to come last
 * because the post reads the token and user id from the preferences.
 */
#include "core/service/account_deletion_service.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/api_address.h"
#include "core/http/api_exception.h"
#include "core/http/http_logging.h"
#include "core/http/later_deleter.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/local_sign_out_service.h"
#include "core/service/storage_service.h"
#include "core/http/pending_replies.h"
#include "core/http/reply_failure.h"
#include "core/http/write_keys.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace {
// Shared by all calls in the process and read once the post has been made, so a test sets it
// before calling cancelAccount().
RequestTimeouts::Limits accountDeletionLimits = AccountDeletionService::defaultLimits;

struct AccountDeletionAnswer {
    bool answered = false; // a 200 whose body is a JSON object
    QJsonObject envelope;
};

QCoro::Task<AccountDeletionAnswer> postAccountDeletion()
{
    const ApiAddress::Base base = ApiAddress::configured();
    if (base.address.isEmpty()) {
        qCCritical(lcHttp).noquote() << base.error;
        co_return AccountDeletionAnswer{};
    }
    // A missing store does not stop the request: the token header goes out empty and the user id
    // as null, and the server's answer decides.
    const StorageService *storage = locate<StorageService>();
    const QString token = storage ? storage->getString(FramePrefs::userToken) : QString();
    const QString userId = storage ? storage->getString(FramePrefs::userId) : QString();
    QJsonObject body{{QStringLiteral("userId"), userId.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                 : QJsonValue(userId)}};

    QNetworkRequest request(ApiAddress::join(base.address, QStringLiteral("cancel")));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("token", token.toUtf8());
    request.setRawHeader("content-type", "application/json; charset=utf-8");
    // Serialised once, so that the ticket is stamped on exactly the bytes that are posted.
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const WriteKeys::Ticket ticket = WriteKeys::instance().stamp(request, "POST", bytes);

    // Declared before the reply, so on leaving the coroutine the reply's deleter runs first and
    // the manager's after it.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    PendingReplies::endWithApplication(network.get());
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->post(request, bytes));
    const RequestTimeouts *watch = RequestTimeouts::watch(reply.get(), accountDeletionLimits, true, nullptr);
    co_await reply.get();
    // Settled right after the wait and ahead of the early returns below, so a failed or unusable
    // reply closes its ticket too.
    const auto failure = ReplyFailure::of(*reply, *watch);
    WriteKeys::instance().settle(ticket, WriteKeys::endingOf(failure ? &*failure : nullptr, *watch));

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(lcHttp).noquote() << QStringLiteral("POST cancel") << status << int(reply->error());
    // Anything but 200 (another 2xx, a redirect not followed, an error) is no answer.
    if (reply->error() != QNetworkReply::NoError || status != 200)
        co_return AccountDeletionAnswer{};
    // Text that does not parse gives a null document, which is no object and so ends as
    // unanswered, as does an array.
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject())
        co_return AccountDeletionAnswer{};
    co_return AccountDeletionAnswer{true, document.object()};
}
} // namespace

void AccountDeletionService::setLimitsForTesting(RequestTimeouts::Limits limits)
{
    accountDeletionLimits = limits;
}

QCoro::Task<AccountDeletionService::Result> AccountDeletionService::cancelAccount()
{
    const AccountDeletionAnswer answer = co_await postAccountDeletion();
    if (!answer.answered)
        co_return Result{Outcome::failed, L()->settingCancelNetworkError()};
    const QJsonValue code = answer.envelope.value(u"code");
    // Only the number 0 is a deletion; "0" as text is not.
    if (!(JsonRead::isInteger(code) && code.toInteger() == 0)) {
        // With {"code":7,"msg":"x"} the result is refused with "x"; without msg it is refused with
        // the general text. A msg of another type, such as 5, makes the whole reply unusable,
        // hence failed.
        const QJsonValue msg = answer.envelope.value(u"msg");
        if (msg.isUndefined() || msg.isNull())
            co_return Result{Outcome::refused, L()->settingCancelFailed()};
        if (!msg.isString())
            co_return Result{Outcome::failed, L()->settingCancelNetworkError()};
        co_return Result{Outcome::refused, msg.toString()};
    }
    // The server has deleted the account by now, so nothing from here on may return refused or
    // failed.
    try {
        co_await LocalSignOutService::clearLocalSession(LocalSignOutService::Reason::accountDeleted);
    } catch (const ApiException &failure) {
        co_return Result{Outcome::localClearFailed,
                         failure.msg().value_or(QStringLiteral("本地登录状态清理失败，请重试"))};
    } catch (...) {
        // The account is gone whatever failed here; a network message would invite a retry.
        qCWarning(lcHttp) << "the local sign-out after the account's deletion failed";
    }
    co_return Result{Outcome::deleted, L()->settingCancelSuccess()};
}
