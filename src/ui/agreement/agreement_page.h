#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>

// The first screen until the privacy terms are accepted.
class AgreementPage : public Page {
    Q_OBJECT
public:
    explicit AgreementPage(QWidget *parent = nullptr);

    // Accept: records the acceptance, prepares the device identity, then the bootstrap.
    QCoro::Task<void> onClickBtn();

Q_SIGNALS:
    void accepted();

protected:
    void paintEvent(QPaintEvent *event) override;
};
