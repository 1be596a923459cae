#pragma once

#include <QString>

// File names built from outside text (a title, a student's name) must stay inside the folder
// they are written to, read the same in every file manager and fit the file system.
namespace FileNameCleaner {
// What file systems take in one name, with room left for " (2)" and the like.
inline constexpr int maxNameBytes = 200;

// The text without "/", "\", control characters, direction marks, ".." and a leading dot (a
// hidden file), ready to be part of a file name.
QString clean(const QString &part);
// Whether a whole file name may be written as given: not empty, not hidden (no leading dot, so
// neither "." nor ".."), and without "/", "\", control characters or direction marks.
bool isSafe(const QString &fileName);
// The name cut to at most maxBytes of UTF-8, its extension kept, never inside a character.
QString fit(const QString &fileName, int maxBytes = maxNameBytes);
} // namespace FileNameCleaner
