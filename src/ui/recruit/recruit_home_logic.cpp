/*
 * Fetches the activity and lead lists as one unit and counts figures from them. load() numbers its
 * run, starts both requests, waits for both, then either stores both lists or keeps the old ones
 * and sets an error. changed() goes out when a run starts and again when the latest run ends.
 */
#include "ui/recruit/recruit_home_logic.h"

#include "core/bean/recruit/recruit_values.h"
#include "core/service/recruit_api_service.h"
#include "ui/recruit/recruit_action_failure.h"

#include <QPointer>

namespace {
// Stores a failure instead of throwing it, so load() can't leave early while the other request
// still holds pointers into its frame.
template <class T>
QCoro::Task<void> recruitHomeCatch(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error)
{
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
}
} // namespace

QCoro::Task<void> RecruitHomeLogic::load()
{
    const int generation = ++m_generation;
    QPointer<RecruitHomeLogic> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();

    RecruitApiService &api = RecruitApiService::instance();
    std::optional<QList<RecruitActivitySummary>> activities;
    std::optional<QList<RecruitLead>> leads;
    std::exception_ptr activitiesError;
    std::exception_ptr leadsError;
    // Both requests start now and run side by side.
    QCoro::Task<void> first = recruitHomeCatch(api.loadActivities(), &activities, &activitiesError);
    QCoro::Task<void> second = recruitHomeCatch(api.loadLeads(), &leads, &leadsError);
    co_await std::move(first);
    co_await std::move(second);
    // self comes first because m_generation can't be read once the object is gone. If run 1 ends
    // after run 2 began, 1 != 2 and it returns with m_loading still set for run 2.
    if (!self || generation != m_generation)
        co_return;
    // One failure drops both results, so the lists always stem from the same run. When both fail,
    // the activities error is the one shown.
    if (activitiesError || leadsError) {
        m_error = RecruitActionFailure::text(activitiesError ? activitiesError : leadsError, RecruitActionFailure::loadFallback);
        RecruitActionFailure::offerSignIn(activitiesError ? activitiesError : leadsError);
    } else {
        m_activities = std::move(*activities);
        m_leads = std::move(*leads);
    }
    m_loading = false;
    Q_EMIT changed();
}

int RecruitHomeLogic::publishedCount() const
{
    return int(std::count_if(m_activities.cbegin(), m_activities.cend(), [](const RecruitActivitySummary &s) {
        return s.activity.status == RecruitValues::recruiting;
    }));
}

int RecruitHomeLogic::pendingCount() const
{
    return int(std::count_if(m_leads.cbegin(), m_leads.cend(),
                             [](const RecruitLead &lead) { return RecruitValues::isPendingLead(lead.status); }));
}

int RecruitHomeLogic::enrolledCount() const
{
    return int(std::count_if(m_leads.cbegin(), m_leads.cend(),
                             [](const RecruitLead &lead) { return lead.status == RecruitValues::enrolled; }));
}
#include "moc_recruit_home_logic.cpp"
