#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

// Asks for the service agreement and privacy policy before a sign-in goes on.
class LoginAgreementDialog : public QWidget {
    Q_OBJECT
public:
    explicit LoginAgreementDialog(QWidget *parent = nullptr);

    // true after "agree"; nothing after "disagree" or any other way of closing it.
    static QCoro::Task<std::optional<bool>> ask(QWidget *context);

Q_SIGNALS:
    void agreed();
    void declined();
};
