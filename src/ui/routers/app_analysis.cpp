/*
 * Passes the route of a shown or closed page to the page-time reports.
 */
#include "ui/routers/app_analysis.h"

#include "core/util/report_point_utils.h"

void AppAnalysis::didPush(const QString &route)
{
    ReportPointUtils::onPageStart(route);
}

void AppAnalysis::didPop(const QString &route)
{
    ReportPointUtils::onPageEnd(route);
}
