#include "core/bean/payment/payment_record_entity.h"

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
    if (!lessonHour || std::isnan(*lessonHour) || *lessonHour == 0)
        return QStringLiteral("0");
    // The shortest text that reads back as the same number, with ".0" after a whole one.
    const double hours = *lessonHour;
    QString text = QString::number(hours, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(hours) && hours == std::trunc(hours))
        text += QStringLiteral(".0");
    return hours > 0 ? QStringLiteral("+") + text : text;
}
