#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace SaveFileMobile {
// Writes the bytes as the file of that name in the application-data folder (made when missing,
// an earlier file replaced) and completes, once they are on the disk, with the path written.
// Throws std::runtime_error for an unsafe name or a failed write; callers show their own message.
QCoro::Task<QString> save(QByteArray bytes, QString fileName);
// The same into another folder (pictures go to the user's downloads).
QCoro::Task<QString> saveIn(QString folder, QByteArray bytes, QString fileName);
} // namespace SaveFileMobile
