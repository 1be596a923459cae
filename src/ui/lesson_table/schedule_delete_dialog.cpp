/*
 * Builds a danger dialog that explains what deleting a schedule removes and what it leaves, and
 * turns its two buttons into one yes-or-no answer. The constructor lays out the texts, an hours
 * box and the buttons, which emit answered; confirm puts the dialog in a ModalSheet, feeds that
 * signal into the sheet's result and awaits it. A sheet that ends without a choice counts as no.
 */
#include "ui/lesson_table/schedule_delete_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Escapes the text before adding the tags, so an ampersand or angle bracket in it shows as written
// instead of being read as rich text.
QString bold(const QString &text)
{
    return QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>");
}
} // namespace

ScheduleDeleteDialog::ScheduleDeleteDialog(const QString &displayName, QWidget *parent)
    : AppDialogCard(AppDialogType::danger, L()->scheduleDeleteTitle(displayName), QString(), parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    setObjectName(QStringLiteral("scheduleDeleteDialog"));
    // The paragraph and the hours box read better a little wider.
    setMaxWidth(360);
    title()->setObjectName(QStringLiteral("scheduleDeleteTitle"));
    // The paragraph marks two phrases in bold: rich text of its own under the title.
    auto *description = new QLabel(this);
    description->setObjectName(QStringLiteral("scheduleDeleteDescription"));
    description->setTextFormat(Qt::RichText);
    description->setWordWrap(true);
    // Four pieces joined without separators: plain, bold, plain, bold. Spaces between them have to
    // come from the localized texts, and the plain parts are escaped as well because the label is
    // set to rich text.
    description->setText(texts->scheduleDeleteDesc1().toHtmlEscaped() + bold(texts->scheduleDeleteRecords())
                         + texts->scheduleDeleteDesc2().toHtmlEscaped()
                         + bold(texts->scheduleDeleteHoursUnaffected()));
    AppTypography::setRole(description, TextRole::caption, TextTone::sub);
    addBody(description);

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("scheduleDeleteHoursBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill and the round corners off the labels inside the box.
    box->setStyleSheet(QStringLiteral("#scheduleDeleteHoursBox { background: %1; border-radius: 10px; }")
                           .arg(SheetParts::css(c.surface2)));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 10, 14, 10);
    auto *boxText = new QVBoxLayout;
    boxText->setSpacing(2);
    auto *label = new QLabel(texts->scheduleDeleteHoursLabel(), box);
    AppTypography::setRole(label, TextRole::captionStrong, TextTone::primary);
    auto *detail = new QLabel(texts->scheduleDeleteHoursDesc(), box);
    detail->setWordWrap(true);
    AppTypography::setRole(detail, TextRole::small, TextTone::sub);
    boxText->addWidget(label);
    boxText->addWidget(detail);
    boxRow->addLayout(boxText, 1);
    auto *status = new QLabel(texts->scheduleDeleteHoursStatus(), box);
    status->setObjectName(QStringLiteral("scheduleDeleteHoursStatus"));
    AppTypography::setRole(status, TextRole::captionBold, TextTone::success);
    boxRow->addWidget(status);
    addBody(box);

    QPushButton *cancel = addButton(texts->actionCancel(), AppDialog::cancelStyle(AppDialogType::danger),
                                    QStringLiteral("scheduleDeleteCancel"));
    // As the default button, Cancel is what Enter triggers, so a hasty key press deletes nothing.
    cancel->setDefault(true);
    QPushButton *remove = addButton(texts->actionDelete(), AppDialogBtn::danger, QStringLiteral("scheduleDeleteConfirm"));
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT answered(false); });
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT answered(true); });
}

QCoro::Task<bool> ScheduleDeleteDialog::confirm(QWidget *context, QString displayName)
{
    auto *dialog = new ScheduleDeleteDialog(displayName);
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &ScheduleDeleteDialog::answered, sheet,
            [sheet](bool remove) { sheet->finish(remove); });
    // Cancel finishes the sheet with false, Delete with true; a sheet that ends without a value
    // gives nullopt, and the test below turns that into false as well.
    const std::optional<QVariant> value = co_await sheet->result();
    co_return value && value->toBool();
}
#include "moc_schedule_delete_dialog.cpp"
