#pragma once

#include "core/bean/member/active_subscription.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>

class MemberDateField;
class MemberSheetFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The bottom sheet that opens a plan for a student, or renews and changes the displayed one
// from today on: period, start and end, price, lesson limit and a remark.
class MemberSubscriptionSheet : public QObject {
    Q_OBJECT
public:
    // Completes with true once the server took the plan; dismissing it changes nothing.
    static QCoro::Task<bool> open(QWidget *context, QString memberId, std::optional<ActiveSubscription> existing,
                                  QDateTime now);

    MemberSubscriptionSheet(QString memberId, const std::optional<ActiveSubscription> &existing, const QDateTime &now);
    MemberSheetFrame *frame() const { return m_frame; }

Q_SIGNALS:
    void saved();

private:
    void pickPeriod(qint64 periodType);
    void pickLimit(qint64 limitType);
    void refresh();
    QCoro::Task<void> pickDate(bool start);
    QCoro::Task<void> submit();

    MemberSheetFrame *m_frame;
    QString m_memberId;
    std::optional<qint64> m_existingId;
    qint64 m_periodType = 1;
    qint64 m_limitType = 0;
    QDateTime m_start;
    QDateTime m_end;
    bool m_busy = false;
    QList<QPushButton *> m_periodChips;
    QList<QPushButton *> m_limitChips;
    MemberDateField *m_startField = nullptr;
    MemberDateField *m_endField = nullptr;
    QLineEdit *m_price = nullptr;
    QWidget *m_countRow = nullptr;
    QLabel *m_perPeriod = nullptr;
    QLineEdit *m_count = nullptr;
    QLineEdit *m_remark = nullptr;
};
