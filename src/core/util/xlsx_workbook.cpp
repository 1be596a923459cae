/*
 * Builds an xlsx file through libxlsxwriter functions looked up at run time. A workbook is opened
 * on a file in its own temporary folder, sheets and formats are added and cells written, and
 * takeBytes() closes it and reads the file back. Library errors become exceptions through check().
 * Sheets and formats belong to the workbook, so their pointers must not be used after takeBytes().
 */
#include "core/util/xlsx_workbook.h"

#include "core/util/runtime_library.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {
// libxlsxwriter, with the libcrypto and zip libraries it brings, is opened by the first
// workbook: few sessions export, and every start paid for loading them.
struct XlsxApi {
    // Stays the first member: members are initialised in declaration order, and the entries below
    // refer to it. A library function needs an entry here before the methods can call it through
    // xlsx().
    RuntimeLibrary library{QStringLiteral(KESTROVA_XLSXWRITER_LIBRARY)};
    RUNTIME_MEMBER(library, workbook_new_opt);
    RUNTIME_MEMBER(library, workbook_close);
    RUNTIME_MEMBER(library, workbook_add_worksheet);
    RUNTIME_MEMBER(library, workbook_add_format);
    RUNTIME_MEMBER(library, format_set_bold);
    RUNTIME_MEMBER(library, format_set_font_size);
    RUNTIME_MEMBER(library, format_set_font_color);
    RUNTIME_MEMBER(library, format_set_bg_color);
    RUNTIME_MEMBER(library, format_set_text_wrap);
    RUNTIME_MEMBER(library, format_set_align);
    RUNTIME_MEMBER(library, format_set_border);
    RUNTIME_MEMBER(library, format_set_border_color);
    RUNTIME_MEMBER(library, worksheet_write_string);
    RUNTIME_MEMBER(library, worksheet_merge_range);
    RUNTIME_MEMBER(library, worksheet_set_column);
    RUNTIME_MEMBER(library, worksheet_set_row);
    RUNTIME_MEMBER(library, worksheet_write_blank);
    RUNTIME_MEMBER(library, worksheet_autofilter);
    RUNTIME_MEMBER(library, lxw_strerror);
};

// Throws std::runtime_error while the library cannot be opened; a later call tries again.
const XlsxApi &xlsx()
{
    // Initialising a local static is thread-safe, so workbooks first made on two worker threads at
    // once share one XlsxApi.
    static const XlsxApi api{};
    return api;
}
} // namespace

XlsxWorkbook::XlsxWorkbook()
{
    // When the constructor throws, the destructor does not run, but m_folder is already built and
    // still removes its directory.
    if (!m_folder.isValid())
        throw std::runtime_error(m_folder.errorString().toStdString());
    m_path = m_folder.filePath(QStringLiteral("workbook.xlsx"));
    const QByteArray file = QFile::encodeName(m_path);
    const QByteArray scratch = QFile::encodeName(m_folder.path());
    lxw_workbook_options options{};
    // Puts the library's own scratch files in the same folder, so they go away with it. The cast
    // is needed because the option field is a plain char pointer.
    options.tmpdir = const_cast<char *>(scratch.constData());
    m_workbook = xlsx().workbook_new_opt(file.constData(), &options);
    if (!m_workbook)
        throw std::runtime_error("cannot create the workbook");
}

// Closes only a workbook whose bytes were never taken, as takeBytes() leaves m_workbook null. The
// result is ignored because a destructor must not throw.
XlsxWorkbook::~XlsxWorkbook()
{
    // Closing is the only way to free a workbook; the file goes with the folder.
    if (m_workbook)
        xlsx().workbook_close(m_workbook);
}

lxw_worksheet *XlsxWorkbook::addSheet(const QString &name)
{
    lxw_worksheet *sheet = xlsx().workbook_add_worksheet(m_workbook, name.toUtf8().constData());
    // The library gives null for a name it refuses, such as a duplicate or one longer than 31
    // characters.
    if (!sheet)
        throw std::runtime_error("cannot add the sheet");
    return sheet;
}

// Sets only what the style asks for: a size of 0, an empty colour or a false flag leaves the
// library's default in place.
lxw_format *XlsxWorkbook::addFormat(const XlsxStyle &style)
{
    lxw_format *format = xlsx().workbook_add_format(m_workbook);
    if (style.bold)
        xlsx().format_set_bold(format);
    if (style.size > 0)
        xlsx().format_set_font_size(format, style.size);
    if (!style.fontColor.isEmpty())
        xlsx().format_set_font_color(format, color(style.fontColor));
    if (!style.fill.isEmpty())
        xlsx().format_set_bg_color(format, color(style.fill));
    if (style.wrap)
        xlsx().format_set_text_wrap(format);
    // Horizontal and vertical alignment are stored separately in the format, so centre and middle
    // can both apply.
    if (style.centre)
        xlsx().format_set_align(format, LXW_ALIGN_CENTER);
    if (style.middle)
        xlsx().format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    // The border colour doubles as the switch: without one, no line is drawn.
    if (!style.border.isEmpty()) {
        xlsx().format_set_border(format, LXW_BORDER_THIN);
        xlsx().format_set_border_color(format, color(style.border));
    }
    return format;
}

QByteArray XlsxWorkbook::takeBytes()
{
    // The pointer is cleared before closing because workbook_close frees the workbook even when it
    // reports an error; otherwise the destructor would close it a second time after check()
    // throws. Call this once, after the last cell is written.
    lxw_workbook *workbook = std::exchange(m_workbook, nullptr);
    // The library assembles the file while closing, so a full disk or an unwritable path shows up
    // here and not in the cell writers.
    check(xlsx().workbook_close(workbook));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    return bytes;
}

// Rows and columns count from 0, so row 0, column 0 is A1. A row of -1 turns into 4294967295 in
// the cast, which the library rejects as out of range, and check() throws.
void XlsxWorkbook::write(lxw_worksheet *sheet, int row, lxw_col_t column, const QString &text, lxw_format *format)
{
    check(xlsx().worksheet_write_string(sheet, lxw_row_t(row), column, text.toUtf8().constData(), format));
}

// Gives an empty cell its fill or border; the library ignores a blank cell that has no format.
void XlsxWorkbook::writeBlank(lxw_worksheet *sheet, int row, lxw_col_t column, lxw_format *format)
{
    check(xlsx().worksheet_write_blank(sheet, lxw_row_t(row), column, format));
}

// The range must span at least two cells, as the library refuses to merge a single one; mergeRow()
// with lastColumn 0 therefore throws.
void XlsxWorkbook::merge(lxw_worksheet *sheet, int firstRow, lxw_col_t firstColumn, int lastRow,
                         lxw_col_t lastColumn, const QString &text, lxw_format *format)
{
    check(xlsx().worksheet_merge_range(sheet, lxw_row_t(firstRow), firstColumn, lxw_row_t(lastRow),
                                       lastColumn, text.toUtf8().constData(), format));
}

void XlsxWorkbook::mergeRow(lxw_worksheet *sheet, int row, lxw_col_t lastColumn, const QString &text,
                            lxw_format *format)
{
    merge(sheet, row, 0, row, lastColumn, text, format);
}

void XlsxWorkbook::setWidths(lxw_worksheet *sheet, const QList<double> &widths)
{
    for (qsizetype column = 0; column < widths.size(); ++column)
        setColumnWidth(sheet, lxw_col_t(column), lxw_col_t(column), widths[column]);
}

// Width is in character units of the default font, whereas setRowHeight() takes points.
void XlsxWorkbook::setColumnWidth(lxw_worksheet *sheet, lxw_col_t first, lxw_col_t last, double width)
{
    check(xlsx().worksheet_set_column(sheet, first, last, width, nullptr));
}

void XlsxWorkbook::setRowHeight(lxw_worksheet *sheet, int row, double height)
{
    check(xlsx().worksheet_set_row(sheet, lxw_row_t(row), height, nullptr));
}

// The first row of the range is the header row that carries the filter buttons.
void XlsxWorkbook::autofilter(lxw_worksheet *sheet, int firstRow, lxw_col_t firstColumn, int lastRow,
                              lxw_col_t lastColumn)
{
    check(xlsx().worksheet_autofilter(sheet, lxw_row_t(firstRow), firstColumn, lxw_row_t(lastRow),
                                      lastColumn));
}

void XlsxWorkbook::check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(xlsx().lxw_strerror(error));
}

lxw_color_t XlsxWorkbook::color(const QString &hex)
{
    // QColor::rgb() sets the top byte to the alpha, which the library's colours do not have:
    // "#1E3A5F" comes as 0xFF1E3A5F and leaves as 0x1E3A5F.
    return QColor(hex).rgb() & 0xFFFFFFu;
}
