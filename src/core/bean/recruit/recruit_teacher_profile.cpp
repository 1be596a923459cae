/*
 * Turns recruiting JSON into a teacher page and its media items, and the page back into JSON. Both
 * fromJson methods go through the lenient RecruitRead readers, so a missing or mistyped key leaves
 * an empty text, 0 or false and the rest of the record is still read. Only the page can be written
 * back; a media item is read and has no way out.
 */
#include "core/bean/recruit/recruit_teacher_profile.h"

#include "core/bean/recruit/recruit_read.h"

namespace {
// The flags travel as 1 and 0; a JSON true is not 1.
bool recruitFlag(const QJsonValue &value)
{
    // Text "1" counts as set too, because the integer reader also takes base-10 text; 0, 2 and a
    // missing key read as false.
    return RecruitRead::integer(value) == 1;
}
} // namespace

RecruitTeacherProfile RecruitTeacherProfile::fromJson(const QJsonObject &json)
{
    using namespace RecruitRead;
    RecruitTeacherProfile profile;
    profile.displayName = text(json.value(u"displayName"));
    profile.avatarUrl = text(json.value(u"avatarUrl"));
    profile.specialty = text(json.value(u"specialty"));
    profile.teachingYears = integer(json.value(u"teachingYears"));
    profile.intro = text(json.value(u"intro"));
    profile.region = text(json.value(u"region"));
    profile.phone = text(json.value(u"phone"));
    profile.wechat = text(json.value(u"wechat"));
    profile.showPhone = recruitFlag(json.value(u"showPhone"));
    profile.showWechat = recruitFlag(json.value(u"showWechat"));
    profile.mediaConsent = recruitFlag(json.value(u"mediaConsent"));
    return profile;
}

QJsonObject RecruitTeacherProfile::toJson() const
{
    // Typed text is trimmed only on the way out, so " Anna " is sent as "Anna" while the object
    // keeps its blanks; avatarUrl goes as it stands. The flags must go as numbers, since
    // recruitFlag would read a JSON true back as false.
    return {{QStringLiteral("displayName"), displayName.trimmed()},
            {QStringLiteral("avatarUrl"), avatarUrl},
            {QStringLiteral("specialty"), specialty.trimmed()},
            {QStringLiteral("teachingYears"), teachingYears},
            {QStringLiteral("intro"), intro.trimmed()},
            {QStringLiteral("region"), region.trimmed()},
            {QStringLiteral("phone"), phone.trimmed()},
            {QStringLiteral("wechat"), wechat.trimmed()},
            {QStringLiteral("showPhone"), showPhone ? 1 : 0},
            {QStringLiteral("showWechat"), showWechat ? 1 : 0},
            {QStringLiteral("mediaConsent"), mediaConsent ? 1 : 0}};
}

RecruitTeacherMedia RecruitTeacherMedia::fromJson(const QJsonObject &json)
{
    using namespace RecruitRead;
    RecruitTeacherMedia media;
    media.id = text(json.value(u"id"));
    // A missing mediaType becomes 0 and so makes the item a picture; a missing auditStatus
    // likewise leaves it in review.
    media.mediaType = integer(json.value(u"mediaType"));
    media.mediaUrl = text(json.value(u"mediaUrl"));
    media.durationSeconds = integer(json.value(u"durationSeconds"));
    media.auditStatus = integer(json.value(u"auditStatus"));
    return media;
}
