#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

// Before the home shell: a device identifier, the 4203 resend hook, and a stored token moved
// to a device session of this machine when it is not one yet.
class SessionBootstrapLogic : public QObject {
    Q_OBJECT
public:
    enum class State { loading, error, entered };

    explicit SessionBootstrapLogic(QObject *parent = nullptr);

    State state() const { return m_state; }
    QString errorMessage() const { return m_errorMessage; }

    // Also the retry action.
    QCoro::Task<void> bootstrap();
    // The way out of an error a retry only repeats (a token the service has no use for): the
    // session ends on this machine and the home shell shows signed out.
    QCoro::Task<void> signOut();
    bool hasStoredToken() const;

Q_SIGNALS:
    void stateChanged(SessionBootstrapLogic::State state);

private:
    QCoro::Task<void> handleFailure(std::exception_ptr failure, QString storedToken);
    void showError(const QString &message);
    void enterHome();

    State m_state = State::loading;
    QString m_errorMessage;
};
