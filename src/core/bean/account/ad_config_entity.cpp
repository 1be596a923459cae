/*
 * Writes the ad limits as a JSON object, each under a key spelled like its member. An untouched
 * entity therefore writes its defaults, such as 4 for splashInterval and 8 for splashDailyLimit.
 */
#include "core/bean/account/ad_config_entity.h"

#include "core/json/json_field_writer.h"

QJsonObject AdConfigEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"splashEnable", splashEnable)
        .add(u"splashInterval", splashInterval)
        .add(u"splashIntervalMinute", splashIntervalMinute)
        .add(u"splashDailyLimit", splashDailyLimit)
        .add(u"finishLessonAdEnable", finishLessonAdEnable)
        .add(u"finishLessonAdDailyLimit", finishLessonAdDailyLimit)
        .add(u"finishLessonAdIntervalMinute", finishLessonAdIntervalMinute)
        .object();
}
