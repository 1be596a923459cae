#pragma once

#include "ui/routers/route_middleware.h"

// The analytics step of a route: it redirects nowhere and hands the page on unchanged.
class ReportPointMiddleware : public RouteMiddleware { };
