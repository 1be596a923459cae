#include "ui/web/web_engine_view.h"

#include "core/util/runtime_library.h"

namespace {
QString &webEngineModulePath()
{
    static QString path = QStringLiteral(KESTROVA_WEB_ENGINE_MODULE);
    return path;
}
} // namespace

WebEngineView *WebEngineView::create(QWidget *parent, Listener listener)
{
    // The library stays loaded after `module` goes (QLibrary never unloads on its own).
    RuntimeLibrary module(webEngineModulePath());
    auto *make = module.function<KestrovaWebEngineViewFactory>("kestrovaWebEngineView");
    return make(parent, std::move(listener));
}

void WebEngineView::setModuleForTesting(const QString &path)
{
    webEngineModulePath() = path.isEmpty() ? QStringLiteral(KESTROVA_WEB_ENGINE_MODULE) : path;
}
