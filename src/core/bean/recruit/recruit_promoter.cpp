/*
 * Reads promoters and their list entries from JSON, with RecruitRead supplying defaults for
 * missing values.
 */
#include "core/bean/recruit/recruit_promoter.h"

#include "core/bean/recruit/recruit_read.h"

RecruitPromoter RecruitPromoter::fromJson(const QJsonObject &json)
{
    using namespace RecruitRead;
    RecruitPromoter promoter;
    promoter.id = text(json.value(u"id"));
    promoter.promoterName = text(json.value(u"promoterName"));
    promoter.promoterPhone = text(json.value(u"promoterPhone"));
    promoter.promoterRemark = text(json.value(u"promoterRemark"));
    promoter.status = integer(json.value(u"status"));
    promoter.shareCode = text(json.value(u"shareCode"));
    promoter.qrCodeUrl = text(json.value(u"qrCodeUrl"));
    return promoter;
}

RecruitPromoterSummary RecruitPromoterSummary::fromJson(const QJsonObject &json)
{
    // The braces fill the members in declaration order, promoter then stats. If "promoter" is not
    // an object, the result has empty texts and status 0, which counts as disabled.
    return {RecruitPromoter::fromJson(json.value(u"promoter").toObject()),
            json.value(u"stats").toObject()};
}
