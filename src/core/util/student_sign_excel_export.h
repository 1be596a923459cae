#pragma once

#include "core/bean/payment/member_sign_item_entity.h"

#include <QDate>
#include <QList>
#include <QString>
#include <xlsxwriter.h>

class XlsxWorkbook;

// The attendance workbook of the statistics drill-downs.
class StudentSignExcelExport {
public:
    // Rows 1 to 3 over columns A to H; gives 5, the header row (1-based).
    static int writeTitle(XlsxWorkbook &book, lxw_worksheet *sheet, const QList<MemberSignItemEntity> &items,
        const QString &title, const QString &subTitle, QDate start, QDate end);
};
