#pragma once

#include "ui/routers/page.h"
#include "ui/web/web_engine_view.h"

#include <QUrl>

class LoadStateLayout;
class QLabel;
class Spinner;

// A legal or product page in an embedded web view under its title. Links are followed inside
// it; a page that fails to load says so with a retry. Where the web engine cannot start, the
// page says so and offers the system browser. It closes with no result.
class WebViewPage : public Page {
    Q_OBJECT
public:
    WebViewPage(QUrl url, const QString &title, QWidget *parent = nullptr);
    ~WebViewPage() override;

    // Pushed over the current screen; returns at once.
    static void open(const QUrl &url, const QString &title);

    QUrl url() const { return m_url; }
    // The embedded view, made once the page was first painted; nothing where the engine could
    // not be opened.
    WebEngineView *engine() const { return m_engine; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class EngineStart { waiting, queued, started };

    void startEngine();
    QWidget *unavailableView();
    void showUnavailable();
    void openInBrowser();
    void loadEnded(WebEngineView::LoadEnd end, const QUrl &url);

    QUrl m_url;
    QUrl m_failed;
    Spinner *m_loading;
    LoadStateLayout *m_body = nullptr;
    QLabel *m_unavailableText = nullptr;
    QWidget *m_host = nullptr;
    QObject *m_paintWitness = nullptr;
    WebEngineView *m_engine = nullptr;
    EngineStart m_engineStart = EngineStart::waiting;
};
