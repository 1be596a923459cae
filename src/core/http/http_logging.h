#pragma once

#include <QLoggingCategory>

// Request lines carry method, path, status and time only: never headers, bodies or the token.
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
