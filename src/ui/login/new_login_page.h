#pragma once

#include "core/app/flavor.h"
#include "ui/routers/page.h"

class NewLoginLogic;
class QCheckBox;

// The one place to sign in: the method of the flavour and the agreement row. Closes with
// true after a sign-in, with nothing when the user leaves.
class NewLoginPage : public Page {
    Q_OBJECT
public:
    explicit NewLoginPage(AppFlavor flavor = Flavor::current(), QWidget *parent = nullptr);
    ~NewLoginPage() override;

    NewLoginLogic *logic() const { return m_logic; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NewLoginLogic *m_logic;
    QCheckBox *m_agree;
};
