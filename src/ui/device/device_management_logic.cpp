/*
 * Loads the account's device sessions, signs out one of them or all, and tells listeners through
 * changed() and homeRequested(). Its operations are coroutines that may outlive this object, so
 * each takes a QPointer at the start and checks it after a wait before touching members. Failures
 * are caught into a local and dealt with after the try block.
 */
#include "ui/device/device_management_logic.h"

#include "core/http/api_exception.h"
#include "core/http/page_request.h"
#include "core/service/device_session_service.h"
#include "core/service/loading_overlay.h"
#include "core/service/local_sign_out_service.h"
#include "ui/dialog/app_dialog.h"

#include <QPointer>

namespace {
AppDialogRequest confirmation(const QString &content, const QString &title, const QString &confirm)
{
    AppDialogRequest request;
    request.content = content;
    request.title = title;
    request.type = AppDialogType::confirm;
    request.cancelText = QStringLiteral("取消");
    request.confirmText = confirm;
    return request;
}

void deviceManagementLogicToast(bool success, const QString &text)
{
    // Without an overlay the message is dropped.
    if (auto *overlay = LoadingOverlay::find())
        success ? overlay->showSuccess(text) : overlay->showError(text);
}
} // namespace

DeviceManagementLogic::DeviceManagementLogic(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<void> DeviceManagementLogic::load()
{
    QPointer<DeviceManagementLogic> self(this);
    m_loading = true;
    // The old error goes at once, but m_overview stays until new data arrives, so a reload does
    // not empty the list.
    m_errorMessage.reset();
    Q_EMIT changed();
    std::shared_ptr<ApiException> failure;
    try {
        DeviceSessionOverview overview = co_await DeviceSessionService::getSessions();
        if (!self)
            co_return;
        m_overview = std::move(overview);
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        // The earlier list, if any, stays on screen.
        const QString msg = failure->msg().value_or(QString());
        // The exception's own message wins; a missing one and an empty one both fall back to the
        // fixed text.
        m_errorMessage = msg.isEmpty() ? QStringLiteral("设备列表获取失败") : msg;
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> DeviceManagementLogic::remove(DeviceSessionInfo session)
{
    QPointer<DeviceManagementLogic> self(this);
    AppDialogRequest request =
        confirmation(QStringLiteral("确定让“") + session.deviceName + QStringLiteral("”退出登录吗？"),
                     QStringLiteral("退出设备"), QStringLiteral("退出"));
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // An empty answer and a false one both stop here, so nothing is removed without a clear yes.
    if (answer != true || !self)
        co_return;

    const QString sessionId = session.sessionId;
    // The id stays in m_removing through the request and the reload that follows, and is taken out
    // at the end after a failure too.
    m_removing.insert(sessionId);
    Q_EMIT changed();
    std::shared_ptr<ApiException> failure;
    try {
        co_await DeviceSessionService::removeDevice(sessionId);
        deviceManagementLogicToast(true, QStringLiteral("设备已退出"));
        // load() keeps its request failures in m_errorMessage instead of throwing them, so a
        // failed reload is not reported as a failed removal.
        if (self)
            co_await self->load();
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (failure)
        PageRequest::handleException(*failure);
    if (self) {
        m_removing.remove(sessionId);
        Q_EMIT changed();
    }
}

QCoro::Task<void> DeviceManagementLogic::logoutAll()
{
    QPointer<DeviceManagementLogic> self(this);
    AppDialogRequest request =
        confirmation(QStringLiteral("包括当前设备在内的所有设备都需要重新登录，确定继续吗？"),
                     QStringLiteral("退出全部设备"), QStringLiteral("全部退出"));
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // Unlike in remove(), self is not checked here: no member is used until the final signal, so
    // the sign-out goes through even if this object went away during the question.
    if (answer != true)
        co_return;

    LoadingScope loading(QStringLiteral("正在退出..."));
    std::shared_ptr<ApiException> failure;
    try {
        // The server comes first: if it throws, the local session is not cleared and the user can
        // try again.
        co_await DeviceSessionService::logoutAll();
        co_await LocalSignOutService::clearLocalSession();
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    // Ended by hand instead of at scope exit, so the loading state is over before the error or
    // success message comes.
    loading.end();
    if (failure) {
        PageRequest::handleException(*failure);
        co_return;
    }
    deviceManagementLogicToast(true, QStringLiteral("已退出全部设备"));
    if (self)
        Q_EMIT self->homeRequested();
}
#include "moc_device_management_logic.cpp"
