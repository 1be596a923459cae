#pragma once

#include "core/http/api_exception.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

struct PageRequestOptions {
    // Returns true when it has handled the failure.
    std::function<bool(const ApiException &)> onError;
    bool showLoading = true;
};

// How screens and controllers run a server action: under the loading overlay, with every
// failure ending in the caller's callback, the expired-session flow or an error toast.
class PageRequest {
public:
    using Action = std::function<QCoro::Task<void>()>;
    using ErrorCallback = std::function<bool(const ApiException &)>;
    using Options = PageRequestOptions;

    // Never raises; the action keeps what it needs in variables of its own.
    static QCoro::Task<void> request(Action action, Options options = {});
    // True when the callback or the expired-session flow took the failure, false when an
    // error toast was shown.
    static bool handleException(const ApiException &failure, ErrorCallback onError = {});
    // Runs the action under the overlay; the overlay is gone before a failure goes on.
    static QCoro::Task<void> loading(Action action, bool show = true);
    static void showLoading();

    static bool isLoginDialogShowing();

private:
    static void showLoginDialog(const ApiException &failure);
    static QCoro::Task<void> clearFailedSessionAndShowDialog(std::shared_ptr<ApiException> failure);
    static QCoro::Task<void> runExpiredSessionFlow(std::shared_ptr<ApiException> failure);
};
