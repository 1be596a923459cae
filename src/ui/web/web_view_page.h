#pragma once

#include "ui/routers/page.h"

#include <QUrl>

// A legal or product page. No web engine ships with the application: the page shows its
// title and address and opens the address in the system browser; the address can be selected
// and copied. Escape and the back arrow close it.
class WebViewPage : public Page {
    Q_OBJECT
public:
    WebViewPage(QUrl url, const QString &title, QWidget *parent = nullptr);

    // Pushed over the current screen; returns at once.
    static void open(const QUrl &url, const QString &title);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QUrl m_url;
};
