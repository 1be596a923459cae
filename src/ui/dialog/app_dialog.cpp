/*
 * Asks a question on a modal sheet and hands the answer back as an awaitable optional bool. show
 * builds the card, connects its buttons to the sheet and waits in appDialogAnswerOf until the
 * sheet closes or is destroyed. install registers a Presenter that passes requests on to show, so
 * that code knowing only AppDialogPresenter gets the same dialog.
 */
#include "ui/dialog/app_dialog.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/app_dialog_presenter.h"
#include "core/util/async_event.h"
#include "ui/dialog/app_dialog_card.h"
#include "ui/dialog/modal_sheet.h"

#include <QApplication>
#include <QDebug>
#include <QMainWindow>
#include <QPushButton>

namespace {
// Also completes, with no value, when the sheet goes away unclosed (its window closed).
QCoro::Task<std::optional<bool>> appDialogAnswerOf(ModalSheet *sheet)
{
    // Shared by both lambdas and this coroutine, so it lives as long as one of them may still use
    // it.
    auto answer = std::make_shared<AsyncResult<std::optional<bool>>>();
    QObject::connect(sheet, &ModalSheet::closed, [answer](bool hasValue, const QVariant &value) {
        // A cancel arrives as a value of false; a close without a value becomes nullopt, so the
        // two stay distinct for the caller.
        answer->set(hasValue ? std::optional<bool>(value.toBool()) : std::nullopt);
    });
    QObject::connect(sheet, &QObject::destroyed, [answer] { answer->set(std::nullopt); });
    co_return co_await answer->wait();
}

class Presenter : public AppDialogPresenter {
public:
    QCoro::Task<std::optional<bool>> show(AppDialogRequest request) override
    {
        return AppDialog::show(std::move(request));
    }
};
} // namespace

QCoro::Task<std::optional<bool>> AppDialog::show(AppDialogRequest request)
{
    // A prepared answer returns before a window is looked for, so it works with none open.
    if (seam().hasAnswer())
        co_return seam().take(request);
    QWidget *window = hostWindow();
    if (!window) {
        qWarning().noquote() << "AppDialog: no window to open over";
        co_return std::nullopt;
    }
    auto *card = new AppDialogCard(request.type, request.title, request.content);
    // Buttons line up in the order added, so cancel comes before confirm. Without a cancel text
    // the pointer stays null and the dialog has one button.
    QPushButton *cancel = request.cancelText
                              ? card->addButton(*request.cancelText, cancelStyle(request.type), QStringLiteral("appDialogCancel"))
                              : nullptr;
    QPushButton *confirm = card->addButton(request.confirmText.value_or(defaultConfirmText()),
                                           request.confirmStyle.value_or(defaultConfirmStyle(request.type)),
                                           QStringLiteral("appDialogConfirm"));
    // Enter never deletes or signs out by itself: a question that warns starts on the safe choice.
    (request.type != AppDialogType::info && cancel ? cancel : confirm)->setDefault(true);
    auto *sheet = new ModalSheet(window, card, request.barrierDismissible);
    if (cancel)
        QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
    QObject::connect(confirm, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    co_return co_await appDialogAnswerOf(sheet);
}

void AppDialog::install()
{
    ServiceLocator::instance().put<AppDialogPresenter>(std::make_shared<Presenter>());
}

QWidget *AppDialog::hostWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *fallback = nullptr;
    // A main window ends the search at once; another visible window is only remembered, so for a
    // tool window followed by a main window the main window wins. Popups and tooltips are passed
    // over. With nothing left the result is null, which show answers with nullopt.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowType() == Qt::Popup
            || widget->windowType() == Qt::ToolTip)
            continue;
        if (qobject_cast<QMainWindow *>(widget))
            return widget;
        if (!fallback)
            fallback = widget;
    }
    return fallback;
}

QString AppDialog::defaultConfirmText()
{
    return L()->commonGotIt();
}

// One rule for every question: the safe answer is the plain button, the action the filled one,
// in the danger colour where it destroys something and in the accent colour otherwise.
AppDialogBtn AppDialog::defaultConfirmStyle(AppDialogType type)
{
    return type == AppDialogType::danger ? AppDialogBtn::danger : AppDialogBtn::primary;
}

AppDialogBtn AppDialog::cancelStyle(AppDialogType)
{
    return AppDialogBtn::plain;
}
