#include "core/app/deployment_settings.h"

QString DeploymentSettings::chinaWebHost()
{
    return QStringLiteral(KESTROVA_CHINA_WEB_HOST);
}

QString DeploymentSettings::globalWebHost()
{
    return QStringLiteral(KESTROVA_GLOBAL_WEB_HOST);
}
