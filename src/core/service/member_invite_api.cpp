/*
 * Fetches a student's invitation texts through one shared GET helper and undoes a binding with a
 * POST whose reply is dropped.
 */
#include "core/service/member_invite_api.h"

#include "core/http/reply_data.h"
#include "core/http/request_client.h"

namespace {
QCoro::Task<QString> memberInviteText(QString path, QString memberId)
{
    RequestClient::GetOptions options;
    options.queryParameters = {{QStringLiteral("memberId"), memberId}};
    const std::optional<QJsonValue> data = co_await RequestClient::instance().get(std::move(path), std::move(options));
    co_return ReplyData::text(data);
}
} // namespace

QCoro::Task<QString> MemberInviteApi::generateCode(QString memberId)
{
    // Not a coroutine itself: it hands on the helper's task, whose frame owns the moved id until
    // the reply is in.
    return memberInviteText(codePath, std::move(memberId));
}

QCoro::Task<QString> MemberInviteApi::generateUrlLink(QString memberId)
{
    return memberInviteText(urlLinkPath, std::move(memberId));
}

QCoro::Task<void> MemberInviteApi::unbindWechat(QString memberId)
{
    RequestClient::PostOptions options;
    options.data = QJsonObject{{QStringLiteral("memberId"), memberId}};
    QString path = unbindPath;
    co_await RequestClient::instance().post(std::move(path), std::move(options));
}
