#pragma once

#include <QString>

// Preference keys of the students' screens.
namespace MemberPrefs {
// The student-tag library as last read or written: a JSON array of tag objects.
inline const QString memberTagsCache = QStringLiteral("member_tags_cache");
} // namespace MemberPrefs
