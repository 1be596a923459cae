#pragma once

#include "core/bean/account/check_version_entity.h"

#include <QCoro/QCoroTask>
#include <optional>

// The version check with its update dialog.
namespace UpgradeUtils {
// The offer, if any; with showDialog the offer is also shown (not awaited).
QCoro::Task<std::optional<CheckVersionEntity>> checkVersion(bool showDialog = false);
// Completes when the dialog closes; a forced update's dialog never does. Nothing in the
// global flavour.
QCoro::Task<void> showNewVersionAppDialog(CheckVersionEntity offer);
} // namespace UpgradeUtils
