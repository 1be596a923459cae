/*
 * Maps one past lesson between JSON and the record, and formats its time and deducted hours for
 * display. The formatting methods cope with absent fields themselves, so callers need no check
 * beforehand: without a start or an end the time text is empty, and without hours the text is
 * "0.0".
 */
#include "core/bean/lesson/lesson_record_entity.h"

#include <QLocale>

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"
#include "core/util/date_time_util.h"

LessonRecordEntity LessonRecordEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    LessonRecordEntity record;
    in.field(u"id", record.id);
    in.field(u"title", record.title);
    in.field(u"color", record.color);
    in.field(u"startTime", record.startTime);
    in.field(u"endTime", record.endTime);
    in.field(u"state", record.state);
    in.field(u"reduceHour", record.reduceHour);
    in.field(u"reason", record.reason);
    in.field(u"billingType", record.billingType);
    return record;
}

QJsonObject LessonRecordEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"id", id)
        .add(u"title", title)
        .add(u"color", color)
        .add(u"startTime", startTime)
        .add(u"endTime", endTime)
        .add(u"state", state)
        .add(u"reduceHour", reduceHour)
        .add(u"reason", reason)
        .add(u"billingType", billingType)
        .object();
}

QString LessonRecordEntity::getLessonRecordTimeStr() const
{
    if (!startTime || !endTime)
        return {};
    const QString locale = DateTimeUtil::textLocaleName();
    using Format = DateTimeUtil::Format;
    // Captures the locale by reference, which is fine as long as the lambda is used only within
    // this method. All three parts thus share one locale.
    const auto skeleton = [&locale](const char *name) {
        return Format { Format::Kind::Skeletons, { QString::fromLatin1(name) }, locale };
    };
    return skeleton("yMMMEd").format(*startTime) + QStringLiteral(" · ")
        + skeleton("jm").format(*startTime) + QStringLiteral(" ～ ")
        + skeleton("Hm").format(*endTime);
}

QString LessonRecordEntity::reduceHourText() const
{
    // The 'f' format avoids exponents, and adding 0.0 turns a negative zero into a plain one.
    QString text = QString::number(reduceHour.value_or(0) + 0.0, 'f', QLocale::FloatingPointShortest);
    // A whole number has no point in its shortest form, so 2 becomes "2.0" while 1.25 stays as it
    // is.
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}
