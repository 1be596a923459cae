#pragma once

#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/member/active_subscription.h"
#include "core/bean/member/member.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <optional>

class Clock;

// The state of the per-student sheet of the lesson detail: the student's figures, the
// subscription of the lesson day, the hours to deduct, the billing choice, and for a finished
// lesson the attendance and the absence reason. It edits its own copy of the student's record
// and gives its result as a map; nothing reaches the server or the lesson from here.
class LessonStudentDetailLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString statPath = QStringLiteral("member/getLessonStat");
    static inline const QString activeSubscriptionPath = QStringLiteral("memberSubscription/active");
    static constexpr int remarkMaxLength = 50;

    struct ReasonChip {
        QString emoji;
        QString label; // in the current language
        QString value; // the stored reason text
    };
    // The five chips, in the current language.
    static QList<ReasonChip> reasonChips();

    LessonStudentDetailLogic(LessonMemberStateEntity student, bool isFinish, qint64 lessonStartMs,
                             const Clock &clock, QObject *parent = nullptr);

    // Starts both reads without waiting for them.
    void start();

    const LessonMemberStateEntity &student() const { return m_student; }
    bool isFinish() const { return m_isFinish; }
    double deductHours() const { return m_deductHours; }
    bool statLoading() const { return m_statLoading; }
    // 1: billed by subscription; 0: by lesson hours.
    int billingType() const { return m_billingType; }
    const std::optional<ActiveSubscription> &activeSub() const { return m_activeSub; }
    bool subscriptionActive() const { return m_activeSub && m_activeSub->active; }
    bool limitReached() const { return m_activeSub && m_activeSub->limitReached; }
    const std::optional<QString> &selectedReasonLabel() const { return m_selectedReasonLabel; }
    QString remark() const { return m_remark; }
    // What the hours field starts with, or is rewritten to by the stepper.
    QString hoursText() const { return m_hoursText; }

    // The service's figures, else the lesson's record of them; none when neither has them (a
    // student the service no longer serves).
    std::optional<double> total() const;
    std::optional<double> process() const;
    std::optional<double> remaining() const;
    // What is left once this lesson's hours are taken: known only when both figures are.
    std::optional<double> remainingAfter() const;
    // "--" while the figures load, and for a figure not known.
    QString fmt(std::optional<double> hours) const;
    // Whole days from today to the subscription's end; none without a readable end.
    std::optional<qint64> daysUntilEnd() const;
    // "MM/dd" of a "yyyy-MM-dd" end; a shorter text unchanged; "" without one.
    QString shortEndDate() const;

    void tapReasonChip(const QString &label);
    void setRemark(const QString &text);
    // The hours field changed to this (already accepted) text.
    void typeHours(const QString &text);
    // False (and a toast) for a value below 0.
    bool changeHours(double value);
    bool canDecrease() const { return m_deductHours > 0; }
    void chooseBilling(int value);
    void setSignState(bool signedIn);
    QString composedReason() const;
    // {"operation": 1, "shouldUpdateDeductedHours", "deductedHours", "signState", "reason"}.
    QVariantMap confirm();
    static QVariantMap removeResult() { return {{QStringLiteral("operation"), 0}}; }
    // The student to open the profile of; none without a member id.
    std::optional<Member> profileMember(const QColor &fallback) const;

Q_SIGNALS:
    void changed();
    // The stepper rewrote the hours; the field shows this text.
    void hoursTextChanged(const QString &text);

private:
    void initReasonFromStudent();
    QCoro::Task<void> fetchLatestStat();
    QCoro::Task<void> fetchActiveSubscription();

    LessonMemberStateEntity m_student;
    bool m_isFinish;
    qint64 m_lessonStartMs;
    const Clock &m_clock;
    double m_deductHours = 0;
    std::optional<double> m_latestTotal;
    std::optional<double> m_latestProcess;
    bool m_statLoading = true;
    int m_billingType = 0;
    std::optional<ActiveSubscription> m_activeSub;
    std::optional<QString> m_selectedReasonLabel;
    QString m_remark;
    QString m_hoursText;
};
