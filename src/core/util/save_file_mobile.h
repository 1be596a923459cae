#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// Every file the app hands the tutor is written here: where the tutor will look, never over an
// earlier file without asking, off the window's thread, and announced with where it went.
namespace SaveFileMobile {
// Writes the bytes into the export folder (`AppPaths::exportDir`, made when missing) under the
// name cut to a safe length (`FileNameCleaner::fit`), or "name (2).ext" and so on where that is
// taken, and completes, once they are on the
// disk, with the path written. Throws std::runtime_error for an unsafe name or a failed write;
// callers show their own message.
QCoro::Task<QString> save(QByteArray bytes, QString fileName);
// The same into another folder (pictures go to the user's downloads).
QCoro::Task<QString> saveIn(QString folder, QByteArray bytes, QString fileName);
// Writes at a path the tutor chose in a save dialog, which asked before replacing a file;
// readable by the owner only. Throws as save.
QCoro::Task<QString> saveAt(QString path, QByteArray bytes);
// A toast saying where the file went (after `lead`, when given), long enough to read, with a
// button that shows it in its folder.
void announce(const QString &path, const QString &lead = {});
} // namespace SaveFileMobile
