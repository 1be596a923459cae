#pragma once

#include <QUrl>
#include <functional>

// Opens web pages, telephone links and application schemes in other programs.
class LinkOpener {
public:
    using Handler = std::function<bool(const QUrl &)>;

    static bool open(const QUrl &url);
    // Tests record the links instead of starting programs.
    static void setHandlerForTesting(Handler handler);
};
