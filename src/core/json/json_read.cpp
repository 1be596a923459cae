/*
 * Reads loosely typed JSON values as integers, reals, flags, texts, local date-times and colours,
 * mostly giving an empty optional when a value does not fit. Strings and flags pass through
 * textForm() before being parsed, so "12" and 12 give the same integer. Times in milliseconds go
 * through fromMs(), which reuses earlier results from a per-thread table while a RepeatedTimes
 * lives and converts afresh otherwise.
 */
#include "core/json/json_read.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <memory>

namespace {
// The whole text must be an integer within 64 bits: "12.0" fails here, and toInt() then tries it
// as a real.
std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    const qint64 result = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(result) : std::nullopt;
}

std::optional<double> parseReal(const QString &text)
{
    bool ok = false;
    const double result = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
}

std::optional<qint64> truncated(double value)
{
    // Beyond ±2^63 a cut toward zero has no integer to land on.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e18)
        return std::nullopt;
    // 3.9 gives 3 and -3.9 gives -3. The test above must come first, since casting a double
    // outside the range of qint64 is undefined.
    return static_cast<qint64>(std::trunc(value));
}

std::optional<QDateTime> writable(const QDateTime &value)
{
    return JsonRead::isWritableDateTime(value) ? std::optional<QDateTime>(value) : std::nullopt;
}

// The times read while a RepeatedTimes lives, by milliseconds, two to a hash. A slot's key
// holds the milliseconds and the round it was written in; a new outermost RepeatedTimes
// starts a new round. Small slots: the table is looked up at random, and a miss in the
// processor's cache would cost much of what it saves.
struct TimeSlot {
    // Zero marks an empty slot: rounds in use start at 1, so no key looked up is zero.
    quint64 key = 0;
    QDateTime local;
};
// Within one line of the processor's cache.
struct alignas(2 * sizeof(TimeSlot)) TimePair {
    TimeSlot slot[2];
};

struct TimeCache {
    static constexpr int kPairBits = 12;
    static constexpr std::size_t kPairs = std::size_t(1) << kPairBits;
    static constexpr int kMsBits = 50; // holds the milliseconds fromMs accepts, made positive
    // 64 - 50 leaves 14 bits, so 16384 round numbers, with 0 kept for empty slots.
    static constexpr quint64 kRounds = quint64(1) << (64 - kMsBits);
    // Made by the thread's first RepeatedTimes and kept until the thread ends: 4096 pairs, room
    // for 8192 times.
    std::unique_ptr<TimePair[]> pairs;
    quint64 round = 0;
    // How many RepeatedTimes are alive on this thread; at zero the table is neither read nor
    // written.
    int open = 0;

    // The two slots a time may be in.
    TimeSlot *pairOf(qint64 ms)
    {
        if (!open)
            return nullptr;
        // The product wraps at 64 bits and its top 12 bits form an index from 0 to 4095, which
        // fits kPairs.
        return pairs[(quint64(ms) * 0x9E3779B97F4A7C15ULL) >> (64 - kPairBits)].slot;
    }
    quint64 keyOf(qint64 ms) const
    {
        // Adding 2^49 makes accepted times positive and below 2^50, so they cannot spill into the
        // round's bits. In round 3, -1 ms gives 3 * 2^50 + 2^49 - 1.
        return (round << kMsBits) | quint64(ms + (qint64(1) << (kMsBits - 1)));
    }
};
thread_local TimeCache timeCache;

std::optional<QDateTime> fromMs(qint64 ms)
{
    // Far beyond year 9999 either way; keeps the conversion clear of overflow.
    constexpr qint64 limitMs = 400'000'000'000'000LL;
    // 2^49 is about 5.63e14, above the limit of 4e14. A larger limit would need more bits for the
    // milliseconds, or keys of different times could coincide.
    static_assert(limitMs < (qint64(1) << (TimeCache::kMsBits - 1)));
    if (ms > limitMs || ms < -limitMs)
        return std::nullopt;
    TimeCache &cache = timeCache;
    TimeSlot *pair = cache.pairOf(ms);
    const quint64 key = cache.keyOf(ms);
    if (pair) {
        if (pair[0].key == key)
            return pair[0].local;
        if (pair[1].key == key)
            return pair[1].local;
    }
    // Already in local time: the year is read without a second conversion.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    // An invalid result counts as year 0 and is refused below. Refused times are not stored, so
    // they are converted again when they recur.
    const int year = local.isValid() ? local.date().year() : 0;
    if (year < 1 || year > 9999)
        return std::nullopt;
    if (pair) {
        // The first time to reach a pair in a round keeps slot 0 until the round ends; later ones
        // overwrite slot 1. A slot 0 left from an older round is free to take.
        TimeSlot &slot = pair[0].key >> TimeCache::kMsBits == cache.round ? pair[1] : pair[0];
        slot.key = key;
        slot.local = local;
    }
    return local;
}
} // namespace

JsonRead::RepeatedTimes::RepeatedTimes()
{
    TimeCache &cache = timeCache;
    // Nested objects only raise the count, so they share the outer one's round and its stored
    // times.
    if (cache.open++)
        return;
    if (!cache.pairs)
        cache.pairs = std::make_unique<TimePair[]>(TimeCache::kPairs);
    // A new round number makes earlier keys stop matching at once, without clearing 8192 slots.
    if (++cache.round == TimeCache::kRounds) {
        // Rounds count in the key's top bits: before one comes again, every slot is emptied.
        for (std::size_t i = 0; i < TimeCache::kPairs; ++i)
            cache.pairs[i] = TimePair();
        cache.round = 1;
    }
}

JsonRead::RepeatedTimes::~RepeatedTimes()
{
    // Must run on the thread that made the object, because the count is per thread.
    --timeCache.open;
}

bool JsonRead::isInteger(const QJsonValue &value)
{
    // QJsonValue has one number type; the CBOR form tells integers from reals.
    return QCborValue::fromJsonValue(value).isInteger();
}

QString JsonRead::textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        if (isInteger(value))
            return QString::number(value.toInteger());
        const double number = value.toDouble();
        // A whole number not held as an integer keeps a ".0": 1e20 gives
        // "100000000000000000000.0". From 1e21 on, the shortest form below is used.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e21)
            return QString::number(number, 'f', 0) + QStringLiteral(".0");
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and missing values look like the text "null" here, so toBool(), toText() and the number
    // readers test for them first.
    return QStringLiteral("null");
}

// Gives kind and size but not content, so messages do not repeat reply data: 12.5 is "number of 4
// characters".
QString JsonRead::describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return QStringLiteral("text of %1 characters").arg(value.toString().size());
    case QJsonValue::Double:
        return QStringLiteral("number of %1 characters").arg(textForm(value).size());
    case QJsonValue::Bool:
        return QStringLiteral("flag");
    case QJsonValue::Object:
        return QStringLiteral("map of %1 keys").arg(value.toObject().size());
    case QJsonValue::Array:
        return QStringLiteral("list of %1 elements").arg(value.toArray().size());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

std::optional<qint64> JsonRead::toInt(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // Integers skip the detour through a double, which would lose digits above 2^53.
    if (value.isDouble())
        return isInteger(value) ? std::optional<qint64>(value.toInteger())
                                : truncated(value.toDouble());
    // Integer parsing goes first to keep long ids exact. "12.7" fails it and is cut to 12, while a
    // flag's "true" fails both and gives nothing.
    const QString text = textForm(value);
    if (const auto integer = parseInteger(text))
        return integer;
    if (const auto real = parseReal(text))
        return truncated(*real);
    return std::nullopt;
}

std::optional<double> JsonRead::toDouble(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    return parseReal(textForm(value));
}

bool JsonRead::isSuccess(const QJsonValue &value)
{
    return toBool(value).value_or(false);
}

// Stricter than isSuccess(): 1, "1" and "true" do not count, just a JSON true.
bool JsonRead::isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

std::optional<bool> JsonRead::toBool(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QString text = textForm(value);
    if (text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("0"))
        return false;
    // Other values mean false, not nothing: 2, "yes" and "TRUE" all end here.
    return text == QLatin1String("true");
}

std::optional<QString> JsonRead::toText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return textForm(value);
}

std::optional<QDateTime> JsonRead::toDateTime(const QJsonValue &value)
{
    if (value.isDouble()) {
        if (isInteger(value))
            return fromMs(value.toInteger());
        const double number = value.toDouble();
        // A real counts only when whole; 1.5 gives nothing instead of being cut to 1.
        const auto ms = number == std::trunc(number) ? truncated(number) : std::nullopt;
        return ms ? fromMs(*ms) : std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Comes before the ISO reading, so "2024" means 2024 ms after the epoch, not a year.
    if (const auto ms = parseInteger(text))
        return fromMs(*ms);
    // ISO-8601 with "T" or a space between date and time; a zone makes it an instant.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Text without a zone is taken as local time; text with "Z" or an offset is converted to it.
    return writable(parsed.timeSpec() == Qt::LocalTime ? parsed : parsed.toLocalTime());
}

bool JsonRead::isWritableDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return false;
    // The year is judged in local time: two hours ahead of UTC, 9999-12-31T23:00Z already falls in
    // year 10000 and is refused.
    const int year = value.toLocalTime().date().year();
    return year >= 1 && year <= 9999;
}

std::optional<QColor> JsonRead::toColor(const QJsonValue &value)
{
    std::optional<qint64> argb;
    if (value.isDouble()) {
        if (isInteger(value))
            argb = value.toInteger();
    } else if (value.isString()) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Hex needs its "0x" prefix; "FF00FF00" without it is tried as decimal and fails.
        const qint64 parsed = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                  ? text.mid(2).toLongLong(&ok, 16)
                                  : text.toLongLong(&ok, 10);
        if (ok)
            argb = parsed;
    }
    if (!argb)
        return std::nullopt;
    // Keeps the low 32 bits, so a negative signed value works: -16777216 becomes 0xFF000000,
    // opaque black. The top byte is alpha, so 0x00FF00 is fully transparent.
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint64>(*argb) & 0xFFFFFFFFu));
}
