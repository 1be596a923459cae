#pragma once

#include <QUrl>
#include <functional>

// Opens web pages, telephone links and application schemes in other programs.
class LinkOpener {
public:
    using Handler = std::function<bool(const QUrl &)>;

    static bool open(const QUrl &url);
    // Whether open() would find a program: web links always; other schemes (weixin:, tel:)
    // only where a handler was set up, which this desktop build never does on its own.
    static bool canOpen(const QUrl &url);
    // Tests record the links instead of starting programs.
    static void setHandlerForTesting(Handler handler);
    static void setCanOpenForTesting(Handler check);
};
