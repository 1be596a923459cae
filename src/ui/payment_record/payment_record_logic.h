#pragma once

#include "core/bean/member/member.h"
#include "core/bean/payment/payment_record_entity.h"
#include "ui/widgets/list_footer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

// The controller of a student's payment records: pages of ten in the server's order until an
// empty page, a renewal's new amount, and deletions, which also move the student's bought
// hours (the opener's own record) and tell the other screens.
class PaymentRecordLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString listPath = QStringLiteral("paymentRecord/getPaymentRecord");
    static inline const QString updatePricePath = QStringLiteral("paymentRecord/updatePrice");
    static inline const QString deletePath = QStringLiteral("paymentRecord/deleteById");
    static constexpr int pageSize = 10;

    enum class ListState { loading, shown, empty, failed };
    using More = ListFooter;

    explicit PaymentRecordLogic(QObject *parent = nullptr);

    // The argument is the student, a SharedMember (or nothing).
    void onInit(const QVariant &argument);
    QCoro::Task<void> onRefresh();
    QCoro::Task<void> onLoadMore();
    // One page; nothing when the call failed (its message is shown already).
    QCoro::Task<std::optional<QList<PaymentRecordEntity>>> getRecords(int page);
    // True when the server stored the new amount of the renewal with this id.
    QCoro::Task<bool> updateRenewAmount(QString recordId, QString text);
    // True when the record is gone.
    QCoro::Task<bool> deleteRecord(QString recordId);

    const SharedMember &member() const { return m_member; }
    const QList<PaymentRecordEntity> &records() const { return m_records; }
    std::optional<PaymentRecordEntity> record(const QString &id) const;
    int page() const { return m_page; }
    ListState listState() const { return m_listState; }
    More more() const { return m_more; }
    bool isRefreshing() const { return m_refreshing; }

    static bool isRefund(const PaymentRecordEntity &record);
    static bool isGift(const PaymentRecordEntity &record);

Q_SIGNALS:
    void refreshRequested();
    // A refresh ended with its first page shown.
    void refreshed();

private:
    SharedMember m_member;
    QList<PaymentRecordEntity> m_records;
    int m_page = 1;
    // Raised by each refresh: a page asked for before it is dropped when it comes.
    int m_generation = 0;
    ListState m_listState = ListState::loading;
    More m_more = More::idle;
    bool m_refreshing = false;
};
