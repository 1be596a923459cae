#pragma once

#include <QJsonObject>
#include <QString>

// Reads a workbook back through openpyxl (xlsx_dump.py) for assertions. Throws
// std::runtime_error when the script fails.
class XlsxReader {
public:
    explicit XlsxReader(const QString &path);
    explicit XlsxReader(const QByteArray &bytes);

    int sheetCount() const;
    QJsonObject sheet(int index = 0) const;
    QString sheetName(int index = 0) const;
    // The cell's entry ("value", "bold", "size", "font", "fill", "wrap", "horizontal",
    // "vertical", "border"); empty for a cell without value or style.
    QJsonObject cell(const QString &reference, int sheetIndex = 0) const;
    QString text(const QString &reference, int sheetIndex = 0) const;
    QStringList merged(int sheetIndex = 0) const;
    // As written plus about 0.71 (openpyxl reads the stored width).
    double width(const QString &column, int sheetIndex = 0) const;
    double height(int row, int sheetIndex = 0) const;

private:
    void read(const QString &path);
    QJsonObject m_dump;
};
