// The module behind WebEngineView: the only code that links Qt WebEngine.
#include "ui/web/web_engine_view.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>
#include <unistd.h>

// The engine's own start-up (exported by Qt WebEngine Core, declared in its private headers):
// it makes the graphics context the engine shares. It runs by itself only when the engine is
// linked into the program, before the application object exists; opened later, as here, the
// first view would find no context and crash.
namespace QtWebEngineCore {
void initialize();
}

namespace {
// The sandbox of a user other than root needs user namespaces; where the system forbids them,
// the engine would end the whole program as it starts.
bool webEngineSandboxUsable()
{
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    for (const char *knob : {"/proc/sys/kernel/unprivileged_userns_clone", "/proc/sys/user/max_user_namespaces"}) {
        QFile file(QString::fromLatin1(knob));
        if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "0")
            return false;
    }
    return true;
}

class EngineView : public QWebEngineView, public WebEngineView {
public:
    EngineView(QWidget *parent, Listener listener)
        : QWebEngineView(parent)
        , m_listener(std::move(listener))
    {
        connect(this, &QWebEngineView::loadStarted, this, [this] {
            if (m_listener.loadStarted)
                m_listener.loadStarted();
        });
        // A load that a newer one replaced ends "stopped", not failed.
        connect(page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
            if (!m_listener.loadEnded)
                return;
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus: return;
            case QWebEngineLoadingInfo::LoadSucceededStatus: m_listener.loadEnded(LoadEnd::succeeded, info.url()); return;
            case QWebEngineLoadingInfo::LoadFailedStatus: m_listener.loadEnded(LoadEnd::failed, info.url()); return;
            case QWebEngineLoadingInfo::LoadStoppedStatus: m_listener.loadEnded(LoadEnd::stopped, info.url()); return;
            }
        });
        connect(page(), &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    if (status != QWebEnginePage::NormalTerminationStatus && m_listener.engineFailed)
                        m_listener.engineFailed();
                });
    }

    QWidget *widget() override { return this; }
    void load(const QUrl &url) override { QWebEngineView::load(url); }
    QUrl url() const override { return QWebEngineView::url(); }
    QString pageTitle() const override { return QWebEngineView::title(); }
    void runJavaScript(const QString &script) override { page()->runJavaScript(script); }

protected:
    // A link meant for another window opens here: the page has only this one.
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return this; }

private:
    Listener m_listener;
};
} // namespace

extern "C" Q_DECL_EXPORT WebEngineView *kestrovaWebEngineView(QWidget *parent, WebEngineView::Listener listener)
{
    // Once a process: the answer cannot change while it runs.
    static const bool usable = [] {
        // The engine's sandbox refuses the root user (a CI machine, a container): without it
        // there, rather than no page at all. Elsewhere it stays on.
        if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (!webEngineSandboxUsable()) {
            qWarning("kestrova.web: the web engine's sandbox cannot run here (no user namespaces)");
            return false;
        }
        QtWebEngineCore::initialize();
        return true;
    }();
    return usable ? new EngineView(parent, std::move(listener)) : nullptr;
}
