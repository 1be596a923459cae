/*
 * Two modal dialogs, each opened by a static coroutine that puts a card into a ModalSheet and
 * waits for the sheet's result. The cards only emit signals; show() connects them to the sheet, so
 * cancelling dismisses it and success finishes it with true. The delete dialog merely asks and
 * leaves the deletion to its caller, whereas the amount dialog runs the caller's save while it is
 * open and stays up when that fails. An answer prepared in the seam skips the widgets altogether.
 */
#include "ui/payment_record/payment_record_dialogs.h"

#include "core/app/flavor.h"
#include "core/l10n/app_localizations.h"
#include "core/util/payment_record_amount.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>
#include <memory>

namespace {
constexpr int paymentRecordDialogWidth = 360;
constexpr int paymentRecordDialogButtonHeight = 44;

class PaymentRecordAmountFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &text, int &) const override
    {
        // Half-typed text is reported as Acceptable, not Intermediate, because QLineEdit emits
        // returnPressed only for acceptable input; Enter therefore reaches the save, which has to
        // do the full check. Invalid makes the field refuse the keystroke or paste.
        return PaymentRecordAmount::isEditingInput(text) ? Acceptable : Invalid;
    }
};

QLabel *paymentRecordDialogLabel(const QString &text, TextRole role, TextTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role, tone);
    return label;
}
} // namespace

PaymentRecordDeleteDialog::PaymentRecordDeleteDialog(const PaymentRecordDeletion &deletion, QWidget *parent)
    : AppDialogCard(AppDialogType::confirm, L()->payDeleteTitle(), QString(), parent)
{
    const auto texts = L();
    setObjectName(QStringLiteral("paymentRecordDeleteDialog"));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    // Both figures arrive as finished text; nothing is calculated here. Their order also fixes the
    // object names below: paymentRecordDeleteValue0 is the current total and
    // paymentRecordDeleteValue1 the total after the deletion.
    const std::pair<QString, QString> figures[] = {{texts->payCurrentTotal(), deletion.currentTotal},
                                                   {texts->payAfterDelete(), deletion.totalAfter}};
    int index = 0;
    for (const auto &[label, value] : figures) {
        auto *row = new QHBoxLayout;
        row->addWidget(paymentRecordDialogLabel(label, TextRole::bodySmall, TextTone::sub, this));
        row->addStretch();
        auto *figure = paymentRecordDialogLabel(value, TextRole::bodyStrong, TextTone::primary, this);
        figure->setObjectName(QStringLiteral("paymentRecordDeleteValue%1").arg(index++));
        row->addWidget(figure);
        rows->addLayout(row);
    }
    addBody(rows);
    QPushButton *cancel = addButton(texts->actionCancel(), AppDialogBtn::plain, QStringLiteral("paymentRecordDeleteCancel"));
    // The default mark goes to cancel, so the button that deletes is not the preselected one.
    cancel->setDefault(true);
    QPushButton *ok = addButton(texts->payConfirmDelete(), Look::alertDangerFillButton, QStringLiteral("paymentRecordDeleteOk"));
    connect(cancel, &QPushButton::clicked, this, &PaymentRecordDeleteDialog::cancelled);
    connect(ok, &QPushButton::clicked, this, &PaymentRecordDeleteDialog::confirmed);
}

QCoro::Task<std::optional<bool>> PaymentRecordDeleteDialog::show(QWidget *context, PaymentRecordDeletion deletion)
{
    // With a prepared answer no dialog or sheet is created and context stays unused; the seam
    // receives the figures that would have been shown.
    if (seam().hasAnswer())
        co_return seam().take(std::move(deletion));
    auto *dialog = new PaymentRecordDeleteDialog(deletion);
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &PaymentRecordDeleteDialog::confirmed, sheet, [sheet] { sheet->finish(true); });
    connect(dialog, &PaymentRecordDeleteDialog::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> answer = co_await sheet->result();
    // A dismissed sheet has no answer, and a false one is treated alike, so after a shown dialog
    // the caller gets either true or nothing.
    if (!answer || !answer->toBool())
        co_return std::nullopt;
    co_return true;
}

PaymentRecordAmountDialog::PaymentRecordAmountDialog(const QString &amount, QWidget *parent)
    : DialogCard(QStringLiteral("paymentRecordAmountDialog"), paymentRecordDialogWidth, parent)
    , m_field(new QLineEdit(amount, this))
{
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 16);
    layout->setSpacing(0);
    layout->addWidget(paymentRecordDialogLabel(texts->payEditRenewAmountTitle(), TextRole::dialogTitle, TextTone::primary, this));
    layout->addSpacing(14);
    layout->addWidget(paymentRecordDialogLabel(texts->lessonHourRenewAmount(), TextRole::captionStrong, TextTone::sub, this));
    layout->addSpacing(6);
    auto *box = new QFrame(this);
    AppTheme::setLook(box, Look::fieldBox);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    row->addWidget(paymentRecordDialogLabel(Flavor::isGlobal() ? QStringLiteral("US$") : QStringLiteral("¥"),
                                            TextRole::body, TextTone::mute, box));
    m_field->setObjectName(QStringLiteral("paymentRecordAmountField"));
    m_field->setProperty("role", QStringLiteral("bare"));
    // Counts every character including the decimal point, so "12345.67" just fits. A longer
    // starting amount is cut to this length as well, since the field already holds it.
    m_field->setMaxLength(8);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // setValidator() does not take ownership; the field as parent deletes the filter along with
    // itself.
    m_field->setValidator(new PaymentRecordAmountFilter(m_field));
    // Selected, so typing replaces it; the sheet gives the field the keyboard as it opens.
    m_field->selectAll();
    AppTypography::setRole(m_field, TextRole::body);
    // The field was created as a child of the dialog; adding it to the layout of box moves it
    // under that frame.
    row->addWidget(m_field, 1);
    layout->addWidget(box);
    layout->addSpacing(6);
    layout->addWidget(paymentRecordDialogLabel(texts->payEditRenewAmountHint(), TextRole::small, TextTone::mute, this));
    layout->addSpacing(18);
    const AppThemeColors &c = AppThemeColors::current();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *cancel = button(texts->actionCancel(), c.surface, c.textSub, c.border, paymentRecordDialogButtonHeight, this);
    cancel->setObjectName(QStringLiteral("paymentRecordAmountCancel"));
    QPushButton *save = button(texts->commonSave(), c.primary, AppTheme::onPrimary(AppTheme::isDark()), QColor(),
                               paymentRecordDialogButtonHeight, this);
    save->setObjectName(QStringLiteral("paymentRecordAmountSave"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(save, 1);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &PaymentRecordAmountDialog::cancelled);
    // The button and Enter send the same signal with the text as typed. It is neither trimmed nor
    // checked here, and the dialog does not close itself.
    connect(save, &QPushButton::clicked, this, [this] { Q_EMIT saveRequested(m_field->text()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { Q_EMIT saveRequested(m_field->text()); });
}

QCoro::Task<bool> PaymentRecordAmountDialog::show(QWidget *context, QString amount, Save save)
{
    if (seam().hasAnswer()) {
        // An empty answer stands for cancelling, and the save does not run. Otherwise it runs once
        // and its result is returned directly, without the second try an open dialog would allow.
        const std::optional<QString> typed = seam().take(amount);
        if (!typed)
            co_return false;
        co_return co_await save(*typed);
    }
    auto *dialog = new PaymentRecordAmountDialog(amount);
    auto *sheet = new ModalSheet(context, dialog);
    // The user can dismiss the sheet while a save is still waiting, so the running save holds a
    // guarded pointer that turns null when the sheet is deleted.
    QPointer<ModalSheet> open(sheet);
    // One save at a time; the dialog closes only after a stored amount.
    auto saving = std::make_shared<bool>(false);
    connect(dialog, &PaymentRecordAmountDialog::saveRequested, sheet, [open, save, saving](const QString &text) {
        // A second click or Enter during a running save is dropped, so the same amount is not sent
        // twice.
        if (*saving)
            return;
        *saving = true;
        // This coroutine lambda captures nothing and takes all it needs as by-value parameters,
        // which are kept in the coroutine frame. Captures would live in the temporary lambda
        // object, which is gone once the call suspends for the first time. The returned task is
        // dropped on purpose of the signal handler, and the save runs on by itself.
        [](QPointer<ModalSheet> sheet, Save run, QString typed, std::shared_ptr<bool> busy) -> QCoro::Task<void> {
            const bool stored = co_await run(std::move(typed));
            *busy = false;
            // After a failed save the sheet stays open and the flag is already cleared, so the
            // user can correct the amount and try again. If the sheet has gone meanwhile, the
            // amount is stored all the same and only the closing is skipped.
            if (stored && sheet)
                sheet->finish(true);
        }(open, save, text, saving);
    });
    connect(dialog, &PaymentRecordAmountDialog::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> answer = co_await sheet->result();
    co_return answer && answer->toBool();
}
#include "moc_payment_record_dialogs.cpp"
