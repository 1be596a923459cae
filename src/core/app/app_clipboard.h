#pragma once

#include <QMimeData>
#include <functional>
#include <memory>

// The system clipboard, with a seam so that tests can read what was put there or make it fail.
class AppClipboard {
public:
    // Takes the data; throws to fail.
    using Handler = std::function<void(std::unique_ptr<QMimeData>)>;

    // Puts the data on the clipboard; throws std::runtime_error where there is none.
    static void set(std::unique_ptr<QMimeData> data);
    static void setText(const QString &text);
    static void setHandlerForTesting(Handler handler);
};
