#pragma once

#include "ui/dialog/app_dialog_card.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;

// The bought hours before and after deleting a record, as the delete dialog shows them.
struct PaymentRecordDeletion {
    QString currentTotal;
    QString totalAfter;
};

// Asks before a payment record is deleted, showing what the student's total becomes.
// Completes with true (delete) or nothing (cancel, Escape, a click beside it).
class PaymentRecordDeleteDialog : public AppDialogCard,
                                  public WithNextAnswerSeam<PaymentRecordDeleteDialog, bool, PaymentRecordDeletion> {
    Q_OBJECT
public:
    explicit PaymentRecordDeleteDialog(const PaymentRecordDeletion &deletion, QWidget *parent = nullptr);
    static QCoro::Task<std::optional<bool>> show(QWidget *context, PaymentRecordDeletion deletion);

Q_SIGNALS:
    void confirmed();
    void cancelled();
};

// Edits the amount of a renewal. Save runs save with the typed text and closes only when it
// yields true; the field keeps only what could become an amount. Its test seam records the
// starting text and saves the answer's text once.
class PaymentRecordAmountDialog : public DialogCard,
                                  public WithNextAnswerSeam<PaymentRecordAmountDialog, QString, QString> {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<bool>(QString text)>;

    explicit PaymentRecordAmountDialog(const QString &amount, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    // True when a save succeeded and closed the dialog.
    static QCoro::Task<bool> show(QWidget *context, QString amount, Save save);

Q_SIGNALS:
    void saveRequested(const QString &text);
    void cancelled();

private:
    QLineEdit *m_field;
};
