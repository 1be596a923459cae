#pragma once

#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"
#include "core/bean/payment/statistics_response_v3_member_statistics.h"
#include "core/bean/payment/statistics_response_v3_payment_statistics.h"
#include "core/bean/payment/statistics_student_sign_data.h"
#include "core/eventbus/event_subscriptions.h"
#include "ui/widgets/date_range_picker_controller.h"
#include "ui/widgets/load_state_layout.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

class Clock;

// The figures of one statistics period: its lessons from the lesson cache, the hours,
// payments and attendance rows and the subscription income from the server. The subclasses
// choose the period; the views only read the fields and forward input.
class BaseStatisticsViewLogic : public QObject {
    Q_OBJECT
public:
    using Rows = QList<StatisticsResponseV3LessonMemberData>;

    static inline const QString statisticsPath = QStringLiteral("statistics/getStatisticsDataV3");
    static inline const QString incomePath = QStringLiteral("memberSubscription/income");

    explicit BaseStatisticsViewLogic(const Clock &clock, QObject *parent = nullptr);
    ~BaseStatisticsViewLogic() override;

    // Sets the first period, then listens and loads once.
    virtual void onInit();
    // Removes exactly the listeners onInit added.
    void onClose();

    // Reloads every figure of the current period while signed in; one redraw after all loads.
    // A refresh started later, or a change of period, drops this one's replies.
    QCoro::Task<void> refreshData();
    // The refresh action of the view; refreshFinished() follows every time.
    QCoro::Task<void> onRefresh();
    // The picker dialog was confirmed: applies the picker's selection.
    void onClickSelectDateTimeDialogConfirm() { selectedDateTime(); }
    virtual void selectedDateTime() = 0;

    // The drill-downs of the cards: each opens the list behind a figure with the period.
    // The lesson list reloads the figures when it closes with true.
    QCoro::Task<void> onClickLessonItem(int lessonType);
    void onClickAttendanceItem(int index);
    // Index 10 is the link to every student's hours; other indexes are rows of memberStatistics().
    void onClickLessonHour(int index);
    void onClickPriceItem(int priceIndex);
    void onClickSubscriptionIncome();
    // The period as the drill-down pages name it under their title.
    virtual QString periodSubTitle() const = 0;
    // Taps on lessons and trend bars are ignored while the probe says the card list scrolls.
    void setScrollingProbe(std::function<bool()> probe) { m_scrolling = std::move(probe); }
    bool isScrolling() const { return m_scrolling && m_scrolling(); }

    // Loading until the period's figures arrived; an error when a load of the latest refresh
    // failed, so that unknown figures never show as 0.
    LoadState loadState() const { return m_loadState; }

    // The sum of "lessonHour" over the done lessons.
    double actualLessonHours() const;

    QDateTime startDateTime() const { return m_startDateTime; }
    QDateTime endDateTime() const { return m_endDateTime; }
    DateRangePickerController &dateRangePickerController() { return m_picker; }
    const Clock &clock() const { return m_clock; }

    const QList<NewLessonEntity> &allLessons() const { return m_allLessons; }
    const QList<NewLessonEntity> &completedLessons() const { return m_completedLessons; }
    const QList<NewLessonEntity> &upcomingLessons() const { return m_upcomingLessons; }
    const QList<NewLessonEntity> &overdueLessons() const { return m_overdueLessons; }
    const QList<NewLessonEntity> &leaveLessons() const { return m_leaveLessons; }
    const QList<StatisticsResponseV3MemberStatistics> &memberStatistics() const { return m_memberStatistics; }
    const std::optional<StatisticsResponseV3PaymentStatistics> &paymentStatistics() const
    {
        return m_paymentStatistics;
    }
    double subscriptionIncome() const { return m_subscriptionIncome; }
    int subscriptionCount() const { return m_subscriptionCount; }
    const std::optional<StatisticsStudentSignData> &studentSignData() const { return m_studentSignData; }
    const std::optional<Rows> &lessonMemberData() const { return m_lessonMemberData; }
    const std::optional<Rows> &signedMemberData() const { return m_signedMemberData; }
    const std::optional<Rows> &unsignedMemberData() const { return m_unsignedMemberData; }
    const std::optional<Rows> &leaveMemberData() const { return m_leaveMemberData; }
    const std::optional<Rows> &absentMemberData() const { return m_absentMemberData; }
    const std::optional<Rows> &otherMemberData() const { return m_otherMemberData; }

Q_SIGNALS:
    // The view redraws from the fields.
    void redraw();
    // Only the load state changed (a load began): the view shows it over the figures it has.
    void loadStateChanged();
    void refreshFinished();

protected:
    // Sets the period without loading.
    void setPeriod(const QDateTime &start, const QDateTime &end);
    QDateTime now() const;
    static void showToast(const QString &text);
    // Loads of a subclass that run beside each refresh, with redraws of their own.
    virtual void onRefreshStarted() {}
    // Opens a route without waiting for its result.
    static void openRoute(const QString &route, const QVariantMap &args);

private:
    struct Figures;
    struct LessonLists;
    QCoro::Task<void> loadLessonData(QDateTime start, QDateTime end, std::shared_ptr<Figures> into);
    QCoro::Task<void> loadLessonHourData(QDateTime start, QDateTime end, std::shared_ptr<Figures> into);
    // The period's figures and attendance rows of a "statistics/getStatisticsDataV3" reply;
    // runs on a worker thread.
    static std::optional<Figures> statisticsHourFiguresOf(const QJsonValue &data, const QString &leaveReason,
                                                          const QString &absentReason);
    QCoro::Task<void> loadSubscriptionIncome(QDateTime start, QDateTime end, std::shared_ptr<Figures> into);
    void apply(const Figures &figures);
    void clearFigures();

    const Clock &m_clock;
    std::function<bool()> m_scrolling;
    EventSubscriptions m_events;
    DateRangePickerController m_picker;
    quint64 m_generation = 0;
    LoadState m_loadState = LoadState::State_Loading;
    // The period the shown figures belong to.
    QDateTime m_shownStart;
    QDateTime m_shownEnd;

    QDateTime m_startDateTime;
    QDateTime m_endDateTime;
    QList<NewLessonEntity> m_allLessons;
    QList<NewLessonEntity> m_completedLessons;
    QList<NewLessonEntity> m_upcomingLessons;
    QList<NewLessonEntity> m_overdueLessons;
    QList<NewLessonEntity> m_leaveLessons;
    QList<StatisticsResponseV3MemberStatistics> m_memberStatistics;
    std::optional<StatisticsResponseV3PaymentStatistics> m_paymentStatistics;
    double m_subscriptionIncome = 0;
    int m_subscriptionCount = 0;
    std::optional<StatisticsStudentSignData> m_studentSignData;
    std::optional<Rows> m_lessonMemberData;
    std::optional<Rows> m_signedMemberData;
    std::optional<Rows> m_unsignedMemberData;
    std::optional<Rows> m_leaveMemberData;
    std::optional<Rows> m_absentMemberData;
    std::optional<Rows> m_otherMemberData;
};
