#pragma once

#include "core/bean/recruit/recruit_activity.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

// The activity list's state: the loaded activities, the search text, the status filter and
// the activities whose funnel details are open. Only the latest load applies its result.
class RecruitActivityListLogic : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<void> load();

    const QList<RecruitActivitySummary> &activities() const { return m_activities; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }

    const QString &searchText() const { return m_search; }
    void setSearchText(const QString &text);
    const std::optional<qint64> &statusFilter() const { return m_filter; }
    void setStatusFilter(std::optional<qint64> status);
    // Clears the search text and the filter at once.
    void clearFilters();

    // The loaded activities the search and the filter keep, in the loaded order.
    QList<RecruitActivitySummary> visibleActivities() const;
    // How many loaded activities have the status (all of them for none); ignores the search.
    int statusCount(std::optional<qint64> status) const;

    // Kept across reloads, matched by id.
    bool isExpanded(const QString &id) const { return m_expanded.contains(id); }
    void toggleExpanded(const QString &id);

    // A count: a number cut to its integer part, a text read as a decimal integer, else 0.
    static qint64 number(const QJsonObject &stats, const QString &key);
    // A percentage without its sign: 25, 33.3; unreadable or missing gives 0.
    static QString rate(const QJsonObject &stats, const QString &key);
    // 1234567 gives "1,234,567".
    static QString formatCount(qint64 count);
    // "Piano · Kids"; empty when both are blank.
    static QString coverSubtitle(const RecruitActivity &activity);
    static QString posterLabel(qint64 status);
    static QColor statusColor(qint64 status);
    // The message of a failed call: the server's own, else the general one.
    static QString failureText(std::exception_ptr error);

Q_SIGNALS:
    // Loading, error or the list changed.
    void changed();
    // Only the search or the filter changed.
    void filterChanged();

private:
    QList<RecruitActivitySummary> m_activities;
    bool m_loading = true;
    std::optional<QString> m_error;
    QString m_search;
    std::optional<qint64> m_filter;
    QSet<QString> m_expanded;
    int m_generation = 0;
};
