#include "ui/web/web_view_page.h"

#include "core/app/link_opener.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWeb, "kestrova.web")

bool WebViewPage::open(const QUrl &url, const QString &title)
{
    const bool opened = LinkOpener::open(url);
    if (!opened)
        qCWarning(lcWeb) << "could not open" << title << url.toString();
    return opened;
}
