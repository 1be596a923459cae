/*
 * Asks how far a change should reach and returns the answer as a Scope. The constructor sets a
 * starting scope in m_selected, row clicks overwrite it, and OK emits whatever it holds at that
 * moment. The static show() wraps the dialog in a ModalSheet and suspends until confirmed finishes
 * it or cancelled dismisses it. A queued test answer is returned before any widget is made.
 */
#include "ui/dialog/select_update_scope_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/choice_row.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int updateScopeDialogCardWidth = 360;
constexpr int updateScopeDialogButtonHeight = 44;

// A line between the rows of the box, indented at both ends.
QFrame *indentedLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The colour is written into the style sheet as text when the line is made, so a later theme
    // change does not reach it.
    line->setStyleSheet(QStringLiteral("background: %1; margin: 0 14px;")
                            .arg(AppThemeColors::current().borderSoft.name()));
    return line;
}
} // namespace

// Without the choices the dialog is a plain confirmation: no rows are built, m_selected stays at
// series, and OK returns that. With them it starts at current, the narrowest choice.
SelectUpdateScopeDialog::SelectUpdateScopeDialog(bool showScopeChoices, QWidget *parent)
    : DialogCard(QStringLiteral("selectUpdateScopeDialog"), updateScopeDialogCardWidth, parent)
    , m_selected(showScopeChoices ? Scope::current : Scope::series)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 20);
    layout->setSpacing(0);

    auto *title = new QLabel(texts->updateScopeTitle(), this);
    title->setObjectName(QStringLiteral("updateScopeTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    layout->addSpacing(16);

    if (showScopeChoices) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("updateScopeChoices"));
        // The selector limits the border to the box itself. A bare rule would pass down to the
        // widgets inside it, including the dividing lines.
        box->setStyleSheet(QStringLiteral("#updateScopeChoices { border: 1px solid %1; border-radius: 12px; }")
                               .arg(c.border.name()));
        auto *rows = new QVBoxLayout(box);
        // One pixel on each side keeps the rows from covering the box's border.
        rows->setContentsMargins(1, 1, 1, 1);
        rows->setSpacing(0);
        const struct {
            Scope scope;
            QString name, label, description;
        } choices[] = {
            {Scope::current, QStringLiteral("updateScopeCurrent"), texts->updateScopeCurrent(),
             texts->updateScopeCurrentDesc()},
            {Scope::current_after, QStringLiteral("updateScopeAfter"), texts->updateScopeAfter(),
             texts->updateScopeAfterDesc()},
            {Scope::series, QStringLiteral("updateScopeAll"), texts->updateScopeAll(),
             texts->updateScopeAllDesc()},
        };
        for (const auto &choice : choices) {
            // Puts a line before each row except the first. This relies on Scope::current being
            // the first entry in choices.
            if (choice.scope != Scope::current)
                rows->addWidget(indentedLine(box));
            auto *row = new ChoiceRow(choice.label, choice.description, ChoiceRow::Style{}, box);
            row->setObjectName(choice.name);
            row->setChecked(choice.scope == m_selected);
            // Copied into a local so that the click handler holds its own value; the choices array
            // is gone once the constructor returns.
            const Scope scope = choice.scope;
            // A click only records the scope. Nothing is emitted until OK, so the user can change
            // the choice freely.
            connect(row, &QAbstractButton::clicked, this, [this, scope] { m_selected = scope; });
            rows->addWidget(row);
        }
        layout->addWidget(box);
        layout->addSpacing(20);
    }

    auto *cancel = DialogCard::button(texts->actionCancel(), c.surface, c.textSub, c.border,
                                      updateScopeDialogButtonHeight, this);
    cancel->setObjectName(QStringLiteral("updateScopeCancel"));
    auto *ok = DialogCard::button(texts->actionOk(), c.primary, AppTheme::onPrimary(AppTheme::isDark()),
                                  QColor(), updateScopeDialogButtonHeight, this);
    ok->setObjectName(QStringLiteral("updateScopeOk"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &SelectUpdateScopeDialog::cancelled);
    // The lambda reads m_selected when OK is clicked, not when the connection is made, so the last
    // row clicked wins.
    connect(ok, &QPushButton::clicked, this, [this] { Q_EMIT confirmed(m_selected); });
}

QCoro::Task<std::optional<Scope>> SelectUpdateScopeDialog::show(QWidget *context,
                                                                bool showScopeChoices)
{
    // The seam records showScopeChoices, so a test can see which form of the dialog was asked for.
    // A queued nullopt stands for a cancel.
    if (seam().hasAnswer())
        co_return seam().take(showScopeChoices);
    auto *dialog = new SelectUpdateScopeDialog(showScopeChoices);
    auto *sheet = new ModalSheet(context, dialog);
    // fromValue() keeps the enum's own type inside the QVariant, and value<Scope>() below has to
    // ask for that same type.
    connect(dialog, &SelectUpdateScopeDialog::confirmed, sheet,
            [sheet](Scope scope) { sheet->finish(QVariant::fromValue(scope)); });
    connect(dialog, &SelectUpdateScopeDialog::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    // No value means the sheet was dismissed. The caller gets nullopt even if a row had been
    // clicked before, since m_selected leaves the dialog only through confirmed.
    if (!value)
        co_return std::nullopt;
    co_return value->value<Scope>();
}
#include "moc_select_update_scope_dialog.cpp"
