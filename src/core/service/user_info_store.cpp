/*
 * Reads the account with one POST and copies it into the preferences, announcing each change on
 * the event bus. fetch only returns the reply and stores nothing; remember and rememberAvatar
 * write first and emit afterwards. rememberSignedIn joins the two halves after a sign-in and keeps
 * failures to itself.
 */
#include "core/service/user_info_store.h"

#include "core/app/frame_prefs.h"
#include "core/app/mine_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/request_client.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"

#include <QDebug>
#include <exception>

QCoro::Task<std::optional<UserInfoEntity>> UserInfoStore::fetch()
{
    QString address = path;
    std::optional<UserInfoEntity> user = co_await RequestClient::instance().post<UserInfoEntity>(std::move(address));
    co_return user;
}

void UserInfoStore::remember(StorageService &storage, const UserInfoEntity &user)
{
    // The tasks are not awaited: a value set reads back at once, so listeners of the event below
    // already find the new ones. A missing text field is stored as empty, replacing what was
    // there.
    storage.setString(FramePrefs::userId, user.id.value_or(QString()));
    storage.setString(FramePrefs::userName, user.username.value_or(QString()));
    storage.setString(MinePrefs::userAvatar, user.avatar.value_or(QString()));
    storage.setString(MinePrefs::mobile, user.mobile.value_or(QString()));
    if (const std::optional<qint64> created = user.createDateMs())
        storage.setInt(FramePrefs::createDate, *created);
    EventBus::bus().emit(Events::userInfoUpdated);
}

void UserInfoStore::rememberAvatar(StorageService &storage, const QString &address)
{
    storage.setString(MinePrefs::userAvatar, address);
    EventBus::bus().emit(Events::userInfoUpdated);
}

QCoro::Task<void> UserInfoStore::rememberSignedIn()
{
    try {
        const std::optional<UserInfoEntity> user = co_await fetch();
        // Signed out meanwhile: the account is no longer the one to show.
        auto *users = locate<UserStateService>();
        // Looked up only after the reply has arrived; a null service skips the save.
        auto *storage = locate<StorageService>();
        if (user && users && users->isLogin() && storage)
            remember(*storage, *user);
    } catch (const std::exception &error) {
        qInfo().noquote() << "[UserInfoStore] account not read after sign-in:" << error.what();
    }
}
