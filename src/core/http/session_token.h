#pragma once

#include <QStringView>

namespace SessionToken {
// The longest token kept: a longer one would ride as a header on every request.
inline constexpr qsizetype maxLength = 4096;

// Whether a text can be a session token: not empty, at most maxLength bytes, visible ASCII
// only. Anything else (a space, a tab, CR-LF, NUL, DEL, non-ASCII) would bend or break the
// header it is sent in.
inline bool isWellFormed(QStringView token)
{
    if (token.isEmpty() || token.size() > maxLength)
        return false;
    for (const QChar c : token)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    return true;
}
} // namespace SessionToken
