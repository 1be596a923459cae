#include "core/util/xlsx_workbook.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <stdexcept>

XlsxWorkbook::XlsxWorkbook()
{
    if (!m_folder.isValid())
        throw std::runtime_error(m_folder.errorString().toStdString());
    m_path = m_folder.filePath(QStringLiteral("workbook.xlsx"));
    const QByteArray file = QFile::encodeName(m_path);
    const QByteArray scratch = QFile::encodeName(m_folder.path());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(scratch.constData());
    m_workbook = workbook_new_opt(file.constData(), &options);
    if (!m_workbook)
        throw std::runtime_error("cannot create the workbook");
}

XlsxWorkbook::~XlsxWorkbook()
{
    // Closing is the only way to free a workbook; the file goes with the folder.
    if (m_workbook)
        workbook_close(m_workbook);
}

lxw_worksheet *XlsxWorkbook::addSheet(const QString &name)
{
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, name.toUtf8().constData());
    if (!sheet)
        throw std::runtime_error("cannot add the sheet");
    return sheet;
}

lxw_format *XlsxWorkbook::addFormat(const XlsxStyle &style)
{
    lxw_format *format = workbook_add_format(m_workbook);
    if (style.bold)
        format_set_bold(format);
    if (style.size > 0)
        format_set_font_size(format, style.size);
    if (!style.fontColor.isEmpty())
        format_set_font_color(format, color(style.fontColor));
    if (!style.fill.isEmpty())
        format_set_bg_color(format, color(style.fill));
    if (style.wrap)
        format_set_text_wrap(format);
    if (style.centre)
        format_set_align(format, LXW_ALIGN_CENTER);
    if (style.middle)
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (!style.border.isEmpty()) {
        format_set_border(format, LXW_BORDER_THIN);
        format_set_border_color(format, color(style.border));
    }
    return format;
}

QByteArray XlsxWorkbook::takeBytes()
{
    lxw_workbook *workbook = std::exchange(m_workbook, nullptr);
    check(workbook_close(workbook));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    return bytes;
}

void XlsxWorkbook::write(lxw_worksheet *sheet, int row, lxw_col_t column, const QString &text, lxw_format *format)
{
    check(worksheet_write_string(sheet, lxw_row_t(row), column, text.toUtf8().constData(), format));
}

void XlsxWorkbook::mergeRow(lxw_worksheet *sheet, int row, lxw_col_t lastColumn, const QString &text,
                            lxw_format *format)
{
    check(worksheet_merge_range(
        sheet, lxw_row_t(row), 0, lxw_row_t(row), lastColumn, text.toUtf8().constData(), format));
}

void XlsxWorkbook::setWidths(lxw_worksheet *sheet, const QList<double> &widths)
{
    for (qsizetype column = 0; column < widths.size(); ++column)
        check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[column], nullptr));
}

void XlsxWorkbook::check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(error));
}

lxw_color_t XlsxWorkbook::color(const QString &hex)
{
    return QColor(hex).rgb() & 0xFFFFFFu;
}
