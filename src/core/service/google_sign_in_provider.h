#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// The Google account a sign-in chose, with its identity token.
struct GoogleAccount {
    QString id;
    QString displayName;
    QString email;
    QString photoUrl;
    QString idToken;
};

// Reaches Google's identity service (global flavour only). Nothing means the user cancelled;
// any other failure is raised.
class GoogleSignInProvider {
public:
    virtual ~GoogleSignInProvider() = default;
    virtual QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList scopes,
                                                             QString serverClientId) = 0;
    // Ends a sign-in still waiting for the user, as cancelled: its page has gone.
    virtual void cancel() {}
};
