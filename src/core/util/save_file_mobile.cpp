#include "core/util/save_file_mobile.h"

#include "core/app/app_paths.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/worker_thread.h"

#include <QDir>
#include <QSaveFile>
#include <stdexcept>

namespace {
QString saveFileMobileWrite(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error("no folder to save to");
    const QString path = QDir(folder).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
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
        throw std::runtime_error("unsafe file name");
    auto write = [folder, fileName, bytes] { return saveFileMobileWrite(folder, fileName, bytes); };
    const QString path = co_await WorkerThread::run(std::move(write));
    co_return path;
}
