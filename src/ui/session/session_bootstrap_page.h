#pragma once

#include "ui/routers/page.h"

class QLabel;
class QPushButton;
class QStackedLayout;
class SessionBootstrapLogic;

// Behind "/homePage": settles the device session, then shows the home shell in its place;
// a failure shows its message with a retry button.
class SessionBootstrapPage : public Page {
    Q_OBJECT
public:
    explicit SessionBootstrapPage(QWidget *parent = nullptr);

    SessionBootstrapLogic *logic() const { return m_logic; }
    // The home shell once entered, else nothing.
    Page *home() const { return m_home; }

private:
    void refresh();
    // Built with the first failure: a start that succeeds never pays for it.
    void buildErrorView();

    SessionBootstrapLogic *m_logic;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_signOut = nullptr;
    Page *m_home = nullptr;
};
