/*
 * Puts data on the system clipboard, or hands it to an installed handler instead; text takes the
 * same path.
 */
#include "core/app/app_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <stdexcept>

namespace {
AppClipboard::Handler &appClipboardHandler()
{
    static AppClipboard::Handler current;
    return current;
}
} // namespace

void AppClipboard::set(std::unique_ptr<QMimeData> data)
{
    if (appClipboardHandler()) {
        appClipboardHandler()(std::move(data));
        return;
    }
    // Without a QGuiApplication there is no clipboard to ask for, hence the cast first.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()
        : nullptr;
    if (!clipboard)
        throw std::runtime_error("no clipboard");
    // QClipboard takes ownership of the data, so the pointer must let go of it.
    clipboard->setMimeData(data.release());
}

void AppClipboard::setText(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    set(std::move(data));
}

void AppClipboard::setHandlerForTesting(Handler handler)
{
    appClipboardHandler() = std::move(handler);
}
