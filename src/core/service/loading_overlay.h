#pragma once

#include "core/app/service_locator.h"

#include <QString>
#include <functional>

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

    // A toast on the registered overlay, if there is one.
    static void notifySuccess(const QString &text)
    {
        if (LoadingOverlay *overlay = find())
            overlay->showSuccess(text);
    }
    static void notifyError(const QString &text)
    {
        if (LoadingOverlay *overlay = find())
            overlay->showError(text);
    }
    static void notify(const QString &text)
    {
        if (LoadingOverlay *overlay = find())
            overlay->showToast(text);
    }

    // A spinner with the text over the window; input is blocked until dismissed. Shown
    // again while it shows, only its text changes.
    virtual void showLoading(const QString &text) = 0;
    // Harmless when nothing is shown.
    virtual void dismiss() = 0;
    // A toast ends the loading overlay: it tells how the operation ended.
    virtual void showError(const QString &text) = 0;
    virtual void showSuccess(const QString &text) = 0;
    virtual void showToast(const QString &text) = 0;
    // A plain toast with one button (open the folder of a saved file): it stays long enough to
    // read and reach, and the button runs onAction and closes it.
    virtual void showToastWithAction(const QString &text, const QString &action, std::function<void()> onAction) = 0;
    virtual bool isLoading() const = 0;
    // Counts the loadings shown from nothing, so a LoadingScope ends only its own.
    virtual quint64 loadingTicket() const = 0;
};

// Shows the loading overlay for as long as it lives: however the coroutine holding it ends (a
// toast, a return, an exception, its page gone), the spinner ends with it. A later loading
// that another operation started meanwhile is left alone.
class LoadingScope {
public:
    explicit LoadingScope(const QString &text)
        : m_overlay(LoadingOverlay::find())
    {
        if (m_overlay) {
            m_overlay->showLoading(text);
            m_ticket = m_overlay->loadingTicket();
        }
    }
    ~LoadingScope() { end(); }
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;

    // New text on the spinner (progress), while it is still this scope's.
    void setText(const QString &text)
    {
        if (LoadingOverlay *overlay = ownOverlay())
            overlay->showLoading(text);
    }
    void end()
    {
        if (LoadingOverlay *overlay = ownOverlay())
            overlay->dismiss();
        m_overlay = nullptr;
    }

private:
    LoadingOverlay *ownOverlay() const
    {
        // The overlay may have gone with its window; a new one is never ours.
        return m_overlay && LoadingOverlay::find() == m_overlay && m_overlay->isLoading()
                       && m_overlay->loadingTicket() == m_ticket
                   ? m_overlay
                   : nullptr;
    }

    LoadingOverlay *m_overlay;
    quint64 m_ticket = 0;
};
