#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class XlsxWorkbook;

// A filled workbook saved into the export folder and handed to the share layer, with the loading
// overlay's messages.
class WorkbookExport {
public:
    // Shows `loadingText`, fills the workbook and writes it on a worker thread (fill gets only
    // copies and touches no QObject); the saved file's path, which has been announced, or
    // nothing after a failure, which has been shown. The file appears under its name only once
    // whole.
    static QCoro::Task<std::optional<QString>> save(
        std::function<std::shared_ptr<XlsxWorkbook>()> fill, QString fileName, QString loadingText);
    // The same for bytes built by `build` on a worker thread.
    static QCoro::Task<std::optional<QString>> saveBytes(
        std::function<QByteArray()> build, QString fileName, QString loadingText);
    // Shares the file; a failure shows failureText(message).
    static QCoro::Task<void> share(QString path, QString text, std::function<QString(const QString &)> failureText);
};
