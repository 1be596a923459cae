// The account operations of MineLogic: nickname, avatar, WeChat, mobile number and sign-out.
#include "ui/mine/mine_logic.h"

#include "core/bean/account/user_info_entity.h"
#include "core/http/api_exception.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/http/upload/media_upload_client.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/local_sign_out_service.h"
#include "core/service/mobile_encryption_service.h"
#include "core/service/user_info_store.h"
#include "core/util/avatar_image_processor.h"
#include "core/util/console.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/media_picker.h"

#include <QJsonObject>
#include <QPointer>

namespace {
// Shared by the whole process. mineAccountUploadAvatar reads these limits when it builds its
// client, so a replacement has to be set before an upload starts and stays in force until it is
// set again.
RequestTimeouts::Limits g_mineAvatarUploadLimits = MediaUploadClient::defaultLimits;

using MineAccountReply = std::shared_ptr<std::optional<UserInfoEntity>>;

// Hands the answer back through the shared reply, since the task itself returns nothing. If the
// post throws, the assignment is skipped and the reply stays empty, which the callers read as
// failure. The parameters are taken by value so that the suspended coroutine owns them.
QCoro::Task<void> mineAccountPostUser(QString path, QJsonObject body, MineAccountReply reply)
{
    RequestClient::PostOptions options{.data = std::move(body)};
    *reply = co_await RequestClient::instance().post<UserInfoEntity>(std::move(path), std::move(options));
}

// True only for a reply whose data is a yes.
QCoro::Task<void> mineAccountPostFlag(QString path, std::shared_ptr<bool> confirmed)
{
    // No data counts as a no. If the post throws, confirmed keeps the false its callers start it
    // with.
    const std::optional<QJsonValue> data = co_await RequestClient::instance().post<QJsonValue>(std::move(path));
    *confirmed = data && JsonRead::isSuccess(*data);
}

// The new avatar's address, or nothing when the upload failed in any way.
QCoro::Task<std::optional<QString>> mineAccountUploadAvatar(QByteArray jpeg)
{
    // The await sits inside the try, so an error raised during the upload is caught here. Both
    // handlers only log and then fall through to the empty result; telling the user is left to
    // pickAndUploadAvatar.
    try {
        MediaUploadClient::Upload upload;
        upload.path = QStringLiteral("user/uploadAvatar");
        upload.file.bytes = std::move(jpeg);
        // Limited like any media upload: a stall ends in a failure, not an endless overlay.
        const MediaUploadClient client(g_mineAvatarUploadLimits);
        const QJsonObject data = co_await client.send(std::move(upload));
        const QJsonValue address = data.value(QStringLiteral("avatarUrl"));
        // A reply without the key gives an undefined value, which is not a string, so it is logged
        // and ends as a failed upload.
        if (address.isString())
            co_return address.toString();
        Console::line(QStringLiteral("[MineLogic] uploadAvatar: no avatarUrl in the reply"));
    } catch (const ApiException &error) {
        Console::line(QStringLiteral("[MineLogic] uploadAvatar error: code=")
            + (error.code() ? QString::number(*error.code()) : QStringLiteral("null")));
    } catch (const std::exception &error) {
        Console::line(QStringLiteral("[MineLogic] uploadAvatar error: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}
} // namespace

void MineLogic::setAvatarUploadLimitsForTesting(RequestTimeouts::Limits limits)
{
    g_mineAvatarUploadLimits = limits;
}

// Trims the name and turns away a blank one before any request is made: "  Li  " is sent as "Li",
// while "   " only raises the toast. Returns true only when the server answered with a user
// entity, which then refreshes the account.
QCoro::Task<bool> MineLogic::updateUsername(QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        toastError(L()->mineNicknameRequired());
        co_return false;
    }
    // The object may be destroyed while the request is awaited. The QPointer then reads null and
    // the refresh below is skipped.
    QPointer<MineLogic> self(this);
    auto reply = std::make_shared<std::optional<UserInfoEntity>>();
    // Captures copies and the shared reply, not this, so running it does not touch the MineLogic.
    // The coroutine it calls takes its arguments by value, so the returned task does not depend on
    // the lambda's captures either.
    PageRequest::Action action = [trimmed, reply] {
        return mineAccountPostUser(QStringLiteral("user/updateUsername"),
                                   QJsonObject{{QStringLiteral("username"), trimmed}}, reply);
    };
    // Success is judged by the filled reply and not by what the request returns. On failure this
    // method adds no toast of its own.
    co_await PageRequest::request(std::move(action));
    if (!*reply)
        co_return false;
    if (self)
        self->refreshUserInfo(**reply);
    toastSuccess(L()->mineNicknameUpdated());
    co_return true;
}

// Runs in strict order: pick, crop to JPEG, upload, close the overlay, then publish the new
// address. An empty result from the crop or the upload ends in the same failure toast.
QCoro::Task<bool> MineLogic::pickAndUploadAvatar()
{
    QPointer<MineLogic> self(this);
    MediaPicker::Request request;
    request.kind = MediaPicker::Kind::image;
    const MediaPicker::Result picked = co_await MediaPicker::current().pick(request);
    // Both of these outcomes end silently; only a refusal is reported to the user.
    if (picked.status == MediaPicker::Status::cancelled || picked.status == MediaPicker::Status::failed)
        co_return false;
    if (picked.status == MediaPicker::Status::refused) {
        toastError(L()->mineAvatarFailed());
        co_return false;
    }
    // Decoding a photo takes a moment: the overlay covers it as well as the upload.
    LoadingScope loading(L()->mineUploading());
    // picked is const, so its bytes are copied into a local that can be moved into the background
    // task.
    QByteArray original = picked.bytes;
    std::optional<QByteArray> jpeg = co_await AvatarImageProcessor::centerCropJpegInBackground(std::move(original));
    std::optional<QString> address;
    if (jpeg)
        address = co_await mineAccountUploadAvatar(std::move(*jpeg));
    // Ended by hand so that the overlay does not stay up behind the toasts; the scope itself lasts
    // until the coroutine finishes.
    loading.end();
    if (!address) {
        toastError(L()->mineAvatarFailed());
        co_return false;
    }
    if (self) {
        // Stored before the signal, so a directly connected listener already reads the new
        // address.
        self->m_avatarUrl = *address;
        Q_EMIT self->refreshRequested(profileId);
        // The drawer and every other screen showing the account follow at once.
        if (self->m_storage)
            UserInfoStore::rememberAvatar(*self->m_storage, *address);
    }
    toastSuccess(L()->mineAvatarUpdated());
    co_return true;
}

// On a confirmed reply the change is recorded locally in m_wechatUnbound and the profile is asked
// to refresh; no user entity comes back to update from.
QCoro::Task<bool> MineLogic::unbindWeChat()
{
    QPointer<MineLogic> self(this);
    // Starts as false, so a request that ends without a yes counts as a failure.
    auto confirmed = std::make_shared<bool>(false);
    PageRequest::Action action = [confirmed] {
        return mineAccountPostFlag(QStringLiteral("user/unbindWeChat"), confirmed);
    };
    co_await PageRequest::request(std::move(action));
    if (!*confirmed)
        co_return false;
    if (self) {
        self->m_wechatUnbound = true;
        Q_EMIT self->refreshRequested(profileId);
    }
    toastSuccess(L()->mineWechatUnbound());
    co_return true;
}

// Sends the encrypted number together with the verification code and its message id, then follows
// the same path as updateUsername: a filled reply means success and refreshes the account.
QCoro::Task<bool> MineLogic::changeMobile(QString mobile, QString code, QString msgId)
{
    QPointer<MineLogic> self(this);
    auto reply = std::make_shared<std::optional<UserInfoEntity>>();
    PageRequest::Action action = [mobile, code, msgId, reply] {
        // Inside the action, so a number that cannot be encrypted fails like a request.
        QJsonObject body = MobileEncryptionService::instance().encryptRequestFields(mobile).toJson();
        // Added after the encrypted fields; insert would replace a field that had the same key.
        body.insert(QStringLiteral("verifyCode"), code);
        body.insert(QStringLiteral("msgId"), msgId);
        return mineAccountPostUser(QStringLiteral("user/changeMobile"), std::move(body), reply);
    };
    co_await PageRequest::request(std::move(action));
    if (!*reply)
        co_return false;
    if (self)
        self->refreshUserInfo(**reply);
    toastSuccess(L()->mineMobileChanged());
    co_return true;
}

// Passes three gates in order: the user's confirmation, the server's yes and the clearing of the
// local session. Only after all three does onNoLogin run, and only if the object still exists.
QCoro::Task<void> MineLogic::logout()
{
    QPointer<MineLogic> self(this);
    const auto texts = L();
    AppDialogRequest question;
    question.content = texts->mineLogoutConfirm();
    question.title = texts->mineLogout();
    question.type = AppDialogType::confirm;
    question.cancelText = texts->actionCancel();
    question.confirmText = texts->actionConfirm();
    const std::optional<bool> answer = co_await AppDialog::show(std::move(question));
    // A dialog that ends without an answer counts as a no.
    if (!answer || !*answer)
        co_return;

    auto confirmed = std::make_shared<bool>(false);
    PageRequest::Action action = [confirmed] { return mineAccountPostFlag(QStringLiteral("/logout"), confirmed); };
    co_await PageRequest::request(std::move(action));
    if (!*confirmed)
        co_return;
    // Whatever the clearing throws is converted to an ApiException and reported after the handler,
    // with the general text when it has no message. onNoLogin is then not reached.
    std::shared_ptr<ApiException> failure;
    try {
        co_await LocalSignOutService::clearLocalSession();
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (failure) {
        toastError(failure->msg().value_or(L()->errorUnknown()));
        co_return;
    }
    if (self)
        self->onNoLogin();
}
