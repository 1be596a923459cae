/*
 * Fetches an update offer through VersionCheck and, on request, shows it as a card in a modal
 * sheet. The card only reports clicks; the handlers here close the sheet or open the download, and
 * the sheet's result ends the waiting task.
 */
#include "ui/version/upgrade_utils.h"

#include "core/app/flavor.h"
#include "core/app/link_opener.h"
#include "core/app/service_locator.h"
#include "core/service/server_config_prefs.h"
#include "core/service/storage_service.h"
#include "core/service/version_check.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/version/upgrade_dialog.h"

QCoro::Task<std::optional<CheckVersionEntity>> UpgradeUtils::checkVersion(bool showDialog)
{
    std::optional<CheckVersionEntity> offer = co_await VersionCheck::checkVersion();
    // The dialog's task is not awaited, so the caller gets the offer while the sheet is still
    // open; the task works on its own copy.
    if (offer && showDialog)
        showNewVersionAppDialog(*offer);
    co_return offer;
}

QCoro::Task<void> UpgradeUtils::showNewVersionAppDialog(CheckVersionEntity offer)
{
    if (Flavor::isGlobal())
        co_return;
    QWidget *window = AppDialog::hostWindow();
    if (!window)
        co_return;
    const bool forced = VersionCheck::isForced(offer);
    auto *card = new UpgradeDialog(offer.msg.value_or(QString()), forced);
    auto *sheet = new ModalSheet(window, card, /*dismissible=*/!forced);
    sheet->setMustAnswer(forced);
    QObject::connect(card, &UpgradeDialog::laterClicked, sheet, [sheet] { sheet->dismiss(); });
    // An offer without a code is remembered as 0 when ignored. Without a storage service the sheet
    // still closes, but nothing is remembered.
    const qint64 code = offer.code.value_or(0);
    QObject::connect(card, &UpgradeDialog::ignoreClicked, sheet, [sheet, code] {
        if (auto *storage = locate<StorageService>())
            storage->setInt(ServerConfigPrefs::ignoreVersion, code);
        sheet->dismiss();
    });
    const QUrl target = VersionCheck::downloadUrl(offer);
    QObject::connect(card, &UpgradeDialog::updateClicked, sheet, [target] { LinkOpener::open(target); });
    co_await sheet->result();
}
