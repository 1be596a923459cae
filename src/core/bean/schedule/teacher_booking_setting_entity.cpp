/*
 * Reads the booking rules, writes them back and words the minimum notice. Reading starts from a
 * freshly built record and offers each field's own initial value as the fallback, so the defaults
 * are set in one place, the member initialisers.
 */
#include "core/bean/schedule/teacher_booking_setting_entity.h"

#include "core/bean/schedule/lenient_int.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"

namespace {
// The fallback stands in for a missing or unreadable value; "45" gives 45 and 30.9 is cut to 30.
int bookingSettingEntityIntOr(const QJsonObject &json, QStringView key, int fallback)
{
    return int(LenientInt::parse(json.value(key)).value_or(fallback));
}
} // namespace

TeacherBookingSettingEntity TeacherBookingSettingEntity::fromJson(const QJsonObject &json)
{
    TeacherBookingSettingEntity setting;
    setting.id = JsonRead::toText(json.value(u"id"));
    setting.bookingEnabled = bookingSettingEntityIntOr(json, u"bookingEnabled", setting.bookingEnabled);
    setting.bookingMinAdvanceMinutes
        = bookingSettingEntityIntOr(json, u"bookingMinAdvanceMinutes", setting.bookingMinAdvanceMinutes);
    setting.scheduleStartMinute = bookingSettingEntityIntOr(json, u"scheduleStartMinute", setting.scheduleStartMinute);
    setting.scheduleEndMinute = bookingSettingEntityIntOr(json, u"scheduleEndMinute", setting.scheduleEndMinute);
    return setting;
}

QJsonObject TeacherBookingSettingEntity::toJson() const
{
    QJsonObject json { { QStringLiteral("bookingEnabled"), bookingEnabled },
        { QStringLiteral("bookingMinAdvanceMinutes"), bookingMinAdvanceMinutes },
        { QStringLiteral("scheduleStartMinute"), scheduleStartMinute },
        { QStringLiteral("scheduleEndMinute"), scheduleEndMinute } };
    // Without an id the key is left out altogether, not sent as null.
    if (id)
        json.insert(u"id", *id);
    return json;
}

QString TeacherBookingSettingEntity::minAdvanceLabel() const
{
    const auto texts = L();
    const int minutes = bookingMinAdvanceMinutes;
    // This test must come first: 0 divides evenly by 1440 and would otherwise read as 0 days.
    if (minutes < 1)
        return texts->commonNoLimit();
    // The largest unit that divides evenly wins: 2880 reads as 2 days, 1500 as 25 hours, and 90
    // stays 90 minutes.
    if (minutes % 1440 == 0)
        return texts->lessonDaysValue(minutes / 1440);
    if (minutes % 60 == 0)
        return texts->durationHours(minutes / 60);
    return texts->durationMinutes(minutes);
}
