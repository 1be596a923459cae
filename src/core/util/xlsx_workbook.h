#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <xlsxwriter.h>

// The look of a cell; colours as "#RRGGBB".
struct XlsxStyle {
    bool bold = false;
    double size = 0;
    QString fontColor;
    QString fill;
    bool wrap = false;
    bool centre = false;
    bool middle = false;
    // A thin line of this colour on all four sides.
    QString border;
};

// One workbook of libxlsxwriter, which writes only to files: it is built in a temporary folder of
// its own, and `takeBytes` gives the finished file's bytes and removes it. The sheets are filled
// through the writers below only: the library is opened with the first workbook, not linked.
class XlsxWorkbook {
public:
    // Throws std::runtime_error when the temporary file cannot be made.
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    lxw_worksheet *addSheet(const QString &name);
    lxw_format *addFormat(const XlsxStyle &style);
    // Closes the workbook; throws std::runtime_error when it cannot be written or read back.
    QByteArray takeBytes();

    // The cell writers throw std::runtime_error as `check` does.
    static void write(lxw_worksheet *sheet, int row, lxw_col_t column, const QString &text,
                      lxw_format *format = nullptr);
    static void writeBlank(lxw_worksheet *sheet, int row, lxw_col_t column, lxw_format *format);
    // One text across the cells from (firstRow, firstColumn) to (lastRow, lastColumn).
    static void merge(lxw_worksheet *sheet, int firstRow, lxw_col_t firstColumn, int lastRow,
                      lxw_col_t lastColumn, const QString &text, lxw_format *format);
    // One text across columns 0..lastColumn of `row`.
    static void mergeRow(lxw_worksheet *sheet, int row, lxw_col_t lastColumn, const QString &text, lxw_format *format);
    // Column i gets widths[i].
    static void setWidths(lxw_worksheet *sheet, const QList<double> &widths);
    static void setColumnWidth(lxw_worksheet *sheet, lxw_col_t first, lxw_col_t last, double width);
    static void setRowHeight(lxw_worksheet *sheet, int row, double height);
    static void autofilter(lxw_worksheet *sheet, int firstRow, lxw_col_t firstColumn, int lastRow,
                           lxw_col_t lastColumn);

    static lxw_color_t color(const QString &hex);

private:
    static void check(lxw_error error);

    QTemporaryDir m_folder;
    QString m_path;
    lxw_workbook *m_workbook = nullptr;
};
