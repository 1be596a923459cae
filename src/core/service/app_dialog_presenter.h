#pragma once

#include "core/service/app_dialog_request.h"

#include <QCoro/QCoroTask>
#include <optional>

// Opens the confirmation dialog for code without a screen. The dialog registers itself in
// the ServiceLocator under this interface.
class AppDialogPresenter {
public:
    virtual ~AppDialogPresenter() = default;

    // true: confirmed, false: cancelled, nothing: closed another way. Act only on true.
    virtual QCoro::Task<std::optional<bool>> show(AppDialogRequest request) = 0;
};
