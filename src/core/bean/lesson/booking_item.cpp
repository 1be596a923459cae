/*
 * Turns one booking object of a reply into a BookingItem and formats it for display. Reading is
 * strict about the start, the end and the hours, where a bad value raises JsonConvertError and no
 * item comes back, and lenient about the colour, which is simply left empty. The two text methods
 * work only on the fields that fromMap filled.
 */
#include "core/bean/lesson/booking_item.h"

#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"

#include <QLocale>
#include <cmath>

namespace {
// Milliseconds as a number or as numeric text.
QDateTime bookingTimeOf(const QJsonObject &map, const QString &key, bool required)
{
    // Whole numbers are taken as integers and do not pass through a double; a fraction is cut off,
    // so 1700000000000.7 becomes 1700000000000. Infinite or NaN values fall through to the failure
    // branch.
    const QJsonValue value = map.value(key);
    bool ok = false;
    qint64 ms = 0;
    if (value.isDouble() && std::isfinite(value.toDouble())) {
        ms = JsonRead::isInteger(value) ? value.toInteger() : qint64(value.toDouble());
        ok = true;
    } else if (value.isString()) {
        ms = value.toString().trimmed().toLongLong(&ok);
    }
    if (!ok) {
        if (required)
            throw JsonConvertError(QStringLiteral("booking ") + key + QStringLiteral(" is not a time: ")
                                   + JsonRead::describe(value));
        return {};
    }
    // Gives a date in local time, which is why timeStr() can print hours and minutes without
    // converting them.
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// Without the 0x prefix the text is read as decimal: "0xFF2196F3" and "4280391411" give the same
// colour, while "FF2196F3" gives none. The result needs 64 bits because an opaque ARGB value
// exceeds a signed 32-bit int.
std::optional<qint64> bookingColorOf(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    bool ok = false;
    qint64 color = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        color = text.mid(2).toLongLong(&ok, 16);
    else
        color = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(color) : std::nullopt;
}
} // namespace

BookingItem BookingItem::fromMap(const QJsonObject &map)
{
    BookingItem item;
    item.lessonId = JsonRead::toText(map.value(QStringLiteral("lessonId"))).value_or(QString());
    const QJsonValue title = map.value(QStringLiteral("title"));
    // Only a missing or null title gets the localized default; other values go through their text
    // form.
    item.title = title.isUndefined() || title.isNull() ? L()->bookingTitle() : JsonRead::textForm(title);
    item.startTime = bookingTimeOf(map, QStringLiteral("startTime"), true);
    item.endTime = bookingTimeOf(map, QStringLiteral("endTime"), true);
    const std::optional<double> hours = JsonRead::toDouble(map.value(QStringLiteral("lessonHour")));
    if (!hours)
        throw JsonConvertError(QStringLiteral("booking lessonHour is not a number: ")
                               + JsonRead::describe(map.value(QStringLiteral("lessonHour"))));
    item.lessonHour = *hours;
    item.memberName = JsonRead::toText(map.value(QStringLiteral("memberName"))).value_or(QString());
    item.memberColor = bookingColorOf(map.value(QStringLiteral("memberColor")));
    // Read to refuse a broken reply, not kept.
    if (map.contains(QStringLiteral("createDate")))
        bookingTimeOf(map, QStringLiteral("createDate"), false);
    return item;
}

QString BookingItem::timeStr() const
{
    return DateTimeUtil::formatLocaleDateWithWeekday(startTime) + QStringLiteral("  ")
           + startTime.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ")
           + endTime.toString(QStringLiteral("HH:mm"));
}

QString BookingItem::hoursText() const
{
    // The bound keeps the cast within qint64 and sends infinity to the general branch. So 2.0
    // prints "2" and 1.5 goes on to the shortest form.
    if (lessonHour == std::trunc(lessonHour) && std::abs(lessonHour) < 1e15)
        return QString::number(qint64(lessonHour));
    return QString::number(lessonHour, 'g', QLocale::FloatingPointShortest);
}
