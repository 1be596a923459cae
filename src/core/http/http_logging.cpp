/*
 * Defines the logging category that the HTTP code writes to.
 */
#include "core/http/http_logging.h"

Q_LOGGING_CATEGORY(lcHttp, "kestrova.http")
