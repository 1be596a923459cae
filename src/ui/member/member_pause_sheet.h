#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <optional>

class MemberDateField;
class MemberSheetFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The bottom sheet that pauses a plan for some days, a week from today by default and never
// past the plan's end; the server then moves the end later by the paused days.
class MemberPauseSheet : public QObject {
    Q_OBJECT
public:
    // Completes with true once the server took the pause; dismissing it changes nothing.
    static QCoro::Task<bool> open(QWidget *context, qint64 subscriptionId, std::optional<QString> planEnd,
                                  QDateTime now);

    MemberPauseSheet(qint64 subscriptionId, const std::optional<QString> &planEnd, const QDateTime &now);
    MemberSheetFrame *frame() const { return m_frame; }
    // Calendar days from start to end, both counted; 0 when the end is earlier.
    int days() const;

Q_SIGNALS:
    void saved();

private:
    void refresh();
    QCoro::Task<void> pickDate(bool start);
    QCoro::Task<void> submit();

    MemberSheetFrame *m_frame;
    qint64 m_subscriptionId;
    std::optional<QDate> m_planEnd;
    QDateTime m_now;
    QDateTime m_start;
    QDateTime m_end;
    bool m_busy = false;
    MemberDateField *m_startField = nullptr;
    MemberDateField *m_endField = nullptr;
    QLabel *m_summary = nullptr;
    QLineEdit *m_remark = nullptr;
};
