#pragma once

#include "core/bean/payment/payment_record_entity.h"

#include <QFrame>

// One renewal or refund: its sign, kind and date, the hours, the "赠课" badge of a gift, the
// amount and the remark. Delete is a button, a context-menu entry and the Delete key; a
// renewal's amount is edited from the context menu, by a double click or by Enter.
class PaymentRecordCard : public QFrame {
    Q_OBJECT
public:
    explicit PaymentRecordCard(const PaymentRecordEntity &record, QWidget *parent = nullptr);

    QString recordId() const { return m_id; }
    // "+¥2000", "-¥150.5", "+¥0".
    static QString amountText(const PaymentRecordEntity &record);
    // "课时 +10", "课时 -2.5".
    static QString hoursText(const PaymentRecordEntity &record);
    static QString giftText() { return QStringLiteral("赠课"); }

Q_SIGNALS:
    void deleteRequested(const QString &id);
    void editRequested(const QString &id);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_id;
    bool m_renewal;
};
