#pragma once

#include "core/eventbus/event_subscriptions.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

// The statistics tab's state: whether someone is signed in, and the three period labels.
class StatisticsLogic : public QObject {
    Q_OBJECT
public:
    explicit StatisticsLogic(QObject *parent = nullptr);

    bool isLogin() const { return m_isLogin; }
    const QStringList &tabs() const { return m_tabs; }

    void onInit();
    void initData();
    // Removes exactly the two listeners onInit added.
    void onClose();
    // Opens the sign-in; "onLogin" then switches the tab.
    QCoro::Task<void> login();

Q_SIGNALS:
    void redraw();

private:
    EventSubscriptions m_events;
    bool m_isLogin = false;
    QStringList m_tabs;
};
