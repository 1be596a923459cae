#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class MemberDetailPage;
class MemberHourReconciliationComparison;
class QLabel;
class QPushButton;
class Spinner;

// The student page's warning that the list's hour summary differs from the detailed records,
// with the button that corrects this one student. Hidden while the two agree.
class MemberHourReconciliationBanner : public QWidget {
    Q_OBJECT
public:
    explicit MemberHourReconciliationBanner(MemberDetailPage *page, QWidget *parent = nullptr);

    // False while the detail loads or lacks a figure.
    static bool hasMismatch(const MemberDetailPage &page);

    // Shows or hides itself for the page's current figures.
    void refresh();
    bool isReconciling() const { return m_reconciling; }
    QCoro::Task<void> reconcileCurrentMemberHours();

private:
    MemberDetailPage *m_page;
    bool m_reconciling = false;
    QLabel *m_message = nullptr;
    MemberHourReconciliationComparison *m_comparison = nullptr;
    QPushButton *m_button = nullptr;
    Spinner *m_spinner = nullptr;
};
