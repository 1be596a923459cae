#include "core/service/local_sign_out_service.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/events.h"
#include "core/http/api_exception.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/push_notification_service.h"
#include "core/service/storage_service.h"

namespace {
QCoro::Task<void> unbindPushAlias()
{
    try {
        if (PushNotificationService *push = locate<PushNotificationService>())
            co_await push->unbindCurrentUser();
    } catch (...) {
        // A stale alias only means a stray notification; it must not keep the user signed in.
    }
}
} // namespace

QCoro::Task<void> LocalSignOutService::clearLocalSession()
{
    // The alias and the history are found by the stored user id, so they go first.
    co_await unbindPushAlias();
    StorageService *storage = locate<StorageService>();
    bool cleared = false;
    if (storage) {
        QString key = FramePrefs::userToken;
        QString empty;
        cleared = co_await storage->setString(std::move(key), std::move(empty));
    }
    if (!cleared)
        throw ApiException(-1, QStringLiteral("本地登录状态清理失败，请重试"));
    AiScheduleChatHistoryStore history(Clock::system());
    co_await history.clearCurrentUser();
    const QStringList userKeys{FramePrefs::userId, FramePrefs::userName};
    for (const QString &name : userKeys) {
        QString key = name;
        QString empty;
        co_await storage->setString(std::move(key), std::move(empty));
    }
    EventBus::bus().emit(Events::onLogout, QVariant::fromValue(UserStatusEvent{}));
}
