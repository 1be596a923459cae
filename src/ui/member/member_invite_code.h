#pragma once

#include <QString>
#include <optional>

// The invitation code in a reply of "invite/generate": the text itself, or the "code" query
// parameter of a URL (which wins over the rest). A code is 6 to 64 ASCII letters and digits;
// a URL without a code, or anything else, gives none.
std::optional<QString> extractMemberInviteCode(const QString &text);
