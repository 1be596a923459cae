#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Addresses that differ per deployment; set at build time (see the CMake cache entries).
class DeploymentSettings {
public:
    static QString chinaWebHost();
    static QString globalWebHost();
    // The web host of this build's flavour.
    static QString webHost();
    static QUrl userAgreementUrl();
    // Where an update is fetched when the server's offer names no usable address.
    static QUrl downloadPageUrl();
    static QString mobileRsaPublicKey();
    static QString mobileRsaKeyId();
    static QString smsSignSuffix();
    static QString googleServerClientId();
    // The identity provider of the global flavour's sign-in.
    static QUrl googleAuthorizationUrl();
    static QUrl googleTokenUrl();
    static QUrl googleUserInfoUrl();
    static QString googleClientSecret();
    static int googleSignInTimeLimitSeconds();
    static QString supportContactNumber();
    static QString supportEmail();
    // The hosts a student's WeChat invitation link may be on.
    static QStringList wechatUrlLinkHosts();
    // The application store's page for writing a review of the app.
    static QUrl reviewPageUrl();
    // The settings page's lists of the personal information collected and of what is shared
    // with other providers.
    static QUrl personalInfoListUrl();
    static QUrl thirdPartyShareListUrl();
};
