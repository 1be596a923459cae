#pragma once

#include "core/service/app_dialog_request.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class QWidget;

// The general confirmation dialog: a badge for its kind, a title, a message and one or two
// buttons. Completes with true (confirm), false (cancel) or nothing (Escape or a click
// beside it, where allowed). Opens over the application window; callers need no screen. Its test
// seam records the requests show() was given.
class AppDialog : public WithNextAnswerSeam<AppDialog, bool, AppDialogRequest> {
public:
    static QCoro::Task<std::optional<bool>> show(AppDialogRequest request);

    // Registers the dialog for code without widgets (AppDialogPresenter).
    static void install();
    // The window dialogs open over: the active one, else the first visible top-level one.
    static QWidget *hostWindow();

    static QString defaultConfirmText();
    static AppDialogBtn defaultConfirmStyle(AppDialogType type);
    static AppDialogBtn cancelStyle(AppDialogType type);

private:
    AppDialog() = delete;
};
