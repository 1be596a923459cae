#pragma once

#include "ui/dialog/app_dialog_card.h"

#include <QCoro/QCoroTask>
#include <optional>

// Asks for the service agreement and privacy policy before a sign-in goes on.
class LoginAgreementDialog : public AppDialogCard {
    Q_OBJECT
public:
    explicit LoginAgreementDialog(QWidget *parent = nullptr);

    // true after "agree"; nothing after "disagree" or any other way of closing it.
    static QCoro::Task<std::optional<bool>> ask(QWidget *context);

Q_SIGNALS:
    void agreed();
    void declined();
};
