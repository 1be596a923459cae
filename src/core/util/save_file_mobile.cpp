#include "core/util/save_file_mobile.h"

#include "core/app/app_paths.h"
#include "core/app/file_revealer.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/worker_thread.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {
// The reasons are shown to the tutor after "导出失败: " and the like: in the app's language.
[[noreturn]] void saveFileMobileFail(const QString &why)
{
    qWarning().noquote() << "file not written:" << why;
    throw std::runtime_error(L()->fileNotWritten().toStdString());
}

QString saveFileMobileNumbered(const QString &fileName, int number)
{
    if (number < 2)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype cut = dot > 0 ? dot : fileName.size();
    return fileName.left(cut) + QStringLiteral(" (%1)").arg(number) + fileName.mid(cut);
}

enum class SaveFileMobileClaim { claimed, taken, failed };

// Gives the written file its name only where no file (nor a link) has it. QFile::rename would
// copy over one that appeared meanwhile, following a link, when its own rename fails.
SaveFileMobileClaim saveFileMobileClaim(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return SaveFileMobileClaim::claimed;
    if (errno == EEXIST)
        return SaveFileMobileClaim::taken;
    // A file system that cannot rename so: a hard link, which never replaces either.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return SaveFileMobileClaim::failed;
    if (::link(source.constData(), target.constData()) == 0) {
        QFile::remove(from);
        return SaveFileMobileClaim::claimed;
    }
    return errno == EEXIST ? SaveFileMobileClaim::taken : SaveFileMobileClaim::failed;
}

QString saveFileMobileWriteNew(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error(L()->fileNoSaveFolder().toStdString());
    // Written whole under a hidden name first, then given its name by a rename that fails
    // rather than replace a file that appeared meanwhile.
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".kestrova-XXXXXX.part")));
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        saveFileMobileFail(temp.errorString());
    temp.close();
    for (int number = 1; number < 1000; ++number) {
        const QString path = QDir(folder).filePath(saveFileMobileNumbered(fileName, number));
        switch (saveFileMobileClaim(temp.fileName(), path)) {
        case SaveFileMobileClaim::claimed: temp.setAutoRemove(false); return path;
        case SaveFileMobileClaim::taken: continue;
        case SaveFileMobileClaim::failed: saveFileMobileFail(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    saveFileMobileFail(QStringLiteral("no free name"));
}

QString saveFileMobileWriteAt(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        saveFileMobileFail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        saveFileMobileFail(file.errorString());
    return path;
}
} // namespace

QCoro::Task<QString> SaveFileMobile::save(QByteArray bytes, QString fileName)
{
    // Named arguments: GCC 12 destroys temporaries passed to a coroutine in a co_await twice.
    const QString folder = AppPaths::exportDir();
    const QString path = co_await saveIn(folder, bytes, fileName);
    co_return path;
}

QCoro::Task<QString> SaveFileMobile::saveIn(QString folder, QByteArray bytes, QString fileName)
{
    if (!FileNameCleaner::isSafe(fileName))
        throw std::runtime_error(L()->fileNameUnusable().toStdString());
    auto write = [folder, name = FileNameCleaner::fit(fileName), bytes] {
        return saveFileMobileWriteNew(folder, name, bytes);
    };
    const QString path = co_await WorkerThread::run(std::move(write));
    co_return path;
}

QCoro::Task<QString> SaveFileMobile::saveAt(QString path, QByteArray bytes)
{
    auto write = [path, bytes] { return saveFileMobileWriteAt(path, bytes); };
    const QString written = co_await WorkerThread::run(std::move(write));
    co_return written;
}

void SaveFileMobile::announce(const QString &path, const QString &lead)
{
    const QString where = L()->fileSavedTo(QDir::toNativeSeparators(path));
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showToastWithAction(lead.isEmpty() ? where : lead + u'\n' + where, L()->fileOpenFolder(),
                                     [path] { FileRevealer::reveal(path); });
}
