#pragma once

#include "core/bean/account/device_session_overview.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <optional>

// The device page's state and actions: the account's sessions, signing one out, and
// signing out everywhere, this machine included.
class DeviceManagementLogic : public QObject {
    Q_OBJECT
public:
    explicit DeviceManagementLogic(QObject *parent = nullptr);

    const std::optional<DeviceSessionOverview> &overview() const { return m_overview; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isRemoving(const QString &sessionId) const { return m_removing.contains(sessionId); }

    QCoro::Task<void> load();
    QCoro::Task<void> remove(DeviceSessionInfo session);
    QCoro::Task<void> logoutAll();

Q_SIGNALS:
    void changed();
    // Everything is signed out: back to the home shell.
    void homeRequested();

private:
    std::optional<DeviceSessionOverview> m_overview;
    bool m_loading = true;
    std::optional<QString> m_errorMessage;
    QSet<QString> m_removing;
};
