#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// An embedded web view. It lives in a module of its own (kestrova_web_engine, the only code
// linking Qt WebEngine), opened when the first web page is: linked into the program, the
// engine would be loaded at every start for the few who open a legal page.
class WebEngineView {
public:
    enum class LoadEnd { succeeded, failed, stopped };
    struct Listener {
        std::function<void()> loadStarted;
        // With the address that loaded or failed.
        std::function<void(LoadEnd, const QUrl &)> loadEnded;
        // The engine's process ended abnormally or never started (sandbox, graphics).
        std::function<void()> engineFailed;
    };

    virtual ~WebEngineView() = default;
    // The view itself, a child of the widget it was made over, which deletes it.
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual QString pageTitle() const = 0;
    virtual void runJavaScript(const QString &script) = 0;

    // Opens the module and makes a view over `parent`; nothing where the engine cannot run
    // here (its sandbox refused). Throws std::runtime_error when the module cannot be opened.
    static WebEngineView *create(QWidget *parent, Listener listener);
    // Tests point it at a module that is not there.
    static void setModuleForTesting(const QString &path);
};

// The module's one entry point, looked up by this name.
extern "C" {
using KestrovaWebEngineViewFactory = WebEngineView *(QWidget *parent, WebEngineView::Listener listener);
}
