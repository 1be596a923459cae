#include "core/app/link_opener.h"

#include <QDesktopServices>

namespace {
LinkOpener::Handler &handler()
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

void LinkOpener::setHandlerForTesting(Handler replacement)
{
    handler() = std::move(replacement);
}
