#include "ui/mine/personal_data_save_dialog.h"

#include "ui/dialog/app_dialog.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

QCoro::Task<std::optional<QString>> PersonalDataSaveDialog::ask(QString suggestedName)
{
    if (seam().hasAnswer())
        co_return seam().take(suggestedName);
    QPointer<QFileDialog> dialog = new QFileDialog(AppDialog::hostWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (answer != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
