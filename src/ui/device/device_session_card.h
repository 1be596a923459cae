#pragma once

#include "core/bean/account/device_session_info.h"

#include <QFrame>

// One device session on the device page: platform tile, name with badges, subtitle, and for
// other devices a "退出" button that turns into a spinner while that device is signed out.
class DeviceSessionCard : public QFrame {
    Q_OBJECT
public:
    DeviceSessionCard(const DeviceSessionInfo &session, bool removing, QWidget *parent = nullptr);

    // "Windows · 最近使用 2026-3-5 9:07" in local time; the label alone without a time.
    static QString subtitle(const DeviceSessionInfo &session);
    // DevicePlatform's labels, and "旧版本客户端" for a session of an older client.
    static QString platformLabel(const QString &platform);

Q_SIGNALS:
    void removeRequested();
};
