#pragma once

#include "core/app/service_locator.h"

#include <QString>

// The window's loading overlay and toasts, for code without a screen. The widget registers
// itself in the ServiceLocator; without one, nothing is shown.
class LoadingOverlay {
public:
    virtual ~LoadingOverlay() = default;

    // The registered overlay, or nullptr.
    static LoadingOverlay *find() { return locate<LoadingOverlay>(); }
    // Dismisses the registered overlay's spinner, if there is an overlay.
    static void dismissShown()
    {
        if (LoadingOverlay *overlay = find())
            overlay->dismiss();
    }

    // A spinner with the text over the window; input is blocked until dismissed.
    virtual void showLoading(const QString &text) = 0;
    // Harmless when nothing is shown.
    virtual void dismiss() = 0;
    virtual void showError(const QString &text) = 0;
    virtual void showSuccess(const QString &text) = 0;
    virtual void showToast(const QString &text) = 0;
};
