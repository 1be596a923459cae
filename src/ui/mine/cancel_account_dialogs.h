#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class ModalSheet;
class QWidget;

// The three dialogs of deleting the account. None of them closes on a click beside it or on
// Escape: the first two only through their buttons, the third when its owner closes it.
namespace CancelAccountDialogs {
// The consequences and an acknowledgement; true only through "继续注销".
QCoro::Task<bool> askConsequences(QWidget *anchor);
// The typed keyword and the countdown; true only through the confirm button.
QCoro::Task<bool> askFinalConfirmation(QWidget *anchor);
// Shown while the request runs; the caller closes it.
ModalSheet *showSubmitting(QWidget *anchor);

// The keyword as the final dialog cuts it from its description: after the last "「", up to
// the first "」" that follows.
QString keywordFromDescription(const QString &description);

// One countdown step lasts this long (1 s); tests shorten it.
void setCountdownTickMsForTesting(int milliseconds);
} // namespace CancelAccountDialogs
