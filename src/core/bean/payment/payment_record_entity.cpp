/*
 * Maps one record of lesson hours and price between JSON and optional fields, and turns the hours
 * into signed text. The reader and the writer name the same seven keys, so a key changed in one
 * must change in the other.
 */
#include "core/bean/payment/payment_record_entity.h"

#include "core/util/hour_number.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

#include <QLocale>
#include <cmath>

PaymentRecordEntity PaymentRecordEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    PaymentRecordEntity record;
    in.field(u"id", record.id);
    in.field(u"createDate", record.createDate);
    in.field(u"lessonHour", record.lessonHour);
    in.field(u"price", record.price);
    in.field(u"remark", record.remark);
    in.field(u"memberId", record.memberId);
    in.field(u"name", record.name);
    return record;
}

QJsonObject PaymentRecordEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"id", id)
        .add(u"createDate", createDate)
        .add(u"lessonHour", lessonHour)
        .add(u"price", price)
        .add(u"remark", remark)
        .add(u"memberId", memberId)
        .add(u"name", name)
        .object();
}

QString PaymentRecordEntity::getLessonHourStr() const
{
    // The empty test stands first because the two after it dereference the optional. Negative zero
    // equals 0 and ends here too.
    if (!lessonHour || std::isnan(*lessonHour) || *lessonHour == 0)
        return QStringLiteral("0");
    const QString text = HourNumber::shortestReal(*lessonHour);
    // Nothing is added to a negative number, so its minus has to come from shortestReal.
    return *lessonHour > 0 ? QStringLiteral("+") + text : text;
}
