/*
 * Opens links through the desktop and tells beforehand whether a program would take them. Two
 * function-local statics hold the replacements set for testing; while one is empty, the real
 * desktop call is made instead. canOpen() answers web links at once and starts a process only for
 * other schemes.
 */
#include "core/app/link_opener.h"

#include <QDesktopServices>
#include <QProcess>

namespace {
LinkOpener::Handler &handler()
{
    static LinkOpener::Handler current;
    return current;
}

LinkOpener::SchemeHandlerQuery &schemeQuery()
{
    static LinkOpener::SchemeHandlerQuery current;
    return current;
}

// Asked when the tutor taps, so a desktop that does not answer must not hold the window long.
constexpr int queryTimeoutMs = 3000;

// A program with fixed arguments, never a shell: the scheme is one QUrl accepted.
QString desktopSchemeHandler(const QString &scheme)
{
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("x-scheme-handler/") + scheme});
    // This also fails when xdg-mime could not be started. After a timeout the process is killed
    // and waited for again, so it does not outlive query; the two waits take at most about 6
    // seconds together.
    if (!query.waitForFinished(queryTimeoutMs)) {
        query.kill();
        query.waitForFinished(queryTimeoutMs);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // The output ends in a line break; trimming it lets blank output count as no program.
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}
} // namespace

bool LinkOpener::open(const QUrl &url)
{
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

bool LinkOpener::canOpen(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    // Checked before the query, so a relative link such as "page.html" never starts a process.
    if (scheme.isEmpty() || !url.isValid())
        return false;
    const QString program = schemeQuery() ? schemeQuery()(scheme) : desktopSchemeHandler(scheme);
    return !program.isEmpty();
}

void LinkOpener::setHandlerForTesting(Handler replacement)
{
    handler() = std::move(replacement);
}

void LinkOpener::setSchemeHandlerQueryForTesting(SchemeHandlerQuery query)
{
    schemeQuery() = std::move(query);
}
