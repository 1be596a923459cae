#pragma once

#include <QString>
#include <QUrl>

// The legal and product pages. No web engine ships with the application, so the page opens
// in the system browser; the title is what the browser tab will show.
class WebViewPage {
public:
    static bool open(const QUrl &url, const QString &title);
};
