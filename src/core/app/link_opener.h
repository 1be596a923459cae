#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens web pages, telephone links and application schemes in other programs.
class LinkOpener {
public:
    using Handler = std::function<bool(const QUrl &)>;
    // The desktop's default program for a scheme ("tel"), empty when it has none.
    using SchemeHandlerQuery = std::function<QString(const QString &scheme)>;

    static bool open(const QUrl &url);
    // Whether open() would find a program: web links always; other schemes (tel:, mailto:,
    // weixin:) when the desktop names a default program for them (xdg-mime).
    static bool canOpen(const QUrl &url);
    // Tests record the links instead of starting programs, and say which schemes have a program.
    static void setHandlerForTesting(Handler handler);
    static void setSchemeHandlerQueryForTesting(SchemeHandlerQuery query);
};
