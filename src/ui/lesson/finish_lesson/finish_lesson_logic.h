#pragma once

#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/http/write_action.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>

class ActiveSubscription;

// The records the lesson detail hands to the finish page. The page edits copies of them;
// refreshed hour figures go back into these at once, and a finish writes its final values
// into them and closes with them.
using SharedMemberStates = std::shared_ptr<QList<LessonMemberStateEntity>>;
Q_DECLARE_METATYPE(SharedMemberStates)

// The controller of the finish page ("/FinishLessonPage"): every student signed in or absent
// with a reason, billed by hours or by an active plan, with the hours to deduct; it refreshes
// the hour figures, proposes the billing, guards against overdrawn hours when the tutor asks
// for it, posts the finish and broadcasts the new figures.
// Arguments: "lessonId", "lessonMemberStateEntities" (a SharedMemberStates, or a plain list),
// "isFinish" (view only), "lessonStartTime" (milliseconds), "writeAction" (the opener's
// action the finish belongs to: its retry after a lost answer, from a new page, is the same
// write). Result: the records after a finish, nothing otherwise.
class FinishLessonLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString statBatchPath = QStringLiteral("member/getLessonStatBatch");
    static inline const QString activeSubscriptionPath = QStringLiteral("memberSubscription/active");
    static inline const QString finishPath = QStringLiteral("/lessonV3/finish");
    static inline const QString editLessonHourRoute = QStringLiteral("/editLessonHourPage");
    static inline const QString pageId = QStringLiteral("finishLesson");
    // At or below this many hours left a signed-in student is low on hours.
    static constexpr double lowHoursThreshold = 3;
    // The page's result when the finish's answer was lost: the opener reloads the lesson.
    static inline const QString unconfirmedResult = QStringLiteral("unconfirmed");
    // The page's result when the service refused the finish because it holds the lesson
    // finished already (an earlier try whose answer was lost): the opener shows it so.
    static inline const QString finishedEarlierResult = QStringLiteral("finishedEarlier");

    explicit FinishLessonLogic(QObject *parent = nullptr);

    // Starts initData without waiting for it.
    void onInit(const QVariantMap &arguments);
    QCoro::Task<void> initData(QVariantMap arguments);

    void markAllSigned();
    void onChangeItemValue(int index, bool signedIn);
    // 0 lesson hours, 1 the active plan.
    void switchBilling(int index, int type);
    void setReduceHour(int index, double hours);
    void setReason(int index, const QString &reason);
    // Opens the renew-and-refund page for the student and takes its new figures.
    QCoro::Task<void> recharge(int index);
    QCoro::Task<void> finishSchedule();

    const QList<LessonMemberStateEntity> &students() const { return m_students; }
    bool isFinish() const { return m_isFinish; }
    bool isLoading() const { return m_loading; }
    int signedInCount() const;
    int lowHoursCount() const;

    // Derived figures, known only when the total and the hours used are (a student the service
    // no longer serves has neither): nothing is summed from an unknown figure.
    static std::optional<double> remaining(const LessonMemberStateEntity &student);
    static std::optional<double> after(const LessonMemberStateEntity &student);
    static bool lowHours(const LessonMemberStateEntity &student);
    static bool shortOfHours(const LessonMemberStateEntity &student);
    // The student's plan when it is active, else none.
    static const ActiveSubscription *activePlan(const LessonMemberStateEntity &student);

Q_SIGNALS:
    void refreshRequested(const QString &id);
    void closeRequested(const QVariant &result);

private:
    QCoro::Task<void> fetchLatestStats();
    QCoro::Task<void> fetchSubscriptions();
    QCoro::Task<void> fetchOneSubscription(int index, QString memberId);
    void writeFigures(int index, std::optional<double> total, std::optional<double> process);
    void redraw() { Q_EMIT refreshRequested(pageId); }
    LessonMemberStateEntity *at(int index);

    QString m_lessonId;
    bool m_isFinish = false;
    bool m_loading = false;
    std::optional<qint64> m_lessonStart;
    // The opener's records, and the copies this page edits.
    SharedMemberStates m_source;
    QList<LessonMemberStateEntity> m_students;
    // The finish's action: the opener's, else the page's own.
    std::shared_ptr<WriteAction::State> m_action = WriteAction().state();
};
