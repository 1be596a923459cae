#pragma once

#include <QString>

// Lengths and cuts of a text in the characters a reader sees, so an emoji or a surrogate pair
// is never split.
namespace GraphemeText {
qsizetype count(const QString &text);
// The first n characters.
QString left(const QString &text, qsizetype n);
} // namespace GraphemeText
