#pragma once

#include "core/bean/account/user_info_entity.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class StorageService;

// The signed-in tutor's account as the screens show it (name, avatar, number), read from
// "userInfo" and kept in the preferences. Every screen showing it follows "userInfoUpdated".
namespace UserInfoStore {
inline const QString path = QStringLiteral("userInfo");

// The account from the service (nothing for a reply without one); throws what the client throws.
QCoro::Task<std::optional<UserInfoEntity>> fetch();
// Keeps the account's id, name, avatar, number and creation date, then emits "userInfoUpdated".
void remember(StorageService &storage, const UserInfoEntity &user);
// A new avatar uploaded from this machine: kept, then "userInfoUpdated".
void rememberAvatar(StorageService &storage, const QString &address);
// Right after a sign-in: fetches and keeps the account, so the timetable's drawer names the
// tutor before the mine tab was ever opened. A failure leaves things as they were.
QCoro::Task<void> rememberSignedIn();
} // namespace UserInfoStore
