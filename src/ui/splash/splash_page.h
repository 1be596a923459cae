#pragma once

#include "ui/routers/page.h"

class SplashLogic;

// The launch screen: the launch picture on the page background.
class SplashPage : public Page {
    Q_OBJECT
public:
    explicit SplashPage(SplashLogic *logic, QWidget *parent = nullptr);
    SplashLogic *logic() const { return m_logic; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SplashLogic *m_logic;
};
