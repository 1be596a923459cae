/*
 * Accepts a link by its scheme, host and path, with the hosts taken from the deployment settings.
 */
#include "ui/member/member_invite_link.h"

#include "core/app/deployment_settings.h"

#include <QUrl>
#include <algorithm>

bool isOfficialWechatMiniProgramUrlLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().toLower() != QStringLiteral("https"))
        return false;
    const QString host = url.host().toLower();
    const QStringList hosts = DeploymentSettings::wechatUrlLinkHosts();
    const bool onHost = std::any_of(hosts.cbegin(), hosts.cend(),
                                    [&host](const QString &allowed) { return allowed.toLower() == host; });
    // Empty parts are skipped, so a path of "/" has no segment and fails, while "/a" passes.
    return onHost && !url.path().split(u'/', Qt::SkipEmptyParts).isEmpty();
}
