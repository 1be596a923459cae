#pragma once

#include <QString>
#include <functional>

// Shows a file selected in the desktop's file manager, or its folder where no file manager
// answers. Returns at once: the outcome is neither awaited nor reported.
class FileRevealer {
public:
    using Handler = std::function<void(const QString &path)>;

    static void reveal(const QString &path);
    // Tests record the paths instead of asking the desktop.
    static void setHandlerForTesting(Handler handler);
};
