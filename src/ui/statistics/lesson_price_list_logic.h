#pragma once

#include "core/bean/payment/payment_record_entity.h"
#include "ui/widgets/load_state_layout.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantMap>

// The renewals and refunds of all students in one period, filtered by type; loaded once and
// exported as a workbook.
class LessonPriceListLogic : public QObject {
    Q_OBJECT
public:
    explicit LessonPriceListLogic(QObject *parent = nullptr);

    // The route's map: "title", "subTitle", "type", "startDateTime", "endDateTime".
    void onInit(const QVariantMap &arguments);
    // A failure shows the error view (the sign-in codes also the sign-in flow); a reply
    // without a list too.
    QCoro::Task<void> loadData();
    QCoro::Task<void> exportToExcel();

    LoadState loadState() const { return m_loadState; }
    const QList<PaymentRecordEntity> &records() const { return m_records; }
    const QString &title() const { return m_title; }
    const QString &subTitle() const { return m_subTitle; }
    int type() const { return m_type; }

Q_SIGNALS:
    void changed();

private:
    LoadState m_loadState = LoadState::State_Loading;
    QList<PaymentRecordEntity> m_records;
    QString m_title;
    QString m_subTitle;
    int m_type = 0;
    QDateTime m_start = QDateTime::currentDateTime();
    QDateTime m_end = QDateTime::currentDateTime();
    int m_generation = 0;
};
