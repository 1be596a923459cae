#pragma once

#include <QString>

// File names built from outside text (a title, a student's name) must stay inside the folder
// they are written to.
namespace FileNameCleaner {
// The text without "/", "\", control characters and "..", ready to be part of a file name.
QString clean(const QString &part);
// Whether a whole file name may be written as given: not empty, not "." or "..", and without
// "/", "\" or control characters.
bool isSafe(const QString &fileName);
} // namespace FileNameCleaner
