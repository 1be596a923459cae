#pragma once

#include "ui/routers/page.h"

class DeviceManagementLogic;
class QLabel;
class QScrollArea;
class QStackedLayout;

// "登录设备": the account's device sessions. The settings page opens it with
// Navigator::pushPage(new DeviceManagementPage).
class DeviceManagementPage : public Page {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 720;

    explicit DeviceManagementPage(QWidget *parent = nullptr);

    DeviceManagementLogic *logic() const { return m_logic; }

private:
    void refresh();
    QWidget *buildList();
    // Closes every page above the first one (the home shell).
    static void closeToHome();

    DeviceManagementLogic *m_logic;
    QStackedLayout *m_states;
    QWidget *m_loading;
    QWidget *m_error;
    QLabel *m_errorText;
    QScrollArea *m_scroll;
};
