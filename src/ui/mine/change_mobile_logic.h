#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

// The mobile-number change in two steps: the new number and its SMS code request (with a
// resend countdown), then the six digits, which MineLogic::changeMobile checks.
class ChangeMobileLogic : public QObject {
    Q_OBJECT
public:
    static constexpr int mobileLength = 11;
    static constexpr int countdownSeconds = 60;
    enum class Step { mobile, code };

    explicit ChangeMobileLogic(QObject *parent = nullptr);

    Step step() const { return m_step; }
    QString mobile() const { return m_mobile; }
    // Only the length decides: the server judges the characters.
    void setMobile(const QString &mobile);
    bool canGetCode() const { return m_canGetCode; }
    QString requestId() const { return m_requestId; }
    QString resendText() const { return m_resendText; }
    bool canResend() const { return m_canResend; }
    int countdown() const { return m_countdown; }
    bool isTimerRunning() const { return m_timer.isActive(); }

    // Asks for a code and moves to the code step once a request has succeeded.
    QCoro::Task<void> getCode();
    QCoro::Task<void> getVerifyCode();
    void resendCode();
    QCoro::Task<void> submitCode(QString code);

    // An 11-character number in groups of 3, 4 and 4; any other text as it is.
    static QString displayMobileOf(const QString &mobile);
    // Tests count down faster than one step a second.
    static void setTickIntervalForTesting(int ms);

Q_SIGNALS:
    void changed();
    void stepChanged(ChangeMobileLogic::Step step);
    void closeRequested();
    // The code was refused; the page gives the keyboard back to the cells.
    void submitFailed();

private:
    void startTimer();
    void tick();

    Step m_step = Step::mobile;
    QString m_mobile;
    bool m_canGetCode = false;
    QString m_requestId;
    QTimer m_timer;
    int m_countdown = countdownSeconds;
    QString m_resendText;
    bool m_canResend = true;
};
