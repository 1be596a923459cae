#pragma once

#include "core/bean/recruit/recruit_activity.h"
#include "core/bean/recruit/recruit_lead.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

// The recruiting home's figures: all activities and all leads, loaded together. Only the
// latest load applies its lists, error and loading state, so a slow older one never
// overwrites a newer one.
class RecruitHomeLogic : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<void> load();

    const QList<RecruitActivitySummary> &activities() const { return m_activities; }
    const QList<RecruitLead> &leads() const { return m_leads; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }

    int publishedCount() const;
    int pendingCount() const;
    int enrolledCount() const;
    int leadCount() const { return int(m_leads.size()); }

Q_SIGNALS:
    void changed();

private:
    QList<RecruitActivitySummary> m_activities;
    QList<RecruitLead> m_leads;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_generation = 0;
};
