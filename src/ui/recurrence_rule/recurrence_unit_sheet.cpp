/*
 * Asks for the unit of a repeat rule in a small modal sheet and returns the answer as an optional.
 * The card itself just emits picked() or cancelled(). pick() puts it into a ModalSheet, turns
 * those signals into finish() or dismiss(), and awaits the result. An answer already waiting in
 * the seam is returned instead, without showing anything.
 */
#include "ui/recurrence_rule/recurrence_unit_sheet.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int recurrenceUnitSheetSheetWidth = 320;

using SheetParts::css;
} // namespace

RecurrenceUnitSheet::RecurrenceUnitSheet(RecurrenceType current, QWidget *parent)
    : DialogCard(QStringLiteral("recurrenceUnitSheet"), recurrenceUnitSheetSheetWidth, parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto t = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(0);
    // Yearly has no row here. When the current type is yearly, no row is accented, and the type
    // changes only if one of these three is picked.
    const struct {
        RecurrenceType type;
        QString name, label;
    } units[] = {
        {RecurrenceType::daily, QStringLiteral("recurrenceUnitDay"), t->recUnitDay()},
        {RecurrenceType::weekly, QStringLiteral("recurrenceUnitWeek"), t->recUnitWeek()},
        {RecurrenceType::monthly, QStringLiteral("recurrenceUnitMonth"), t->recUnitMonth()},
    };
    // One look serves the unit rows and the cancel button. The current unit stands out by its text
    // role and tone alone.
    const QString rowLook = QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 10px; }"
                                           "QPushButton:hover, QPushButton[focusVisible=\"true\"]:focus { background: %1; }")
                                .arg(css(c.surface2));
    for (const auto &unit : units) {
        auto *button = new QPushButton(unit.label, this);
        button->setObjectName(unit.name);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(48);
        const bool chosen = unit.type == current;
        AppTypography::setRole(button, chosen ? TextRole::sheetTitle : TextRole::bodyLarge,
                               chosen ? TextTone::accent : TextTone::primary);
        button->setStyleSheet(rowLook);
        // Copied for the lambda, because the array behind unit no longer exists when a row is
        // clicked.
        const RecurrenceType type = unit.type;
        connect(button, &QPushButton::clicked, this, [this, type] { Q_EMIT picked(type); });
        layout->addWidget(button);
    }
    auto *line = new QFrame(this);
    line->setProperty("role", QStringLiteral("divider"));
    layout->addSpacing(6);
    layout->addWidget(line);
    layout->addSpacing(6);
    auto *cancel = new QPushButton(t->actionCancel(), this);
    cancel->setObjectName(QStringLiteral("recurrenceUnitCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFixedHeight(48);
    AppTypography::setRole(cancel, TextRole::bodyLarge, TextTone::sub);
    cancel->setStyleSheet(rowLook);
    connect(cancel, &QPushButton::clicked, this, &RecurrenceUnitSheet::cancelled);
    layout->addWidget(cancel);
}

QCoro::Task<std::optional<RecurrenceType>> RecurrenceUnitSheet::pick(QWidget *context,
                                                                     RecurrenceType current)
{
    // Tested before any widget is created, so a prepared answer completes the call without a
    // sheet.
    if (seam().hasAnswer())
        co_return seam().take(current);
    auto *sheet = new ModalSheet(context, new RecurrenceUnitSheet(current));
    // The cast is unchecked and relies on panel() being the card passed to the ModalSheet on the
    // line above.
    auto *unitSheet = static_cast<RecurrenceUnitSheet *>(sheet->panel());
    // With the sheet as the context object the connection ends when the sheet is destroyed, so the
    // captured pointer is not used after that. Both signals are connected before the wait begins.
    connect(unitSheet, &RecurrenceUnitSheet::picked, sheet,
            [sheet](RecurrenceType type) { sheet->finish(QVariant::fromValue(type)); });
    connect(unitSheet, &RecurrenceUnitSheet::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    // An empty optional means the sheet closed without a choice, and the caller keeps its current
    // type. Otherwise the variant holds the RecurrenceType that finish() was given.
    if (!value)
        co_return std::nullopt;
    co_return value->value<RecurrenceType>();
}
#include "moc_recurrence_unit_sheet.cpp"
