#pragma once

#include "core/bean/payment/statistics_response_v2_member_statistics.h"
#include "core/eventbus/event_subscriptions.h"
#include "ui/widgets/load_state_layout.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantMap>

// Every student's consumed hours in one period, as the server ranks them; reloaded on
// "refresh_statistics" while open.
class LessonHourListPageLogic : public QObject {
    Q_OBJECT
public:
    explicit LessonHourListPageLogic(QObject *parent = nullptr);

    // The route's map: "startDatetime", "endDatetime".
    void onInit(const QVariantMap &arguments);
    // Removes exactly the listener onInit added.
    void onClose();
    // Only the latest of overlapping loads applies its reply. A failed first load shows the
    // error view; a failed reload keeps the rows.
    QCoro::Task<void> loadData();
    void onItemClick(int index);

    LoadState loadState() const { return m_loadState; }
    const QList<StatisticsResponseV2MemberStatistics> &rows() const { return m_rows; }

    // The avatar colour of a row: an ARGB integer (decimal or 0x hex); grey for "", "0" or text.
    static QColor parseColor(const QString &color);

Q_SIGNALS:
    void changed();

private:
    LoadState m_loadState = LoadState::State_Loading;
    QList<StatisticsResponseV2MemberStatistics> m_rows;
    QDateTime m_start = QDateTime::currentDateTime();
    QDateTime m_end = QDateTime::currentDateTime();
    EventSubscriptions m_events;
    int m_generation = 0;
};
