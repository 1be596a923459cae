#include "core/service/local_sign_out_service.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/mine_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/events.h"
#include "core/http/api_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/loading_overlay.h"
#include "core/service/push_notification_service.h"
#include "core/service/storage_service.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSignOut, "kestrova.signout")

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

QCoro::Task<void> LocalSignOutService::clearLocalSession(Reason reason)
{
    const bool deleted = reason == Reason::accountDeleted;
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
    try {
        AiScheduleChatHistoryStore history(Clock::system());
        co_await history.clearCurrentUser();
    } catch (...) {
        if (!deleted)
            throw;
        // The account is gone on the server already; what is left here is only stale.
        qCWarning(lcSignOut) << "the assistant history was not cleared";
    }
    const QStringList userKeys{FramePrefs::userId, FramePrefs::userName};
    for (const QString &name : userKeys) {
        QString key = name;
        QString empty;
        co_await storage->setString(std::move(key), std::move(empty));
    }
    if (deleted) {
        // The deleted account's number, date and picture would otherwise still show.
        const QStringList accountKeys{MinePrefs::mobile, FramePrefs::createDate, MinePrefs::userAvatar};
        for (const QString &name : accountKeys) {
            QString key = name;
            if (!co_await storage->remove(std::move(key)))
                qCWarning(lcSignOut).noquote() << "not cleared:" << name;
        }
        // Said before the listeners switch their screens to signed out.
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showSuccess(L()->settingCancelSuccess());
        EventBus::bus().emit(Events::onCancel, QVariant::fromValue(UserStatusEvent{}));
    }
    EventBus::bus().emit(Events::onLogout, QVariant::fromValue(UserStatusEvent{}));
}
