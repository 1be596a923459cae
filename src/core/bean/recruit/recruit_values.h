#pragma once

#include <QString>

// The value tables the recruiting screens share, with the labels they show.
namespace RecruitValues {
enum ActivityStatus : qint64 { draft = 0, recruiting = 1, ended = 2, offline = 3 };
enum LeadStatus : qint64 {
    toContact = 0, trialTaken = 1, enrolled = 2, lost = 3, following = 4, trialBooked = 5
};

// "草稿" also for an unknown value.
QString activityStatusLabel(qint64 status);
// "未知" for an unknown value.
QString leadStatusLabel(qint64 status);
QString priceTypeLabel(qint64 priceType);
QString classModeLabel(qint64 classMode);
QString promoterStatusLabel(qint64 status);
QString auditStatusLabel(qint64 auditStatus);
// A lead that waits for the tutor: to be contacted or being followed up.
inline bool isPendingLead(qint64 status) { return status == toContact || status == following; }
} // namespace RecruitValues
