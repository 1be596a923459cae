#pragma once

#include "core/bean/payment/consume_income_detail_entity.h"
#include "ui/widgets/load_state_layout.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariant>

// The consumed income of one period: loaded once, summed, and exported as a workbook.
class ConsumeIncomeDetailLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString detailPath = QStringLiteral("statistics/getConsumeIncomeDetail");

    explicit ConsumeIncomeDetailLogic(QObject *parent = nullptr);

    // The route's map: "title", "subTitle", "startDateTime", "endDateTime".
    void onInit(const QVariant &arguments);
    QCoro::Task<void> loadData();
    QCoro::Task<void> exportToExcel();

    LoadState loadState() const { return m_loadState; }
    const QList<ConsumeIncomeDetailEntity> &records() const { return m_records; }
    const QString &title() const { return m_title; }
    const QString &subTitle() const { return m_subTitle; }
    double totalHour() const;
    double totalAmount() const;

Q_SIGNALS:
    void changed();

private:
    LoadState m_loadState = LoadState::State_Loading;
    QList<ConsumeIncomeDetailEntity> m_records;
    QString m_title;
    QString m_subTitle;
    QDateTime m_start = QDateTime::currentDateTime();
    QDateTime m_end = QDateTime::currentDateTime();
    // Raised by each load: the reply of a superseded one is dropped.
    int m_generation = 0;
};
