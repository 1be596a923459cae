#pragma once

#include "core/app/clock.h"
#include "core/bean/lesson/member_upcoming_lesson_entity.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/list_footer.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QVariantMap>

// The controller of a student's coming lessons: the window from now to three months on,
// twenty occurrences a page while the server says more follow, each occurrence once.
class MemberUpcomingLessonLogic : public QObject {
    Q_OBJECT
public:
    using Footer = ListFooter;
    struct DayGroup {
        QDate date;
        QList<MemberUpcomingLessonEntity> lessons;
    };

    explicit MemberUpcomingLessonLogic(const Clock &clock = Clock::system(), QObject *parent = nullptr);

    // {"memberId", "memberName"}, any values; without a student only the error view shows.
    void onInit(const QVariantMap &arguments);
    // The error view's retry: page 1 of the window it had.
    QCoro::Task<void> loadInitial();
    // Page 1 of a new window from now; true when it loaded.
    QCoro::Task<bool> onRefresh();
    // The next page while more follow; a failed page is asked for again.
    QCoro::Task<void> onLoading();
    // Opens the lesson and, once it has closed, loads the list again.
    QCoro::Task<void> openLessonDetail(MemberUpcomingLessonEntity lesson);

    // The same moment n months on, its day cut to the target month's length.
    static QDateTime addMonthsClamped(const QDateTime &dateTime, int months);
    // Days in the order of their first lesson, lessons in the loaded order.
    QList<DayGroup> groupByDate() const;
    // "今天 · 11月30日 周六", "明天 · …" or the date alone.
    QString formatDateHeader(const QDate &date) const;

    const QString &memberId() const { return m_memberId; }
    const QString &memberName() const { return m_memberName; }
    QDateTime queryStartTime() const { return m_queryStart; }
    QDateTime queryEndTime() const { return m_queryEnd; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    const QList<MemberUpcomingLessonEntity> &lessons() const { return m_lessons; }
    LoadState loadState() const { return m_loadState; }
    Footer footer() const { return m_footer; }
    bool isRefreshing() const { return m_refreshing; }

Q_SIGNALS:
    void changed();

private:
    void resetQueryRange();
    QCoro::Task<bool> loadPage(bool reset);

    const Clock &m_clock;
    QString m_memberId;
    QString m_memberName;
    QDateTime m_queryStart;
    QDateTime m_queryEnd;
    int m_page = 1;
    bool m_hasMore = true;
    // Raised by each reset: a reply of an earlier load is dropped when it comes.
    int m_generation = 0;
    QList<MemberUpcomingLessonEntity> m_lessons;
    LoadState m_loadState = LoadState::State_Loading;
    Footer m_footer = Footer::idle;
    bool m_refreshing = false;
};
