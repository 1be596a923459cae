#pragma once

#include <QStringView>

namespace SessionToken {
// Whether a text can be a session token: not empty, visible ASCII only. Anything else (a
// space, CR-LF, NUL, non-ASCII) would bend or break the header it is sent in.
inline bool isWellFormed(QStringView token)
{
    if (token.isEmpty())
        return false;
    for (const QChar c : token)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    return true;
}
} // namespace SessionToken
