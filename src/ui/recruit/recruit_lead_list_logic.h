#pragma once

#include "core/bean/recruit/recruit_lead.h"
#include "core/eventbus/event_subscriptions.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <exception>
#include <optional>

// The lead list's state: the leads of one activity (or of all), the status filter and the
// students made for leads whose conversion has not gone through yet. Only the latest load
// applies its result.
class RecruitLeadListLogic : public QObject {
    Q_OBJECT
public:
    RecruitLeadListLogic(QString activityId, QString title, QObject *parent = nullptr);

    const QString &activityId() const { return m_activityId; }
    const QString &title() const { return m_title; }

    QCoro::Task<void> load();

    const QList<RecruitLead> &leads() const { return m_leads; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<qint64> &filter() const { return m_filter; }
    void setFilter(std::optional<qint64> status);
    // The loaded leads with the filter's status (all without one), in the service's order.
    QList<RecruitLead> filtered() const;
    // Loaded leads with that status, whatever the filter.
    int countOf(qint64 status) const;

    // A lead to add here: this list's activity and its title as the subject.
    RecruitLead newLead() const;

    // A student added for a lead whose conversion then failed: a retry converts with it.
    std::optional<QString> studentMadeFor(const QString &leadId) const;
    void rememberStudent(const QString &leadId, const QString &memberId) { m_students.insert(leadId, memberId); }
    // The follow-up note typed for a lead and not saved yet, while the list is open.
    QString followDraft(const QString &leadId) const { return m_followDrafts.value(leadId); }
    void keepFollowDraft(const QString &leadId, const QString &text) { m_followDrafts.insert(leadId, text); }

    // The statuses in the order the lead screens list them.
    static const QList<qint64> &displayOrder();
    static QColor statusColor(qint64 status);
    static QColor statusSoftColor(qint64 status);
    // The server's message of a failed call, else the general one.
    static QString failureText(std::exception_ptr error);

Q_SIGNALS:
    void changed();

private:
    QString m_activityId;
    QString m_title;
    QList<RecruitLead> m_leads;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<qint64> m_filter;
    QHash<QString, QString> m_students;
    QHash<QString, QString> m_followDrafts;
    // A sign-in (after an ended session) loads the list again.
    EventSubscriptions m_events;
    int m_generation = 0;
};
