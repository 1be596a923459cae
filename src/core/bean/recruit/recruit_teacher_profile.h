#pragma once

#include <QJsonObject>
#include <QString>

// The tutor's public teacher page.
class RecruitTeacherProfile {
public:
    static RecruitTeacherProfile fromJson(const QJsonObject &json);
    // All eleven fields; the three flags as 1 or 0.
    QJsonObject toJson() const;

    QString displayName;
    QString avatarUrl;
    QString specialty;
    qint64 teachingYears = 0;
    QString intro;
    QString region;
    QString phone;
    QString wechat;
    bool showPhone = false;
    bool showWechat = false;
    bool mediaConsent = false;
};

// One teaching picture or video of the teacher page.
class RecruitTeacherMedia {
public:
    static RecruitTeacherMedia fromJson(const QJsonObject &json);

    QString id;
    qint64 mediaType = 0; // 0 picture, anything else video
    QString mediaUrl;
    qint64 durationSeconds = 0;
    qint64 auditStatus = 0; // 1 approved, 2 rejected, anything else in review
};
