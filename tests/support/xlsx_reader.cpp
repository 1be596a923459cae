/*
 * Hands a workbook's path to a long-running Python process and keeps the JSON object it answers
 * with; the accessors then look things up in that object and never go back to the file. Both
 * constructors end in read(), so a constructed reader already holds its dump or has thrown.
 * Readers share the process: one path line goes out and one JSON line comes back, so each answer
 * has to be read before the next path is written.
 */
#include "xlsx_reader.h"

#include <QDir>
#include <QCoreApplication>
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
    // Has to outlive the read() call, because the other process opens the file by name and the
    // destructor removes it.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("XXXXXX.xlsx")));
    // Without the flush, bytes still in QFile's buffer would be missing for the other process.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write the workbook to read");
    read(file.fileName());
}

namespace {
// One reader for the test process, started at the first book: openpyxl's import costs a third of
// a second of processor time, several times a book's reading.
QProcess *xlsxDumpServer()
{
    static QProcess *server = nullptr;
    if (server && server->state() == QProcess::Running)
        return server;
    delete server;
    server = new QProcess;
    server->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KESTROVA_XLSX_DUMP_SCRIPT), QStringLiteral("--serve")});
    if (!server->waitForStarted(30000))
        throw std::runtime_error("xlsx_dump.py did not start");
    // The static initialiser runs once, so a restarted server adds no second exit routine; the
    // routine goes through the static pointer and so ends whichever process is current.
    static const bool endsWithTheProcess = [] {
        qAddPostRoutine([] {
            server->closeWriteChannel();
            server->waitForFinished(5000);
            delete server;
            server = nullptr;
        });
        return true;
    }();
    Q_UNUSED(endsWithTheProcess);
    return server;
}
} // namespace

void XlsxReader::read(const QString &path)
{
    QProcess *python = xlsxDumpServer();
    python->write(QFile::encodeName(path) + '\n');
    // An answer may arrive in pieces. The 30 seconds apply to each wait, not to the whole answer.
    while (!python->canReadLine())
        if (!python->waitForReadyRead(30000))
            throw std::runtime_error("xlsx_dump.py failed: " + python->readAllStandardError().toStdString());
    const QByteArray line = python->readLine();
    QJsonParseError error;
    m_dump = QJsonDocument::fromJson(line, &error).object();
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("xlsx_dump.py wrote no JSON");
    if (m_dump.contains(QLatin1String("error")))
        throw std::runtime_error("xlsx_dump.py failed: " + m_dump.value(QLatin1String("error")).toString().toStdString());
}

int XlsxReader::sheetCount() const
{
    return int(m_dump.value(QLatin1String("sheets")).toArray().size());
}

QJsonObject XlsxReader::sheet(int index) const
{
    // An index past the last sheet gives an undefined value and so an empty object, which the
    // lookups below turn into empty text, an empty list or -1.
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
    // -1 marks a column without an entry, which a width of 0 would not.
    return sheet(sheetIndex).value(QLatin1String("widths")).toObject().value(column).toDouble(-1);
}

double XlsxReader::height(int row, int sheetIndex) const
{
    return sheet(sheetIndex).value(QLatin1String("heights")).toObject().value(QString::number(row)).toDouble(-1);
}
