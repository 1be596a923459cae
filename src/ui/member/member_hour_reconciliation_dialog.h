#pragma once

#include "core/bean/member/member_hour_reconciliation_result.h"
#include "ui/dialog/app_dialog_card.h"

#include <QCoro/QCoroTask>
#include <optional>

class QPushButton;
class QScrollArea;

// Asks to correct the students of a preview: one row per mismatch with its remaining hours
// before and after. A click beside it does not close it.
class MemberHourReconciliationDialog : public AppDialogCard {
    Q_OBJECT
public:
    static constexpr int contentWidth = 420;
    static constexpr int rowHeight = 58;
    static constexpr int maxListHeight = 290;

    explicit MemberHourReconciliationDialog(const MemberHourReconciliationResult &preview, QWidget *parent = nullptr);

    // True to correct, false to cancel, nothing when closed otherwise (Escape).
    static QCoro::Task<std::optional<bool>> show(QWidget *context, MemberHourReconciliationResult preview);
    using AppDialogCard::show;

    QScrollArea *list() const { return m_list; }

Q_SIGNALS:
    void answered(bool correct);

private:
    QWidget *buildRow(const MemberHourReconciliationItem &item, bool last);

    QScrollArea *m_list = nullptr;
};
