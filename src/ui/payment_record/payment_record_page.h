#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <memory>

class LoadStateLayout;
class PaymentRecordLogic;
class RefreshList;

// The screen of "/paymentRecord" ("操作记录"): one student's renewals and refunds, refreshed by
// its button or F5 and loaded further at the end; a renewal's amount is edited and any record
// deleted from its card. Back closes it with the student.
class PaymentRecordPage : public Page {
    Q_OBJECT
public:
    explicit PaymentRecordPage(const QVariant &argument, QWidget *parent = nullptr);
    ~PaymentRecordPage() override;

    PaymentRecordLogic *logic() const { return m_logic.get(); }
    RefreshList *list() const { return m_list; }

    QCoro::Task<void> editAmount(QString recordId);
    QCoro::Task<void> confirmDelete(QString recordId);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void release();

    std::shared_ptr<PaymentRecordLogic> m_logic;
    RefreshList *m_list = nullptr;
    LoadStateLayout *m_body = nullptr;
    QMetaObject::Connection m_onClosed;
    bool m_refreshAsked = false;
};
