/*
 * Reads and writes a weekly rest period and words its times and weekday. The start has to be read
 * before the end, because a missing end is worked out from it. Both ends of the time label go
 * through formatMinute, so they share one format.
 */
#include "core/bean/schedule/teacher_rest_time_entity.h"

#include "core/bean/schedule/lenient_int.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"

#include <algorithm>

TeacherRestTimeEntity TeacherRestTimeEntity::fromJson(const QJsonObject &json)
{
    TeacherRestTimeEntity rest;
    rest.id = JsonRead::toText(json.value(u"id"));
    rest.weekday = int(LenientInt::parse(json.value(u"weekday")).value_or(rest.weekday));
    rest.startMinute
        = int(LenientInt::parse(json.value(u"startMinute")).value_or(rest.startMinute));
    // A fixed default end would put the end before any start after one o'clock.
    const int oneHourLater = std::min(rest.startMinute + 60, 24 * 60);
    // Without an end, a start at 780 (13:00) gives 840, while one at 1410 (23:30) is held to 1440,
    // the end of the day. An end that can be read is taken as sent, with no such limit.
    rest.endMinute = int(LenientInt::parse(json.value(u"endMinute")).value_or(oneHourLater));
    return rest;
}

QJsonObject TeacherRestTimeEntity::toJson() const
{
    QJsonObject json { { QStringLiteral("weekday"), weekday },
        { QStringLiteral("startMinute"), startMinute },
        { QStringLiteral("endMinute"), endMinute } };
    // A period not yet saved has no id, and its JSON then has no such key.
    if (id)
        json.insert(u"id", *id);
    return json;
}

QString TeacherRestTimeEntity::timeLabel() const
{
    return formatMinute(startMinute) + u'-' + formatMinute(endMinute);
}

QString TeacherRestTimeEntity::weekdayLabel() const
{
    const auto texts = L();
    switch (weekday) {
    case 1:
        return texts->tableSettingWeekdayMon();
    case 2:
        return texts->tableSettingWeekdayTue();
    case 3:
        return texts->tableSettingWeekdayWed();
    case 4:
        return texts->tableSettingWeekdayThu();
    case 5:
        return texts->tableSettingWeekdayFri();
    case 6:
        return texts->tableSettingWeekdaySat();
    case 7:
        return texts->tableSettingWeekdaySun();
    default:
        return {};
    }
}

QString TeacherRestTimeEntity::formatMinute(int minutes)
{
    const int hours = minutes / 60;
    // The remainder takes the sign of the dividend in C++, so -30 % 60 is -30; adding 60 and
    // reducing again keeps the minute part within 0 to 59.
    const int rest = ((minutes % 60) + 60) % 60;
    // Both parts are padded to two digits: 545 splits into 9 and 5 and reads "09:05".
    return QString::number(hours).rightJustified(2, u'0') + u':'
        + QString::number(rest).rightJustified(2, u'0');
}
