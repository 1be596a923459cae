#include "core/util/save_file_mobile.h"

#include "core/app/app_paths.h"
#include "core/l10n/app_localizations.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/worker_thread.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <stdexcept>

namespace {
QString saveFileMobileWrite(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    // The reason is shown to the tutor after "导出失败: " and the like: in the app's language.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error(L()->fileNoSaveFolder().toStdString());
    const QString path = QDir(folder).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << "file not written:" << file.errorString();
        throw std::runtime_error(L()->fileNotWritten().toStdString());
    }
    return path;
}
} // namespace

QCoro::Task<QString> SaveFileMobile::save(QByteArray bytes, QString fileName)
{
    // Named arguments: GCC 12 destroys temporaries passed to a coroutine in a co_await twice.
    const QString folder = AppPaths::appDataDir();
    const QString path = co_await saveIn(folder, bytes, fileName);
    co_return path;
}

QCoro::Task<QString> SaveFileMobile::saveIn(QString folder, QByteArray bytes, QString fileName)
{
    if (!FileNameCleaner::isSafe(fileName))
        throw std::runtime_error(L()->fileNameUnusable().toStdString());
    auto write = [folder, fileName, bytes] { return saveFileMobileWrite(folder, fileName, bytes); };
    const QString path = co_await WorkerThread::run(std::move(write));
    co_return path;
}
