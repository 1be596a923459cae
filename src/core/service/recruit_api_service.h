#pragma once

#include "core/bean/recruit/recruit_activity.h"
#include "core/bean/recruit/recruit_lead.h"
#include "core/bean/recruit/recruit_promoter.h"
#include "core/bean/recruit/recruit_teacher_profile.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Every server call of the recruiting screens. Calls go through the shared client and raise
// what it raises; the two uploads post a form of their own. Nothing is cached or caught here.
class RecruitApiService {
public:
    static RecruitApiService &instance();

    QCoro::Task<QList<RecruitActivitySummary>> loadActivities();
    QCoro::Task<RecruitActivity> saveActivity(RecruitActivity activity);
    QCoro::Task<RecruitActivitySummary> publishActivity(QString activityId);
    QCoro::Task<RecruitActivity> changeActivityStatus(QString activityId, qint64 status);

    // All activities' leads when activityId is empty; every status when none is given.
    QCoro::Task<QList<RecruitLead>> loadLeads(QString activityId = {},
                                              std::optional<qint64> status = std::nullopt);
    QCoro::Task<RecruitLead> addLead(RecruitLead lead);
    QCoro::Task<void> updateLead(RecruitLead lead);
    QCoro::Task<void> deleteLead(QString leadId);
    QCoro::Task<void> convertLead(QString leadId, QString memberId);
    QCoro::Task<QList<RecruitLeadFollowRecord>> loadLeadFollowRecords(QString leadId);
    QCoro::Task<RecruitLeadFollowRecord> addLeadFollowRecord(
        QString leadId, QString content, qint64 status, std::optional<QDateTime> nextFollowDate);

    QCoro::Task<QList<RecruitPromoterSummary>> loadPromoters(QString activityId);
    QCoro::Task<RecruitPromoter> savePromoter(QString activityId, QString name, QString phone,
                                              QString remark, QString promoterId = {});
    QCoro::Task<RecruitPromoter> generatePromoterQrCode(QString promoterId);
    QCoro::Task<RecruitPromoter> changePromoterStatus(QString promoterId, qint64 status);

    QCoro::Task<RecruitTeacherProfile> loadProfile();
    QCoro::Task<RecruitTeacherProfile> saveProfile(RecruitTeacherProfile profile);
    QCoro::Task<QList<RecruitTeacherMedia>> loadMedia();
    QCoro::Task<void> deleteMedia(QString mediaId);

    // The stored cover: "coverUrl" and maybe "previewUrl".
    QCoro::Task<QJsonObject> uploadCover(QString filePath);
    // The same, for a picture already in memory (re-encoded after the pick), sent as fileName.
    QCoro::Task<QJsonObject> uploadCover(QByteArray content, QString fileName);
    // The new media entry, normally in review.
    QCoro::Task<RecruitTeacherMedia> uploadMedia(qint64 mediaType, QString filePath);

    static inline const QString activityListPath = QStringLiteral("recruit/activity/list");
    static inline const QString leadListPath = QStringLiteral("recruit/lead/list");
    static inline const QString coverUploadPath = QStringLiteral("recruit/activity/cover/upload");
    static inline const QString mediaUploadPath = QStringLiteral("recruit/media/upload");

private:
    RecruitApiService() = default;
};
