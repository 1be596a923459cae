#pragma once

#include "core/bean/payment/payment_record_entity.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

// A list of renewals and refunds as a one-sheet workbook, saved and handed to the share layer.
class PaymentRecordExcelExport {
public:
    // Never throws: failures are shown as toasts.
    static QCoro::Task<void> exportAndShare(
        QList<PaymentRecordEntity> records, QString title, QString subTitle, QDate start, QDate end);

    // Throws std::runtime_error when the workbook cannot be written.
    static QByteArray workbook(const QList<PaymentRecordEntity> &records, const QString &title,
        const QString &subTitle, QDate start, QDate end);
    static QString safeSheetName(const QString &title);
    static QString safeFileName(const QString &title);
    static QString fileName(const QString &title, QDate start, QDate end);
    static QString typeText(std::optional<double> lessonHour);
};
