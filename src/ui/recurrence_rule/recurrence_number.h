#pragma once

#include <QString>
#include <algorithm>

// The numbers typed into the repeat editors (intervals, counts): digits read as a whole
// number, 1 when the text is empty or no number, then kept within 1..999.
namespace RecurrenceNumber {
constexpr int minimum = 1;
constexpr int maximum = 999;

inline int fromText(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        // A run of digits too long for a number is still far above the limit.
        const bool digits = !text.isEmpty()
                            && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
        return digits ? maximum : minimum;
    }
    return int(std::clamp<qlonglong>(value, minimum, maximum));
}
} // namespace RecurrenceNumber
