#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <QVariant>

// The code step of the SMS sign-in: requests codes with a resend countdown, signs in with
// the six digits, and offers help when codes do not arrive.
class InputCodeLogic : public QObject {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 60;

    explicit InputCodeLogic(QString mobile, QObject *parent = nullptr);

    QString mobile() const { return m_mobile; }
    // "123 4567 8901"
    QString displayMobile() const { return m_displayMobile; }
    bool canResend() const { return m_canResend; }
    QString resendLabel() const { return m_resendLabel; }
    int countdown() const { return m_countdown; }
    QString msgId() const { return m_msgId; }
    bool isCounting() const { return m_timer.isActive(); }

    QCoro::Task<void> getVerifyCode();
    QCoro::Task<void> login(QString code);
    QCoro::Task<void> showSmsAlertDialog();
    void contactUs();

    static QString displayMobileOf(const QString &mobile);
    // Tests count down faster than one step a second.
    static void setTickIntervalForTesting(int ms);

Q_SIGNALS:
    void changed();
    void closeRequested(const QVariant &result);
    // The code was not accepted; the page puts the keyboard back on the cells.
    void loginFailed();

private:
    void startTimer();
    void tick();

    QString m_mobile;
    QString m_displayMobile;
    bool m_canResend = true;
    QString m_resendLabel;
    int m_countdown = countdownSeconds;
    QString m_msgId;
    QTimer m_timer;
};
