/*
 * Runs an export from building the bytes to saving, announcing and sharing the file, with the
 * loading overlay showing progress and errors. A workbook export only wraps its filling into a
 * byte builder and then takes the same path as ready-made bytes. Sharing is a separate step that
 * the caller starts with a saved path.
 */
#include "core/util/workbook_export.h"

#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/personal_data_export_service.h"
#include "core/service/share_service.h"
#include "core/util/save_file_mobile.h"
#include "core/util/worker_thread.h"
#include "core/util/xlsx_workbook.h"

#include <exception>

QCoro::Task<std::optional<QString>> WorkbookExport::save(
    std::function<std::shared_ptr<XlsxWorkbook>()> fill, QString fileName, QString loadingText)
{
    // Filling and closing the workbook both take time in proportion to its rows: neither runs
    // on the window's thread, which keeps the overlay turning.
    std::function<QByteArray()> build = [fill = std::move(fill)] { return fill()->takeBytes(); };
    // No try is needed here: an exception from fill is thrown inside build, so saveBytes catches
    // and shows it.
    const std::optional<QString> path = co_await saveBytes(std::move(build), fileName, loadingText);
    co_return path;
}

QCoro::Task<std::optional<QString>> WorkbookExport::saveBytes(
    std::function<QByteArray()> build, QString fileName, QString loadingText)
{
    // The overlay is looked up at each use and not kept across the co_await, so a missing one just
    // means no message.
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showLoading(loadingText);
    QString failure;
    try {
        // An exception thrown on the worker is rethrown here, so build and save failures end in
        // the same handler.
        const QByteArray bytes = co_await WorkerThread::run(std::move(build));
        const QString path = co_await SaveFileMobile::save(bytes, fileName);
        // The loading state goes first, so the announcement does not appear beneath it.
        LoadingOverlay::dismissShown();
        SaveFileMobile::announce(path);
        co_return path;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    LoadingOverlay::dismissShown();
    if (LoadingOverlay *shown = LoadingOverlay::find())
        shown->showError(L()->excelExportFailed(failure));
    co_return std::nullopt;
}

QCoro::Task<void> WorkbookExport::share(QString path, QString text,
                                        std::function<QString(const QString &)> failureText)
{
    const QStringList files{path};
    const QRectF anchor = PersonalDataExportService::sharePositionOrigin();
    QString failure;
    try {
        // Success ends here without a message; only a caught exception reaches the lines below.
        co_await ShareService::current().shareSaved(files, text, anchor);
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showError(failureText(failure));
}
