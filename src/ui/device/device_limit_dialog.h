#pragma once

#include "core/bean/account/device_login_limit.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

// Asks which device session to sign out when the account is at its device limit.
class DeviceLimitDialog : public QWidget {
    Q_OBJECT
public:
    explicit DeviceLimitDialog(const DeviceLoginLimit &limit, QWidget *parent = nullptr);

    // Opens over the window; the chosen session's id, or nothing after "暂不登录".
    // A click beside it does not close it.
    static QCoro::Task<std::optional<QString>> choose(QWidget *context, DeviceLoginLimit limit);
    // Registers the dialog for the session services (DeviceLimitPrompt).
    static void install();

    // The platform label, with " · 最近使用 M月D日 H:mm" in local time when known.
    static QString subtitle(const DeviceSessionInfo &session);

Q_SIGNALS:
    void chosen(const QString &sessionId);
    void declined();
};
