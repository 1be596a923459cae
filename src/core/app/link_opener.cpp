#include "core/app/link_opener.h"

#include <QDesktopServices>

namespace {
LinkOpener::Handler &handler()
{
    static LinkOpener::Handler current;
    return current;
}

LinkOpener::Handler &canOpenCheck()
{
    static LinkOpener::Handler current;
    return current;
}
} // namespace

bool LinkOpener::open(const QUrl &url)
{
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

bool LinkOpener::canOpen(const QUrl &url)
{
    if (canOpenCheck())
        return canOpenCheck()(url);
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void LinkOpener::setHandlerForTesting(Handler replacement)
{
    handler() = std::move(replacement);
}

void LinkOpener::setCanOpenForTesting(Handler check)
{
    canOpenCheck() = std::move(check);
}
