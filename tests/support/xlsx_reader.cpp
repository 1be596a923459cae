#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>
#include <stdexcept>

XlsxReader::XlsxReader(const QString &path)
{
    read(path);
}

XlsxReader::XlsxReader(const QByteArray &bytes)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("XXXXXX.xlsx")));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write the workbook to read");
    read(file.fileName());
}

void XlsxReader::read(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KESTROVA_XLSX_DUMP_SCRIPT), path});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        throw std::runtime_error("xlsx_dump.py failed: " + python.readAllStandardError().toStdString());
    QJsonParseError error;
    m_dump = QJsonDocument::fromJson(python.readAllStandardOutput(), &error).object();
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("xlsx_dump.py wrote no JSON");
}

int XlsxReader::sheetCount() const
{
    return int(m_dump.value(QLatin1String("sheets")).toArray().size());
}

QJsonObject XlsxReader::sheet(int index) const
{
    return m_dump.value(QLatin1String("sheets")).toArray().at(index).toObject();
}

QString XlsxReader::sheetName(int index) const
{
    return sheet(index).value(QLatin1String("name")).toString();
}

QJsonObject XlsxReader::cell(const QString &reference, int sheetIndex) const
{
    return sheet(sheetIndex).value(QLatin1String("cells")).toObject().value(reference).toObject();
}

QString XlsxReader::text(const QString &reference, int sheetIndex) const
{
    return cell(reference, sheetIndex).value(QLatin1String("value")).toString();
}

QStringList XlsxReader::merged(int sheetIndex) const
{
    QStringList ranges;
    for (const QJsonValue &range : sheet(sheetIndex).value(QLatin1String("merged")).toArray())
        ranges << range.toString();
    return ranges;
}

double XlsxReader::width(const QString &column, int sheetIndex) const
{
    return sheet(sheetIndex).value(QLatin1String("widths")).toObject().value(column).toDouble(-1);
}

double XlsxReader::height(int row, int sheetIndex) const
{
    return sheet(sheetIndex).value(QLatin1String("heights")).toObject().value(QString::number(row)).toDouble(-1);
}
