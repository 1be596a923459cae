#pragma once

#include "signed_in_fake.h"
#include "test_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class FakeDeviceApi;
class FakeMemberApi;

// The recruiting side of the test service, kept in memory across calls: activities with their
// figures and share code, leads with follow-up notes, promoters, the teacher profile and its
// media. Every path answers only a live session (FakeDeviceApi::signedIn); an unknown id is
// refused with code 404. Records are stored as the server writes them, so tests may set odd
// values directly.
// - "recruit/activity/save" makes a draft (status 0) or updates the editable fields;
//   "recruit/activity/publish" sets status 1 and makes a share with a code image;
//   "recruit/activity/status" sets the status.
// - "recruit/lead/list" (query "activityId", "status" optional), "add", "update", "delete",
//   "convert" (status 2; only for a student of the connected member fake, else code 1
//   "学员不存在"), "follow/list" (query "leadId") and "follow/add" (also sets the
//   lead's status and next date).
// - "recruit/promoter/list" (query "activityId"), "save", "qrcode", "status".
// - "recruit/profile", "recruit/profile/save", "recruit/media/list", "recruit/media/delete".
// - The multipart uploads "recruit/activity/cover/upload" and "recruit/media/upload" (field
//   "mediaType") keep the file; GET "recruit/file" (query "id") serves it, or a picture made
//   here for ids that name no upload (codes, seeded covers).
class FakeRecruitApi : private SignedInFake {
public:
    FakeRecruitApi(TestService &service, const FakeDeviceApi &devices);

    // Adds an activity object (the editable fields, "status", ...) and gives its id.
    QString addActivity(QJsonObject activity, const QJsonObject &stats = {});
    // Adds a lead object and gives its id.
    QString addLead(QJsonObject lead);
    QJsonObject activity(const QString &id) const;
    QJsonObject lead(const QString &id) const;
    QList<QJsonObject> activities() const;
    QList<QJsonObject> leads() const { return m_leads; }
    QJsonObject &profile() { return m_profile; }
    // Adds a promoter of an activity ("promoterName", "status", "qrCodeUrl", ...) with its
    // figures and gives its id.
    QString addPromoter(const QString &activityId, QJsonObject promoter, const QJsonObject &stats = {});
    QList<QJsonObject> promoters() const { return m_promoters; }
    // Adds a media entry ("mediaType", "mediaUrl", "auditStatus", ...) and gives its id.
    QString addMedia(QJsonObject media);
    QList<QJsonObject> media() const { return m_media; }
    // The audit status the next uploads answer, in turn; 0 (in review) once used up.
    void scriptAuditStatuses(const QList<int> &statuses) { m_auditStatuses = statuses; }
    // The address at which a file of this service is served.
    QString fileUrl(const QString &id) const;

    // The student store a convert must name a student of; without one every convert is refused.
    void setMembers(FakeMemberApi *members) { m_members = members; }

    // A handful of activities and leads for trying the screens by hand.
    void addDemo();

    // The whole state as one JSON object, and back (restore replaces it); uploaded files travel
    // apart by id ("recruit-" and a number).
    QJsonObject state() const;
    void restore(const QJsonObject &state);
    QHash<QString, QByteArray> files() const { return m_files; }
    void setFile(const QString &id, const QByteArray &content) { m_files.insert(id, content); }

private:
    QString nextId(const QString &kind);
    qsizetype indexOf(const QList<QJsonObject> &list, const QString &id) const;
    QJsonObject summaryOf(const QJsonObject &activity) const;

    Reply saveActivity(const Request &request);
    Reply publishActivity(const Request &request);
    Reply activityStatus(const Request &request);
    Reply listLeads(const Request &request) const;
    Reply addLeadReply(const Request &request);
    Reply updateLead(const Request &request);
    Reply deleteLead(const Request &request);
    Reply convertLead(const Request &request);
    Reply followList(const Request &request) const;
    Reply followAdd(const Request &request);
    Reply listPromoters(const Request &request) const;
    Reply savePromoter(const Request &request);
    Reply promoterChange(const Request &request, bool status);
    Reply uploadCover(const Request &request);
    Reply uploadMedia(const Request &request);
    Reply file(const Request &request) const;

    FakeMemberApi *m_members = nullptr;
    QList<QJsonObject> m_activities; // the activity, with "stats" and "share" kept beside it
    QList<QJsonObject> m_leads;
    QList<QJsonObject> m_follows;
    QList<QJsonObject> m_promoters; // with "activityId" and "stats"
    QJsonObject m_profile;
    QList<QJsonObject> m_media;
    QHash<QString, QByteArray> m_files;
    QList<int> m_auditStatuses;
    int m_nextId = 1;
};
