#pragma once

#include "core/bean/recruit/recruit_activity.h"

#include <QJsonObject>
#include <QString>

// A promoter of an activity, with a code of its own.
class RecruitPromoter {
public:
    static RecruitPromoter fromJson(const QJsonObject &json);
    RecruitShare toShare() const { return {id, qrCodeUrl}; }

    QString id;
    QString promoterName;
    QString promoterPhone;
    QString promoterRemark;
    qint64 status = 0; // 1 active, anything else disabled
    QString shareCode;
    QString qrCodeUrl;
};

// One entry of the promoter list: the promoter and its funnel figures.
class RecruitPromoterSummary {
public:
    static RecruitPromoterSummary fromJson(const QJsonObject &json);

    RecruitPromoter promoter;
    QJsonObject stats;
};
