#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class XlsxWorkbook;

// A filled workbook saved into the application-data folder and handed to the share layer, with
// the loading overlay's messages.
class WorkbookExport {
public:
    // Shows `loadingText`, fills the workbook and writes it on a worker thread (fill gets only
    // copies and touches no QObject); the saved file's path, or nothing after a failure, which
    // has been shown. The file appears under its name only once whole.
    static QCoro::Task<std::optional<QString>> save(
        std::function<std::shared_ptr<XlsxWorkbook>()> fill, QString fileName, QString loadingText);
    // Shares the file; a failure shows failureText(message).
    static QCoro::Task<void> share(QString path, QString text, std::function<QString(const QString &)> failureText);
};
