#pragma once

#include <QCoro/QCoroTask>

// Ends the session on this machine after the server let it go: push alias, token, the
// user's assistant history, user id and name, then "onLogout" for every listener.
class LocalSignOutService {
public:
    enum class Reason {
        signOut,
        // The account is gone: its number, registration date and avatar go too, the success
        // toast shows, then "onCancel" comes just before "onLogout". Steps after the token are
        // done as far as they can be.
        accountDeleted,
    };

    // Raises ApiException(-1) when the token cannot be cleared; nothing after that step
    // has run then.
    static QCoro::Task<void> clearLocalSession(Reason reason = Reason::signOut);
};
