/*
 * Lets the user choose one of three fixed reasons or type another, and returns the text to store.
 * The choice lives in m_selection: select() changes it, refreshOther() shows or hides the input
 * and its error to match, and confirm() either emits the final text or raises the error. The
 * static show() runs the dialog in a ModalSheet and turns confirmed or cancelled into the
 * coroutine's result. When a test answer is queued, show() returns that and builds no widgets.
 */
#include "ui/dialog/select_un_sign_reason_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/choice_row.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int signReasonDialogCardWidth = 340;
constexpr int signReasonDialogButtonHeight = 40;

// These are stored values that are compared by equality, not display text. Changing one would make
// reasons saved earlier count as typed ones; the visible wording comes from unSignReasonLabel().
const QString signReasonDialogLeave = QStringLiteral("请假");
const QString signReasonDialogAbsent = QStringLiteral("旷课");
const QString signReasonDialogOther = QStringLiteral("其他");
} // namespace

// The constructor pairs this order with its list of object names, and select() pairs it with
// m_rows. A new or moved entry has to be matched in the names list.
QList<QString> SelectUnSignReasonDialog::unSignReasons()
{
    return {signReasonDialogLeave, signReasonDialogAbsent, signReasonDialogOther};
}

QString SelectUnSignReasonDialog::unSignReasonLabel(const QString &reason)
{
    const auto texts = L();
    if (reason == signReasonDialogLeave)
        return texts->unsignReasonLeave();
    if (reason == signReasonDialogAbsent)
        return texts->unsignReasonAbsent();
    if (reason == signReasonDialogOther)
        return texts->unsignReasonOther();
    // Whatever is not one of the fixed texts is taken as typed by the user and shown as it is.
    return reason;
}

// A starting reason that was typed earlier stays in m_selection but checks no row and leaves the
// input hidden. Pressing OK at once then returns that same text.
SelectUnSignReasonDialog::SelectUnSignReasonDialog(const QString &reason, QWidget *parent)
    : DialogCard(QStringLiteral("selectUnSignReasonDialog"), signReasonDialogCardWidth, parent)
    , m_selection(reason)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 16);
    layout->setSpacing(0);

    auto *title = new QLabel(texts->unsignReasonTitle(), this);
    title->setObjectName(QStringLiteral("unsignReasonTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    layout->addSpacing(12);

    ChoiceRow::Style style;
    style.look = ChoiceRow::Look::tinted;
    style.labelRole = TextRole::bodyStrong;
    const QList<QString> reasons = unSignReasons();
    const QStringList names{QStringLiteral("unsignReasonLeave"), QStringLiteral("unsignReasonAbsent"),
                            QStringLiteral("unsignReasonOther")};
    for (int i = 0; i < reasons.size(); ++i) {
        if (i > 0) {
            auto *line = new QFrame(this);
            AppTheme::setLook(line, Look::divider);
            line->setFixedHeight(1);
            layout->addWidget(line);
        }
        auto *row = new ChoiceRow(unSignReasonLabel(reasons[i]), QString(), style, this);
        row->setObjectName(names[i]);
        // A typed reason selects no row.
        row->setAutoExclusive(false);
        // Compares stored texts, not labels, so the right row is checked in every language.
        row->setChecked(reasons[i] == m_selection);
        const QString value = reasons[i];
        connect(row, &QAbstractButton::clicked, this, [this, value] { select(value); });
        // Rows are kept in the order of unSignReasons(), so that select() can match them by index.
        m_rows.append(row);
        layout->addWidget(row);
    }

    m_otherText = new QLineEdit(this);
    m_otherText->setObjectName(QStringLiteral("unsignReasonInput"));
    m_otherText->setPlaceholderText(texts->unsignReasonInputHint());
    m_otherText->setMaxLength(maxReasonLength);
    m_otherText->setStyleSheet(QStringLiteral("QLineEdit:focus { border: 2px solid %1; padding: 7px 9px; }")
                                   .arg(c.primary.name()));
    AppTypography::setRole(m_otherText, TextRole::body);
    // textEdited fires for the user's edits only, so the clear() in select() does not come through
    // here. The first edit after a failed confirm hides the error.
    connect(m_otherText, &QLineEdit::textEdited, this, [this] {
        if (m_error) {
            m_error = false;
            refreshOther();
        }
    });
    // Enter in the input takes the same path as the OK button, including the check for blank text.
    connect(m_otherText, &QLineEdit::returnPressed, this, &SelectUnSignReasonDialog::confirm);
    m_errorLabel = new QLabel(texts->unsignReasonInputHint(), this);
    m_errorLabel->setObjectName(QStringLiteral("unsignReasonError"));
    AppTypography::setRole(m_errorLabel, TextRole::small, TextTone::danger);
    layout->addSpacing(8);
    layout->addWidget(m_otherText);
    layout->addSpacing(4);
    layout->addWidget(m_errorLabel);
    layout->addSpacing(12);

    const CancelOkRow buttons = cancelOkRow(QStringLiteral("unsignReason"), signReasonDialogButtonHeight, this);
    buttons.ok->setDefault(true);
    layout->addLayout(buttons.layout);
    connect(buttons.cancel, &QPushButton::clicked, this, &SelectUnSignReasonDialog::cancelled);
    connect(buttons.ok, &QPushButton::clicked, this, &SelectUnSignReasonDialog::confirm);
    // Sets the first visibility of the input and the error label, so it has to run after both have
    // been created.
    refreshOther();
}

// Moves the dialog to another reason. It is called on row clicks, not for the starting reason,
// which the constructor sets up itself.
void SelectUnSignReasonDialog::select(const QString &reason)
{
    m_selection = reason;
    // With auto-exclusion off, nothing else unchecks the other rows, so each one is set here. This
    // also keeps the chosen row checked when it is clicked again. setChecked() does not emit
    // clicked, so select() is not entered a second time.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setChecked(unSignReasons().at(i) == reason);
    // Leaving the typed reason discards its text, so coming back starts with an empty input.
    if (reason != signReasonDialogOther)
        m_otherText->clear();
    m_error = false;
    refreshOther();
    // Focus is given after refreshOther(), because the input must be visible before it can take
    // it.
    if (reason == signReasonDialogOther)
        m_otherText->setFocus();
}

void SelectUnSignReasonDialog::refreshOther()
{
    const bool typing = m_selection == signReasonDialogOther;
    m_otherText->setVisible(typing);
    // The error needs all three: the typed reason is chosen, a confirm has failed, and the input
    // is still blank.
    m_errorLabel->setVisible(typing && m_error && m_otherText->text().trimmed().isEmpty());
}

void SelectUnSignReasonDialog::confirm()
{
    if (m_selection != signReasonDialogOther) {
        Q_EMIT confirmed(m_selection);
        return;
    }
    // Surrounding spaces are dropped, so "  ill " gives "ill", and spaces alone count as blank.
    // Blank text emits nothing: the dialog stays open with the error showing.
    const QString typed = m_otherText->text().trimmed();
    if (!typed.isEmpty()) {
        Q_EMIT confirmed(typed);
        return;
    }
    m_error = true;
    refreshOther();
}

QCoro::Task<std::optional<QString>> SelectUnSignReasonDialog::show(QWidget *context, QString reason)
{
    // The check has to come first, because take() must not be called on an empty queue. A queued
    // nullopt plays the part of a cancelled dialog.
    if (seam().hasAnswer())
        co_return seam().take(reason);
    auto *dialog = new SelectUnSignReasonDialog(reason);
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &SelectUnSignReasonDialog::confirmed, sheet,
            [sheet](const QString &chosen) { sheet->finish(chosen); });
    connect(dialog, &SelectUnSignReasonDialog::cancelled, sheet, &ModalSheet::dismiss);
    // The constructor shows the input for this starting reason but does not focus it. The zero
    // timer puts that off until control is back in the event loop, and with the input as its
    // context the call is dropped if the input is deleted first.
    if (reason == signReasonDialogOther)
        QTimer::singleShot(0, dialog->m_otherText, qOverload<>(&QWidget::setFocus));
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}
#include "moc_select_un_sign_reason_dialog.cpp"
