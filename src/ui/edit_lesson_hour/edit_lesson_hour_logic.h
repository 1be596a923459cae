#pragma once

#include "core/bean/member/member.h"
#include "core/bean/payment/payment_record_entity.h"
#include "core/eventbus/event_subscriptions.h"
#include "core/service/form_write.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The controller of the renew and refund screen: the student, the hours, amount and remark as
// typed, the unit price, the mode and the quick choices; it checks the hours and sends one
// payment record. The student is the opener's own record: what is written here shows there.
class EditLessonHourLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString recordsPath = QStringLiteral("paymentRecord/getPaymentRecord");
    static inline const QString statPath = QStringLiteral("member/getLessonStat");
    static inline const QString submitPath = QStringLiteral("paymentRecord/submit");
    static constexpr double maxHours = 100;

    explicit EditLessonHourLogic(QObject *parent = nullptr);
    ~EditLessonHourLogic() override;

    // The route's argument: a SharedMember (a plain Member is taken as a record of its own).
    void onInit(const QVariant &argument);
    void onClose();

    void onSwitchTab(int index);
    QStringList tabTitles() const;
    // "续费" or "退费", by the mode.
    QString modeWord() const;
    int tabIndex() const { return m_tabIndex; }
    bool isRefund() const { return m_tabIndex == 1; }
    // A submit whose answer was lost is not settled yet (the screen says 确认中…).
    bool isConfirming() const { return m_write.unsettled(); }
    // The form's save, which leaving the form follows.
    const FormWrite *formWrite() const { return &m_write; }

    bool syncLessonHourFromInput(bool showError = true);
    // An empty amount or a complete one (0 to 99999.99); else a toast when asked.
    bool checkAmount(bool showError = true) const;
    void addLessonHour();
    void reduceLessonHour();
    // Takes a quick choice: its hours, written whole into the input.
    void chooseQuickHour(int hours);
    double getExceptLessonHour() const;
    QCoro::Task<void> addPaymentRecord();
    void onRefresh();

    static QString formatNumber(double value);
    // The four quick choices learnt from past records: the most renewed whole hours, filled
    // from the start values, ascending.
    static QList<int> quickHourOptionsFrom(const QList<PaymentRecordEntity> &records);
    // The submit body, keys in the order the server reads them, whole hours as 10.0.
    static QByteArray submitBody(double signedHours, const QString &price, const std::optional<QString> &memberId,
                                 const QString &remark);

    const SharedMember &member() const { return m_member; }
    double lessonHour() const { return m_lessonHour; }
    double singlePrice() const { return m_singlePrice; }
    QList<int> quickHourOptions() const { return m_quickHourOptions; }
    QString hoursText() const { return m_hoursText; }
    QString amountText() const { return m_amountText; }
    QString remarkText() const { return m_remarkText; }
    // The screen's inputs write here; each edit of hours or amount is followed by onRefresh.
    void setHoursText(const QString &text) { m_hoursText = text; }
    void setAmountText(const QString &text) { m_amountText = text; }
    void setRemarkText(const QString &text) { m_remarkText = text; }

Q_SIGNALS:
    void refreshRequested();
    // The screen closes with this result (the student after a saved operation).
    void closeRequested(const QVariant &result);
    void confirmingChanged(bool confirming);

private:
    QCoro::Task<void> fetchQuickHourOptions();
    // True when the service's figures were read into the student.
    QCoro::Task<bool> fetchLatestStat(bool showLoading = false);
    // After a submit whose answer was lost: reads the figures again and ends as a saved
    // operation when they show it was made. True when settled either way.
    QCoro::Task<bool> settleUnconfirmed(bool showLoading = true);
    // The app settled the form's lost submit while the form stayed open.
    void followSettlement(UnsettledWrites::Outcome outcome);
    static void toastSaved(bool refund);
    void recalculateSinglePrice();
    static void toast(const QString &text);

    SharedMember m_member;
    QString m_hoursText;
    QString m_amountText;
    QString m_remarkText;
    double m_lessonHour = 10;
    double m_singlePrice = 200;
    int m_tabIndex = 0;
    QList<int> m_quickHourOptions{5, 10, 20, 50};
    // A submit whose answer was lost, with the student's bought hours before it: until the
    // service's figures tell whether it was made, confirming checks them instead of sending.
    struct Unconfirmed {
        double totalBefore = 0;
        double signedHours = 0;
        bool refund = false;
        // The service said it was made: the figures need not show it (another change may
        // have moved them meanwhile).
        bool applied = false;
    };
    std::optional<Unconfirmed> m_unconfirmed;
    // A submit read back and not found yet: it may still land (the app keeps asking).
    std::optional<Unconfirmed> m_notFoundYet;
    // The figures are being read back for an unconfirmed submit.
    bool m_checking = false;
    // The write was settled while they were read: read once more.
    bool m_checkAgain = false;
    // Saved and asked to close: the key is spent, so a press before the form has gone would
    // be a second payment.
    bool m_saved = false;
    // Submits sent so far, shared with the figure reads in flight: a read sent before a
    // submit may answer after it, and must not put back the hours the submit changed.
    std::shared_ptr<int> m_submitsSent = std::make_shared<int>(0);
    EventSubscriptions m_subscriptions;
    // The submit: confirming the same form again repeats it under its key.
    FormWrite m_write;
};
