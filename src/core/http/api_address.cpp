/*
 * Chooses and checks the base address for server calls and builds request addresses from it.
 * configured takes the environment's address or the flavour's and passes either through check,
 * which returns the address or the reason for refusing it. join relies on the trailing slash that
 * check adds.
 */
#include "core/http/api_address.h"

#include "core/app/flavor.h"

#include <QHostAddress>

namespace {
QString flavourBase()
{
    const QString host = Flavor::isGlobal() ? QStringLiteral(KESTROVA_API_HOST_GLOBAL)
                                            : QStringLiteral(KESTROVA_API_HOST_CHINA);
    // Formatted rather than concatenated: g++ 12 at -O2 misreads the string builder here.
    return QStringLiteral("https://%1/kestrova-api/api/").arg(host);
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Text that is not a numeric address gives a null QHostAddress; no name is looked up.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

ApiAddress::Base ApiAddress::configured()
{
    // An unset or blank variable falls back to the flavour's address.
    const QString override = qEnvironmentVariable("KESTROVA_API_BASE").trimmed();
    return check(override.isEmpty() ? flavourBase() : override);
}

ApiAddress::Base ApiAddress::check(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {{}, QStringLiteral("API base address is not an http(s) address: ") + address};
    if (scheme == QLatin1String("http") && !isLoopback(url.host()))
        return {{},
                QStringLiteral("API base address refused: plain http is allowed only for "
                               "127.0.0.0/8, ::1 and localhost, not ")
                    + url.host()};
    // Without the slash, "api" and the path "x" would run together as "apix".
    QString base = address;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return {base, {}};
}

QUrl ApiAddress::join(const QString &base, const QString &path, const QueryParameters &query)
{
    QString address = base + path;
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        // A run of slashes after the scheme's becomes one; the first request of every start
        // comes here, and a regular expression would load its engine for it.
        QString joined = address.left(schemeEnd + 3);
        joined.reserve(address.size());
        // After a base ending in "/", the path "/x//y" adds just "x/y".
        bool afterSlash = false;
        for (const QChar c : QStringView(address).mid(schemeEnd + 3)) {
            const bool slash = c == QLatin1Char('/');
            if (!slash || !afterSlash)
                joined += c;
            afterSlash = slash;
        }
        address = joined;
    }
    // The query is added as encoded bytes, so fromEncoded takes the escapes as they stand. The
    // first pair gets "?" unless the path already has one: "q" with "1+1" becomes "?q=1%2B1".
    QByteArray encoded = address.toUtf8();
    for (const auto &[key, value] : query) {
        encoded += encoded.contains('?') ? '&' : '?';
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return QUrl::fromEncoded(encoded);
}
