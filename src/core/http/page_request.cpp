/*
 * Runs a screen's action and sees its failure through to the user. request awaits the action
 * through loading, turns whatever was thrown into an ApiException and gives it to handleException,
 * which tries the callback, then the expired-session flow, then a toast. That flow is started but
 * not awaited, so request may finish while the sign-in prompt is still open. g_loginDialogShowing
 * links the separate calls: while it is set, further authentication failures are taken without a
 * second prompt.
 */
#include "core/http/page_request.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/events.h"
#include "core/http/request_authentication_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/service/app_dialog_presenter.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"

namespace {
// At most one expired-session flow, and so one sign-in prompt, at a time.
bool g_loginDialogShowing = false;

void showErrorToast(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showError(text);
}
} // namespace

QCoro::Task<void> PageRequest::request(Action action, Options options)
{
    std::shared_ptr<ApiException> failure;
    try {
        co_await loading(std::move(action), options.showLoading);
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (failure)
        handleException(*failure, options.onError);
}

QCoro::Task<void> PageRequest::loading(Action action, bool show)
{
    if (show)
        showLoading();
    std::exception_ptr raised;
    try {
        co_await action();
    } catch (...) {
        // Held until the overlay is dismissed, so one dismissal serves both success and failure.
        raised = std::current_exception();
    }
    if (show)
        LoadingOverlay::dismissShown();
    if (raised)
        std::rethrow_exception(raised);
}

void PageRequest::showLoading()
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showLoading(L()->commonLoading());
}

bool PageRequest::handleException(const ApiException &failure, ErrorCallback onError)
{
    // A callback that returns false has still run; the failure then takes the default route as
    // well.
    if (onError && onError(failure))
        return true;
    if (failure.isAuthenticationFailure()) {
        showLoginDialog(failure);
        return true;
    }
    const QString msg = failure.msg().value_or(QString());
    showErrorToast(msg.isEmpty() ? L()->errorUnknown() : msg);
    return false;
}

bool PageRequest::isLoginDialogShowing()
{
    return g_loginDialogShowing;
}

void PageRequest::showLoginDialog(const ApiException &failure)
{
    if (g_loginDialogShowing)
        return;
    // Set before the flow starts, so a failure arriving while it is suspended finds the flag. The
    // flow gets a clone because the caller's exception may be gone by the time it resumes.
    g_loginDialogShowing = true;
    clearFailedSessionAndShowDialog(failure.clone());
}

QCoro::Task<void> PageRequest::clearFailedSessionAndShowDialog(std::shared_ptr<ApiException> failure)
{
    try {
        co_await runExpiredSessionFlow(std::move(failure));
    } catch (...) {
        // Nothing may escape here: the flag below must be reset, or no later expiry would prompt
        // again.
        showErrorToast(L()->commonOperationFailedLater());
    }
    g_loginDialogShowing = false;
}

QCoro::Task<void> PageRequest::runExpiredSessionFlow(std::shared_ptr<ApiException> failure)
{
    if (StorageService *storage = locate<StorageService>()) {
        // The token that failed is the one the exception carries, none if the request went without
        // one, else whatever is stored now.
        const auto *rejected = dynamic_cast<const RequestAuthenticationException *>(failure.get());
        const QString failedToken = rejected                       ? rejected->failedToken()
                                    : failure->isSentWithoutToken() ? QString()
                                                                    : storage->getString(FramePrefs::userToken);
        // Only the session that failed is cleared; one stored since then survives.
        bool cleared = false;
        // A request sent without a token has nothing to clear; the flow goes on only if there is
        // still no stored session.
        if (failedToken.isEmpty())
            cleared = storage->getString(FramePrefs::userToken).isEmpty();
        else
            cleared = co_await storage->clearUserTokenIfCurrent(failedToken);
        if (!cleared) {
            // The same token still stored means clearing failed, which the user is told; a
            // different one is a newer session, so the flow ends silently.
            if (storage->getString(FramePrefs::userToken) == failedToken)
                showErrorToast(L()->commonOperationFailedLater());
            co_return;
        }
    }
    EventBus::bus().emit(Events::onLogout, QVariant::fromValue(UserStatusEvent{}));

    const auto texts = L();
    std::optional<bool> answer;
    AppDialogRequest prompt{.content = texts->authSessionExpired(),
                            .title = texts->authLoginRequiredTitle(),
                            .type = AppDialogType::info,
                            .cancelText = texts->actionCancel(),
                            .confirmText = texts->loginGoLogin(),
                            .barrierDismissible = false};
    if (AppDialogPresenter *dialog = locate<AppDialogPresenter>())
        answer = co_await dialog->show(std::move(prompt));
    // Without a presenter the answer stays empty, which counts as a cancel.
    if (answer == true) {
        if (UserStateService *userState = locate<UserStateService>())
            co_await userState->login();
    }
}
