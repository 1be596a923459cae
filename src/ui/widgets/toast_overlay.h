#pragma once

#include "core/service/loading_overlay.h"
#include "ui/widgets/focus_return.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The window's loading overlay (a spinner with a text that blocks input) and its toasts
// (success, error, plain), which pass clicks through and fade after a while. A toast is centred
// on the window but for the side panels open, so it never lies across a panel's edge. A toast
// ends the loading overlay, and so does closing the page that was on top when it began.
class ToastOverlay : public QWidget, public LoadingOverlay {
    Q_OBJECT
public:
    // The shortest time a toast shows; longer texts stay longer, up to toastLongestMs.
    static constexpr int toastDurationMs = 2000;
    static constexpr int toastLongestMs = 8000;
    // How long after its page closed an operation's failure is still its own, not shown.
    static constexpr int orphanedErrorMs = 90000;
    // How long a loading waits on the service before its card says it is still waiting.
    static constexpr int waitingNoticeMs = 4000;
    // A toast keeps this far from the sides of the area it is centred on.
    static constexpr int toastMargin = 24;
    // An area left beside side panels narrower than this takes no toast: the window does.
    static constexpr int toastMinimumArea = 320;

    explicit ToastOverlay(QWidget *window);

    // Creates the overlay over the window and registers it as the LoadingOverlay until
    // it is destroyed.
    static ToastOverlay *install(QWidget *window);

    // The page on top of the window now (a side panel's or the stack's), which a loading
    // that begins belongs to.
    void setTopPageLookup(std::function<QWidget *()> lookup) { m_topPage = std::move(lookup); }
    // A page closed: a loading that began over it ends, and its failure will not be shown
    // over whatever page is left.
    void pageClosed(const QWidget *page);

    void showLoading(const QString &text) override;
    void dismiss() override;
    void showError(const QString &text) override;
    void showSuccess(const QString &text) override;
    void showToast(const QString &text) override;
    void showToastWithAction(const QString &text, const QString &action, std::function<void()> onAction) override;
    quint64 loadingTicket() const override { return m_ticket; }
    // How long a toast with this text stays: time enough to read it.
    static int toastDuration(const QString &text);

    bool isLoading() const override { return isVisible(); }
    QString loadingText() const;
    // The card's line that it is still waiting for the service, or nothing while it is not shown.
    QString waitingText() const;
    // The card's line that a click made under it was not made, or nothing.
    QString refusedText() const;
    // The toast on screen, or nothing once it is gone.
    QString toastText() const;
    // The toast's button, shown only with a toast that has an action.
    QPushButton *toastAction() const { return m_toastAction; }

Q_SIGNALS:
    // A toast has been shown; it goes by itself after a while.
    void toastShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    enum class Kind { plain, success, error };
    void toast(Kind kind, const QString &text, const QString &action = {}, std::function<void()> onAction = {});
    void placeToast();
    // The part of the window the tutor works in: the window but for the side panels open.
    QRect workArea() const;
    void placeCard();
    // Past waitingNoticeMs: the card says it waits while a request is on the wire.
    void checkWaiting();
    // Hides the toast, giving the keyboard back if its button had it.
    void hideToast();

    QWidget *m_card;
    QLabel *m_text;
    QLabel *m_waiting;
    QLabel *m_refused;
    QTimer m_waitingTimer;
    QWidget *m_toast;
    QLabel *m_toastIcon;
    QLabel *m_toastText;
    QPushButton *m_toastAction;
    std::function<void()> m_onToastAction;
    QTimer m_toastTimer;
    quint64 m_ticket = 0;
    std::function<QWidget *()> m_topPage;
    // The page the shown loading began over.
    QPointer<const QWidget> m_owner;
    // Until when an error toast belongs to an operation whose page has closed.
    QDeadlineTimer m_orphaned;
    // Where the keyboard was before the overlay took it, to give it back.
    FocusReturn m_focusReturn{this};
    FocusReturn m_toastFocusReturn{m_toast};
};
