/*
 * Reads activities, their share data and their list entries from the server's JSON, and writes an
 * activity's editable fields back. Reading goes through the RecruitRead helpers, which turn
 * missing or unreadable values into defaults. A list entry is built from the other two readers,
 * with its figures kept as a raw object.
 */
#include "core/bean/recruit/recruit_activity.h"

#include "core/bean/recruit/recruit_read.h"

namespace {
// Keeps "no price" apart from a price of 0: unset becomes null, 0 stays 0.
QJsonValue recruitOptionalNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
} // namespace

// The one failure is a numeric date out of range: RecruitRead::date throws, and the whole read
// ends with it.
RecruitActivity RecruitActivity::fromJson(const QJsonObject &json)
{
    using namespace RecruitRead;
    RecruitActivity a;
    a.id = text(json.value(u"id"));
    a.title = text(json.value(u"title"));
    a.category = text(json.value(u"category"));
    a.targetAudience = text(json.value(u"targetAudience"));
    a.intro = text(json.value(u"intro"));
    a.highlights = text(json.value(u"highlights"));
    a.priceType = integer(json.value(u"priceType"));
    a.activityPrice = decimal(json.value(u"activityPrice"));
    a.originalPrice = decimal(json.value(u"originalPrice"));
    a.priceNote = text(json.value(u"priceNote"));
    a.classMode = integer(json.value(u"classMode"));
    a.scheduleText = text(json.value(u"scheduleText"));
    a.address = text(json.value(u"address"));
    // Read as nullable because integer() would turn a missing quota into 0, and an unset quota
    // means unlimited.
    a.quota = nullableInteger(json.value(u"quota"));
    a.signupDeadline = date(json.value(u"signupDeadline"));
    a.coverType = integer(json.value(u"coverType"));
    a.coverTemplate = text(json.value(u"coverTemplate"), QStringLiteral("default"));
    a.coverUrl = text(json.value(u"coverUrl"));
    // A status of 0 that was sent stays 0; just a missing or unreadable one becomes 1. This
    // differs from a newly constructed activity, which starts at 0.
    a.status = nullableInteger(json.value(u"status")).value_or(1);
    a.publishDate = date(json.value(u"publishDate"));
    a.createDate = date(json.value(u"createDate"));
    a.updateDate = date(json.value(u"updateDate"));
    return a;
}

QJsonObject RecruitActivity::toJson() const
{
    QJsonObject json;
    // A new activity has no id yet, so the key is left out instead of being sent empty.
    if (!id.isEmpty())
        json.insert(u"id", id);
    json.insert(u"title", title.trimmed());
    json.insert(u"category", category.trimmed());
    json.insert(u"targetAudience", targetAudience.trimmed());
    json.insert(u"intro", intro.trimmed());
    json.insert(u"highlights", highlights.trimmed());
    json.insert(u"priceType", priceType);
    json.insert(u"activityPrice", recruitOptionalNumber(activityPrice));
    json.insert(u"originalPrice", recruitOptionalNumber(originalPrice));
    json.insert(u"priceNote", priceNote.trimmed());
    json.insert(u"classMode", classMode);
    json.insert(u"scheduleText", scheduleText.trimmed());
    json.insert(u"address", address.trimmed());
    json.insert(u"quota", quota ? QJsonValue(*quota) : QJsonValue(QJsonValue::Null));
    json.insert(u"signupDeadline", RecruitRead::dateJson(signupDeadline));
    json.insert(u"coverType", coverType);
    // The cover fields go out exactly as held, without the trimming given to the typed texts.
    json.insert(u"coverTemplate", coverTemplate);
    json.insert(u"coverUrl", coverUrl);
    return json;
}

RecruitShare RecruitShare::fromJson(const QJsonObject &json)
{
    return {RecruitRead::text(json.value(u"id")), RecruitRead::text(json.value(u"qrCodeUrl"))};
}

RecruitActivitySummary RecruitActivitySummary::fromJson(const QJsonObject &json)
{
    RecruitActivitySummary summary;
    // toObject() gives an empty object when the key is missing or of another type, so the activity
    // then holds fromJson's defaults, with status 1.
    summary.activity = RecruitActivity::fromJson(json.value(u"activity").toObject());
    summary.stats = json.value(u"stats").toObject();
    const QJsonValue share = json.value(u"share");
    // The share stays unset unless an object was sent, so callers can tell "no share" from one
    // with empty fields.
    if (share.isObject())
        summary.share = RecruitShare::fromJson(share.toObject());
    return summary;
}
