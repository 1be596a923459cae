#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A prospective student or parent: came in through an activity's code or was entered by hand.
class RecruitLead {
public:
    static RecruitLead fromJson(const QJsonObject &json);
    // "id" and "activityId" only when set; never the source or the creation time.
    QJsonObject toJson() const;
    // The JSON text of toJson().
    QString toString() const;

    QString id;
    QString activityId;
    QString name;
    QString phone;
    QString grade;
    QString subject;
    QString intendedTime;
    qint64 status = 0;
    QString remark;
    std::optional<QDateTime> nextFollowDate;
    QString referrerName;
    qint64 source = 0;
    qint64 createTime = 0; // milliseconds since the epoch
};

// One follow-up note of a lead.
class RecruitLeadFollowRecord {
public:
    static RecruitLeadFollowRecord fromJson(const QJsonObject &json);

    QString id;
    QString content;
    qint64 status = 0;
    std::optional<QDateTime> nextFollowDate;
    qint64 createDate = 0; // milliseconds since the epoch
};
