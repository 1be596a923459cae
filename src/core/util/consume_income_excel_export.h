#pragma once

#include "core/bean/payment/consume_income_detail_entity.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The consumed income of one statistics period as a one-sheet workbook, saved in the
// application-data folder and handed to the share layer. Its number texts are shared by the
// other list workbooks.
class ConsumeIncomeExcelExport {
public:
    // Never throws: failures are shown as toasts.
    static QCoro::Task<void> exportAndShare(QList<ConsumeIncomeDetailEntity> records, QDateTime end,
        QDateTime start, double totalAmount, double totalHour);

    // Throws std::runtime_error when the workbook cannot be written.
    static QByteArray workbook(const QList<ConsumeIncomeDetailEntity> &records, QDate start, QDate end,
        double totalAmount, double totalHour);
    static QString fileName(QDate start, QDate end);

    // A whole value without decimals, any other with two ("0" when missing).
    static QString formatAmount(std::optional<double> value);
    // The same with one decimal.
    static QString formatHour(std::optional<double> value);
    // The locale's currency text: CNY, or USD in the global flavour.
    static QString formatMoney(double value);
    // Numeric date and 24-hour time; "-" when missing or not after the epoch.
    static QString formatStartTime(std::optional<qint64> milliseconds);
    // The locale's numeric short date.
    static QString formatDate(QDate date);

    // Shows the overlay, builds and saves the bytes, then shares the file with its name as the
    // text; any failure is shown as "export failed" and the saved file stays.
    static QCoro::Task<void> saveAndShare(std::function<QByteArray()> build, QString fileName);
};
