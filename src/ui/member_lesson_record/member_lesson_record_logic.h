#pragma once

#include "core/bean/lesson/lesson_record_entity.h"
#include "core/eventbus/event_bus.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/list_footer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <optional>

// The controller of a student's lesson records: the whole history ten at a time until an
// empty page, or every record of a period at once, reloaded while lessons change.
class MemberLessonRecordLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString exportRoute = QStringLiteral("/ExportLessonPage");
    using More = ListFooter;

    explicit MemberLessonRecordLogic(QObject *parent = nullptr);
    ~MemberLessonRecordLogic() override;

    // {"memberId", "memberName", "startDatetime", "endDatetime"}; starts the first load.
    void onInit(const QVariantMap &arguments);
    // From page 1 (or the whole period) again; what is shown stays until the reply replaces it.
    QCoro::Task<void> onRefresh();
    // The next page; a failed page is asked for again next time.
    QCoro::Task<void> onLoading();
    // The screen has closed: it hears no more lesson changes.
    void onClose();
    void onClickItem(int index);
    void onExportTap();

    QString getTimeRangeStr() const;
    QString subtitle() const;

    const QString &memberId() const { return m_memberId; }
    const QString &memberName() const { return m_memberName; }
    bool isPaged() const { return m_paged; }
    int page() const { return m_page; }
    const QList<LessonRecordEntity> &records() const { return m_records; }
    int signedCount() const;
    LoadState loadState() const { return m_loadState; }
    More more() const { return m_more; }
    bool isRefreshing() const { return m_refreshing; }
    bool listensToStatistics() const { return m_statisticsListener.has_value(); }

Q_SIGNALS:
    void changed();
    // A refresh ended with its records shown.
    void refreshed();

private:
    QCoro::Task<void> load(bool reset);

    QString m_memberId;
    QString m_memberName;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    bool m_paged = true;
    int m_page = 1;
    // Raised by each refresh: a reply of an earlier load is dropped when it comes.
    int m_generation = 0;
    QList<LessonRecordEntity> m_records;
    LoadState m_loadState = LoadState::State_Loading;
    More m_more = More::hidden;
    bool m_refreshing = false;
    std::optional<EventBus::ListenerId> m_statisticsListener;
};
