/*
 * Returns the settings fixed at build time through the KESTROVA_ macros. Nothing is read at run
 * time, so a change needs a rebuild. Only webHost and userAgreementUrl look at the flavour; the
 * other functions return the same value in both. The macros must be string literals, apart from
 * the numeric time limit.
 */
#include "core/app/deployment_settings.h"

#include "core/app/flavor.h"

QString DeploymentSettings::chinaWebHost()
{
    return QStringLiteral(KESTROVA_CHINA_WEB_HOST);
}

QString DeploymentSettings::globalWebHost()
{
    return QStringLiteral(KESTROVA_GLOBAL_WEB_HOST);
}

QString DeploymentSettings::webHost()
{
    return Flavor::isGlobal() ? globalWebHost() : chinaWebHost();
}

QUrl DeploymentSettings::userAgreementUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // This must be a bare host name, since the scheme and the path are set separately.
    url.setHost(webHost());
    // Host and path follow the same flavour test, so the two stay paired.
    url.setPath(Flavor::isGlobal() ? QStringLiteral("/kestrova-user-agreement.html")
                                   : QStringLiteral("/products/qingzhou-agreement.html"));
    return url;
}

QString DeploymentSettings::mobileRsaPublicKey()
{
    return QStringLiteral(KESTROVA_MOBILE_RSA_PUBLIC_KEY);
}

QString DeploymentSettings::mobileRsaKeyId()
{
    return QStringLiteral(KESTROVA_MOBILE_RSA_KEY_ID);
}

QString DeploymentSettings::smsSignSuffix()
{
    return QStringLiteral(KESTROVA_SMS_SIGN_SUFFIX);
}

QUrl DeploymentSettings::downloadPageUrl()
{
    // QUrl does not throw on malformed text; it becomes an invalid URL, which a caller can detect
    // with isValid().
    return QUrl(QStringLiteral(KESTROVA_DOWNLOAD_PAGE_URL));
}

QString DeploymentSettings::googleServerClientId()
{
    return QStringLiteral(KESTROVA_GOOGLE_SERVER_CLIENT_ID);
}

QUrl DeploymentSettings::googleAuthorizationUrl()
{
    return QUrl(QStringLiteral(KESTROVA_GOOGLE_AUTHORIZATION_URL));
}

QUrl DeploymentSettings::googleTokenUrl()
{
    return QUrl(QStringLiteral(KESTROVA_GOOGLE_TOKEN_URL));
}

QUrl DeploymentSettings::googleUserInfoUrl()
{
    return QUrl(QStringLiteral(KESTROVA_GOOGLE_USERINFO_URL));
}

QString DeploymentSettings::googleClientSecret()
{
    return QStringLiteral(KESTROVA_GOOGLE_CLIENT_SECRET);
}

int DeploymentSettings::googleSignInTimeLimitSeconds()
{
    // Used without QStringLiteral, so this macro has to be a plain number of seconds.
    return KESTROVA_GOOGLE_SIGN_IN_TIME_LIMIT;
}

QString DeploymentSettings::supportContactNumber()
{
    return QStringLiteral(KESTROVA_SUPPORT_CONTACT_NUMBER);
}

QString DeploymentSettings::supportEmail()
{
    return QStringLiteral(KESTROVA_SUPPORT_EMAIL);
}

QStringList DeploymentSettings::wechatUrlLinkHosts()
{
    // Both entries are added unconditionally, so a host defined as an empty string would still
    // take its place in the list.
    return {QStringLiteral(KESTROVA_WECHAT_URL_LINK_HOST), QStringLiteral(KESTROVA_WECHAT_URL_LINK_HOST_2)};
}

QUrl DeploymentSettings::reviewPageUrl()
{
    return QUrl(QStringLiteral(KESTROVA_REVIEW_PAGE_URL));
}

QUrl DeploymentSettings::personalInfoListUrl()
{
    return QUrl(QStringLiteral(KESTROVA_PERSONAL_INFO_LIST_URL));
}

QUrl DeploymentSettings::thirdPartyShareListUrl()
{
    return QUrl(QStringLiteral(KESTROVA_THIRD_PARTY_SHARE_LIST_URL));
}
