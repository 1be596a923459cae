#pragma once

#include "core/bean/payment/member_sign_item_entity.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <xlsxwriter.h>

class XlsxWorkbook;

// The attendance workbook of the statistics drill-downs.
class StudentSignExcelExport {
public:
    // Never throws: nothing to export and failures are shown as toasts.
    static QCoro::Task<void> exportAndShare(QString title, QString subTitle, QDateTime start, QDateTime end,
        QList<MemberSignItemEntity> records);
    // Throws std::runtime_error when the workbook cannot be written.
    static QByteArray workbook(const QList<MemberSignItemEntity> &records, const QString &title,
        const QString &subTitle, QDate start, QDate end);
    static QString fileName(const QString &title, QDate start, QDate end);
    // The title without spaces and \ / : * ? " < > |; the fallback word when nothing is left.
    static QString safeFileName(const QString &title);
    // Epoch milliseconds as text, written as local "yyyy-MM-dd HH:mm"; "-" when not after the epoch.
    static QString formatStartTime(const std::optional<QString> &startTime);

    // Rows 1 to 3 over columns A to H; gives 5, the header row (1-based).
    static int writeTitle(XlsxWorkbook &book, lxw_worksheet *sheet, const QList<MemberSignItemEntity> &items,
        const QString &title, const QString &subTitle, QDate start, QDate end);
};
