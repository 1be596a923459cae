/*
 * Swaps in a Qt message handler that stores messages in a list instead of printing them, and puts
 * the previous handler back when the object is destroyed.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the console lines printed while it lives; the data layer reports by console line.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&ConsoleCapture::handle);
    }
    ~ConsoleCapture() { qInstallMessageHandler(m_previous); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // The handler is a plain function with no object to write to, so the list is static and each
    // new capture clears it.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    bool any(const QString &prefix) const
    {
        for (const QString &line : lines())
            if (line.startsWith(prefix))
                return true;
        return false;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        lines().append(message);
    }

    QtMessageHandler m_previous = nullptr;
};
