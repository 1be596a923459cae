#pragma once

#include <QString>
#include <optional>

enum class AppDialogType { info, confirm, danger };
// The looks of a question's buttons: the action filled in the accent (primary) or the danger
// colour, the safe answer plain.
enum class AppDialogBtn { primary, danger, plain };

// What a confirmation dialog shows. Without cancelText it has only the confirm button;
// without confirmText the confirm button says "got it" in the current language.
struct AppDialogRequest {
    QString content;
    QString title;
    AppDialogType type = AppDialogType::info;
    std::optional<QString> cancelText;
    std::optional<QString> confirmText;
    std::optional<AppDialogBtn> confirmStyle;
    // Whether a click beside the dialog or Escape closes it (with no answer).
    bool barrierDismissible = true;
};
