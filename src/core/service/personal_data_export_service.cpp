#include "core/service/personal_data_export_service.h"

#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"

QRectF PersonalDataExportService::sharePositionOrigin()
{
    QSizeF size(400, 800);
    if (RouteNavigator *navigator = locate<RouteNavigator>()) {
        const QSizeF window = navigator->windowSize();
        if (!window.isEmpty())
            size = window;
    }
    return QRectF(size.width() / 2 - 1, size.height() - 2, 2, 2);
}
