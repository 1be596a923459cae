#pragma once

#include "xlsx_reader.h"

#include <QJsonObject>
#include <QTest>

// The look of a cell the workbook centres across: bold or not, font size, font colour (when
// given) and fill (none when null). Callers stop on QTest::currentTestFailed().
inline void verifyCentredCell(const XlsxReader &book, const char *at, bool bold, double size, const char *font,
                              const char *fill)
{
    const QJsonObject cell = book.cell(QLatin1String(at));
    const QByteArray where = at;
    QVERIFY2(cell.value(QLatin1String("bold")).toBool() == bold, where);
    QVERIFY2(cell.value(QLatin1String("size")).toDouble() == size, where);
    if (font)
        QVERIFY2(cell.value(QLatin1String("font")).toString() == QLatin1String(font), where);
    QVERIFY2(cell.value(QLatin1String("fill")).toString() == QLatin1String(fill), where);
    QVERIFY2(cell.value(QLatin1String("horizontal")).toString() == QLatin1String("center"), where);
}
