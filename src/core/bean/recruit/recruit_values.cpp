/*
 * Maps the recruiting numbers to fixed Chinese labels. Each function stands alone and ends in a
 * fallback label, so an unknown number still shows some text.
 */
#include "core/bean/recruit/recruit_values.h"

QString RecruitValues::activityStatusLabel(qint64 status)
{
    // The draft value has no case of its own: 0 and an unknown 9 both reach the default.
    switch (status) {
    case recruiting: return QStringLiteral("招生中");
    case ended: return QStringLiteral("已结束");
    case offline: return QStringLiteral("已下架");
    default: return QStringLiteral("草稿");
    }
}

QString RecruitValues::leadStatusLabel(qint64 status)
{
    // Here 0 is a state with its own label, so only numbers outside 0 to 5 reach the default.
    switch (status) {
    case toContact: return QStringLiteral("待联系");
    case trialTaken: return QStringLiteral("已试听");
    case enrolled: return QStringLiteral("已报名");
    case lost: return QStringLiteral("已流失");
    case following: return QStringLiteral("跟进中");
    case trialBooked: return QStringLiteral("已预约试听");
    default: return QStringLiteral("未知");
    }
}

QString RecruitValues::priceTypeLabel(qint64 priceType)
{
    // Free is the fallback, so a further price type would read as free until it gets a case.
    switch (priceType) {
    case 1: return QStringLiteral("固定价格");
    case 2: return QStringLiteral("到店咨询");
    default: return QStringLiteral("免费");
    }
}

QString RecruitValues::classModeLabel(qint64 classMode)
{
    return classMode == 1 ? QStringLiteral("线上") : QStringLiteral("线下");
}

QString RecruitValues::promoterStatusLabel(qint64 status)
{
    return status == 1 ? QStringLiteral("推广中") : QStringLiteral("已停用");
}

QString RecruitValues::auditStatusLabel(qint64 auditStatus)
{
    switch (auditStatus) {
    case 1: return QStringLiteral("已通过");
    case 2: return QStringLiteral("未通过");
    default: return QStringLiteral("审核中");
    }
}
