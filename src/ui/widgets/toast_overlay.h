#pragma once

#include "core/service/loading_overlay.h"
#include "ui/widgets/focus_return.h"

#include <QTimer>
#include <QWidget>

class QLabel;

// The window's loading overlay (a spinner with a text that blocks input) and its toasts
// (success, error, plain), which pass clicks through and fade after a while.
class ToastOverlay : public QWidget, public LoadingOverlay {
    Q_OBJECT
public:
    static constexpr int toastDurationMs = 2000;

    explicit ToastOverlay(QWidget *window);

    // Creates the overlay over the window and registers it as the LoadingOverlay until
    // it is destroyed.
    static ToastOverlay *install(QWidget *window);

    void showLoading(const QString &text) override;
    void dismiss() override;
    void showError(const QString &text) override;
    void showSuccess(const QString &text) override;
    void showToast(const QString &text) override;

    bool isLoading() const { return isVisible(); }
    QString loadingText() const;
    // The toast on screen, or nothing once it is gone.
    QString toastText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    enum class Kind { plain, success, error };
    void toast(Kind kind, const QString &text);
    void placeToast();

    QWidget *m_card;
    QLabel *m_text;
    QWidget *m_toast;
    QLabel *m_toastIcon;
    QLabel *m_toastText;
    QTimer m_toastTimer;
    // Where the keyboard was before the overlay took it, to give it back.
    FocusReturn m_focusReturn{this};
};
