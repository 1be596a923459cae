#pragma once

#include <QJsonValue>
#include <optional>

// The integer reader of the hand-read records: an integer stays, another number is cut
// toward zero, anything else is read as decimal integer text or gives nothing.
namespace LenientInt {
std::optional<qint64> parse(const QJsonValue &value);
} // namespace LenientInt
