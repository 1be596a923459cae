/*
 * Suspends the caller until a window-modal save dialog finishes, then returns the first selected
 * path, or nothing on a cancel. When the seam holds an answer, that answer is returned at once and
 * no dialog is built.
 */
#include "ui/mine/personal_data_save_dialog.h"

#include "core/app/app_paths.h"
#include "ui/dialog/app_dialog.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

QCoro::Task<std::optional<QString>> PersonalDataSaveDialog::ask(QString suggestedName)
{
    if (seam().hasAnswer())
        co_return seam().take(suggestedName);
    QPointer<QFileDialog> dialog = new QFileDialog(AppDialog::hostWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    // A folder that is not there would leave the dialog in the process's working folder.
    const QString folder = AppPaths::exportDir();
    dialog->setDirectory(QDir(folder).exists() ? folder : QDir::homePath());
    dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QFileDialog::finished);
    // The dialog is a child of the host window and may have gone with it during the wait; the
    // guarded pointer is then null and the loss counts as a cancel.
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (answer != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
