#pragma once

#include "core/http/api_exception.h"

#include <QNetworkRequest>
#include <optional>

// Adds the session token, the version, the system and the device identity to each request,
// or refuses a resend whose expected token is no longer the stored one.
class HeadInterceptor {
public:
    // The token a resent request expects to find stored (a request attribute).
    static constexpr QNetworkRequest::Attribute expectedReplayTokenAttribute =
        QNetworkRequest::Attribute(QNetworkRequest::User + 1);

    // The exception the request is refused with, or nothing once the headers are set.
    std::optional<ApiException> onRequest(QNetworkRequest &request) const;
};
