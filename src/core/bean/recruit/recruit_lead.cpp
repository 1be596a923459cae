/*
 * Reads leads and their follow-up notes from JSON and writes a lead's editable fields back, also
 * as text. Values pass through the RecruitRead helpers, so missing texts become empty and missing
 * codes 0. Times are held in two ways: the next follow-up is an optional date, the creation time a
 * plain millisecond count.
 */
#include "core/bean/recruit/recruit_lead.h"

#include "core/bean/recruit/recruit_read.h"

#include <QJsonDocument>

RecruitLead RecruitLead::fromJson(const QJsonObject &json)
{
    using namespace RecruitRead;
    RecruitLead lead;
    lead.id = text(json.value(u"id"));
    lead.activityId = text(json.value(u"activityId"));
    lead.name = text(json.value(u"name"));
    lead.phone = text(json.value(u"phone"));
    lead.grade = text(json.value(u"grade"));
    lead.subject = text(json.value(u"subject"));
    lead.intendedTime = text(json.value(u"intendedTime"));
    lead.status = integer(json.value(u"status"));
    lead.remark = text(json.value(u"remark"));
    lead.nextFollowDate = date(json.value(u"nextFollowDate"));
    lead.referrerName = text(json.value(u"referrerName"));
    lead.source = integer(json.value(u"source"));
    const QJsonValue createTime = json.value(u"createTime");
    // createDate is used just when createTime is missing or null. A createTime that is present but
    // unreadable gives 0 with no second try.
    lead.createTime = dateMilliseconds(createTime.isUndefined() || createTime.isNull()
                                           ? json.value(u"createDate") : createTime);
    return lead;
}

QJsonObject RecruitLead::toJson() const
{
    QJsonObject json;
    // An empty id or activityId is left out, so a lead entered by hand carries neither key as an
    // empty text.
    if (!id.isEmpty())
        json.insert(u"id", id);
    if (!activityId.isEmpty())
        json.insert(u"activityId", activityId);
    json.insert(u"name", name.trimmed());
    json.insert(u"phone", phone.trimmed());
    json.insert(u"grade", grade.trimmed());
    json.insert(u"subject", subject.trimmed());
    json.insert(u"intendedTime", intendedTime.trimmed());
    json.insert(u"status", status);
    json.insert(u"remark", remark.trimmed());
    // An unset date is written as null, so the key is present either way; a set one goes out as
    // milliseconds.
    json.insert(u"nextFollowDate", RecruitRead::dateJson(nextFollowDate));
    json.insert(u"referrerName", referrerName.trimmed());
    return json;
}

// Built on toJson(), so it has the same trimming and the same omitted keys, on a single line.
QString RecruitLead::toString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

RecruitLeadFollowRecord RecruitLeadFollowRecord::fromJson(const QJsonObject &json)
{
    using namespace RecruitRead;
    RecruitLeadFollowRecord record;
    record.id = text(json.value(u"id"));
    record.content = text(json.value(u"content"));
    record.status = integer(json.value(u"status"));
    record.nextFollowDate = date(json.value(u"nextFollowDate"));
    // A missing or unreadable creation time becomes 0, while a missing nextFollowDate above stays
    // unset.
    record.createDate = dateMilliseconds(json.value(u"createDate"));
    return record;
}
