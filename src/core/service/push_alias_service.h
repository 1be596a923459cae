#pragma once

#include "core/service/push_client.h"
#include "core/service/push_notification_service.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// Binds the signed-in user's id as this installation's push alias, retrying while the
// client has no device token yet, and removes it again at sign-out. China flavour only.
class PushAliasService : public QObject, public PushNotificationService {
    Q_OBJECT
public:
    static inline const QString aliasType = QStringLiteral("QINGZHOU_USER");
    static constexpr int maxRetries = 3;
    static constexpr int defaultRetryDelayMs = 2000;

    explicit PushAliasService(std::shared_ptr<PushClient> client,
                              int retryDelayMs = defaultRetryDelayMs);

    // The registered binding; one over this desktop's client is registered when none is, and
    // in place of any other stand-in.
    static PushNotificationService *ensureRegistered();

    QCoro::Task<void> bindCurrentUser() override;
    QCoro::Task<void> unbindCurrentUser() override;
    QCoro::Task<bool> requestAndroidNotificationPermissionForReminder() override;

    const std::optional<QString> &boundUserId() const { return m_boundUserId; }
    int retryCount() const { return m_bindRetryCount; }

private:
    void scheduleBindRetry();
    QCoro::Task<void> retryBind();
    // Another user's alias goes before this one's is bound; a failure only costs a log line.
    QCoro::Task<void> removePreviousAlias(QString previous);
    static QString storedUserId();

    std::shared_ptr<PushClient> m_client;
    int m_retryDelayMs;
    std::optional<QString> m_boundUserId;
    int m_bindRetryCount = 0;
    bool m_isBinding = false;
};
