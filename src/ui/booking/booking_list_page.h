#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <memory>

class BookingLogic;
class LoadStateLayout;
class RefreshList;

// The screen of "/BookingListPage" ("预约管理"): the pending booking requests, each confirmed
// into a schedule or declined with a reason.
class BookingListPage : public Page {
    Q_OBJECT
public:
    explicit BookingListPage(QWidget *parent = nullptr);
    ~BookingListPage() override;

    BookingLogic *logic() const { return m_logic.get(); }
    RefreshList *list() const { return m_list; }
    QWidget *currentBody() const;

    QCoro::Task<void> onConfirm(QString lessonId);
    QCoro::Task<void> showRejectDialog(QString lessonId);

private:
    void refresh();
    void release();

    std::shared_ptr<BookingLogic> m_logic;
    LoadStateLayout *m_body = nullptr;
    QWidget *m_empty = nullptr;
    RefreshList *m_list = nullptr;
    QMetaObject::Connection m_onClosed;
};
