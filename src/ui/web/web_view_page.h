#pragma once

#include "ui/routers/page.h"

#include <QUrl>

// A legal or product page. No web engine ships with the application: the page shows its
// title and address and opens the address in the system browser.
class WebViewPage : public Page {
    Q_OBJECT
public:
    WebViewPage(QUrl url, const QString &title, QWidget *parent = nullptr);

    // Pushed over the current screen; returns at once.
    static void open(const QUrl &url, const QString &title);

private:
    QUrl m_url;
};
