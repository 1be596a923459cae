/*
 * Asks for confirmation before the hours of several students are corrected, listing each one's
 * figures before and after. The constructor builds a fixed header over a scrolling list, with one
 * buildRow per mismatch, and adds the two buttons. The buttons only emit answered; show() wraps
 * the card in a ModalSheet, turns that signal into the sheet's result and waits for it. Nothing is
 * corrected here: the caller acts on the answer.
 */
#include "ui/member/member_hour_reconciliation_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/util/hour_number.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/member/member_action_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/sheet_parts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
// Remaining hours in bold over the bought and used figures, in one colour.
QWidget *memberReconcileFigures(double remaining, double total, double used, TextTone tone, QWidget *parent)
{
    const auto texts = L();
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *hours = new QLabel(HourNumber::formatNumber(remaining) + QStringLiteral(" ") + texts->lessonHourUnit(), box);
    hours->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(hours, TextRole::labelBold, tone);
    auto *breakdown = new QLabel(
        texts->memberHourReconcileBreakdown(HourNumber::formatNumber(total), HourNumber::formatNumber(used)), box);
    breakdown->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(breakdown, TextRole::small, TextTone::sub);
    column->addWidget(hours);
    column->addWidget(breakdown);
    return box;
}

// Vertical centring is added here because a caller may pass a horizontal alignment alone, as the
// student column does with AlignLeft.
QLabel *memberReconcileHeading(const QString &text, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    AppTypography::setRole(label, TextRole::captionStrong, TextTone::sub);
    return label;
}
} // namespace

// The message takes its number from mismatchCount, whereas the rows come from the mismatches list.
MemberHourReconciliationDialog::MemberHourReconciliationDialog(const MemberHourReconciliationResult &preview,
                                                               QWidget *parent)
    : AppDialogCard(AppDialogType::info, L()->memberHourReconcileConfirmTitle(),
                    L()->memberHourReconcileConfirmMessage(preview.mismatchCount), parent)
{
    const auto texts = L();
    const AppThemeColors &colors = AppThemeColors::current();
    setObjectName(QStringLiteral("memberHourReconcileDialog"));
    setMaxWidth(contentWidth + 44);
    title()->setObjectName(QStringLiteral("memberHourReconcileTitle"));
    content()->setObjectName(QStringLiteral("memberHourReconcileMessage"));

    auto *tableBox = new QWidget(this);
    tableBox->setFixedWidth(contentWidth);
    auto *column = new QVBoxLayout(tableBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *table = new QWidget(tableBox);
    table->setObjectName(QStringLiteral("memberHourReconcileTable"));
    table->setAttribute(Qt::WA_StyledBackground);
    table->setStyleSheet(QStringLiteral("#memberHourReconcileTable { border: 1px solid %1; border-radius: 10px; }")
                             .arg(SheetParts::css(colors.border)));
    auto *tableColumn = new QVBoxLayout(table);
    // Leaves room for the table's own border of 1 pixel, which the header would otherwise paint
    // over. The header's corner radius of 9 is the table's 10 less that pixel.
    tableColumn->setContentsMargins(1, 1, 1, 1);
    tableColumn->setSpacing(0);
    auto *header = new QWidget(table);
    header->setObjectName(QStringLiteral("memberHourReconcileHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(34);
    header->setStyleSheet(QStringLiteral("#memberHourReconcileHeader { background: %1; border-top-left-radius: 9px;"
                                         " border-top-right-radius: 9px; }")
                              .arg(SheetParts::css(colors.surface2)));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(8);
    // The stretches 3, 2 and 2 must match those in buildRow, or the headings drift away from their
    // columns.
    headerRow->addWidget(memberReconcileHeading(texts->memberHourReconcileStudent(), Qt::AlignLeft, header), 3);
    headerRow->addWidget(memberReconcileHeading(texts->memberHourReconcileBefore(), Qt::AlignCenter, header), 2);
    // Stands in for the arrow of the rows. Box layouts add no spacing of their own around a
    // spacer, so the gap is 24 plus one spacing of 8, which makes 32; in a row it is 8, the
    // arrow's 16 and 8 again, also 32.
    headerRow->addSpacing(16 + 8);
    headerRow->addWidget(memberReconcileHeading(texts->memberHourReconcileAfter(), Qt::AlignCenter, header), 2);
    tableColumn->addWidget(header);

    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    for (qsizetype i = 0; i < preview.mismatches.size(); ++i)
        rowColumn->addWidget(buildRow(preview.mismatches[i], i + 1 == preview.mismatches.size()));
    // The scroll area stretches this widget to its viewport, so the spare height goes here and the
    // rows stay at the top.
    rowColumn->addStretch(1);
    m_list = new QScrollArea(table);
    m_list->setObjectName(QStringLiteral("memberHourReconcileList"));
    AppTheme::setLook(m_list, Look::clearScroll);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidgetResizable(true);
    m_list->setWidget(rows);
    const int count = int(preview.mismatches.size());
    // Grows with the rows up to maxListHeight and scrolls beyond that. An empty list still gets
    // the height of one row. std::clamp requires rowHeight to be no larger than maxListHeight.
    m_list->setFixedHeight(std::clamp(rowHeight * count, rowHeight, maxListHeight));
    tableColumn->addWidget(m_list);
    column->addWidget(table);
    addBody(tableBox);

    QPushButton *cancel = addButton(texts->actionCancel(), AppDialogBtn::plain, QStringLiteral("memberHourReconcileCancel"));
    // The default button is the one that declines, so confirming takes a deliberate choice.
    cancel->setDefault(true);
    QPushButton *ok = addButton(texts->memberHourReconcileConfirmAction(), AppDialogBtn::primary,
                                QStringLiteral("memberHourReconcileOk"));
    connect(ok, &QPushButton::clicked, this, [this] { Q_EMIT answered(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT answered(false); });
}

// Builds one line of the table without a parent; adding it to the list's layout gives it one. The
// fixed rowHeight matters, because the list's height is worked out as rowHeight times the number
// of rows.
QWidget *MemberHourReconciliationDialog::buildRow(const MemberHourReconciliationItem &item, bool last)
{
    const AppThemeColors &colors = AppThemeColors::current();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("memberHourReconcileRow"));
    row->setFixedHeight(rowHeight);
    row->setAttribute(Qt::WA_StyledBackground);
    // The last row goes without a separator, as it would double the table's bottom border.
    if (!last)
        row->setStyleSheet(QStringLiteral("#memberHourReconcileRow { border-bottom: 1px solid %1; }")
                               .arg(SheetParts::css(colors.border)));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(8);
    auto *name = new ElidedLabel(item.memberName, row);
    name->setObjectName(QStringLiteral("memberHourReconcileName"));
    AppTypography::setRole(name, TextRole::bodyStrong);
    line->addWidget(name, 3);
    // Remaining, bought and used are all taken as the item gives them, so the dialog does no
    // arithmetic of its own. The old figures are drawn in the danger tone and the new ones in the
    // success tone.
    line->addWidget(memberReconcileFigures(item.beforeRemaining, item.beforeTotal, item.beforeProcess,
                                           TextTone::danger, row),
                    2);
    line->addWidget(new GlyphView(&MemberActionGlyphs::arrowRight, colors.textMute, 16, row));
    line->addWidget(memberReconcileFigures(item.afterRemaining, item.afterTotal, item.afterProcess,
                                           TextTone::success, row),
                    2);
    return row;
}

// Shows the card over context and waits. The result is true for confirm, false for cancel, and
// none when the sheet ends without either button, so a caller must test for true and not merely
// for a value.
QCoro::Task<std::optional<bool>> MemberHourReconciliationDialog::show(QWidget *context,
                                                                      MemberHourReconciliationResult preview)
{
    auto *dialog = new MemberHourReconciliationDialog(preview);
    auto *sheet = new ModalSheet(context, dialog, /*dismissible=*/false);
    // The sheet is the connection's context, so the lambda cannot run with a deleted sheet.
    connect(dialog, &MemberHourReconciliationDialog::answered, sheet, [sheet](bool correct) { sheet->finish(correct); });
    const std::optional<QVariant> answer = co_await sheet->result();
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}
#include "moc_member_hour_reconciliation_dialog.cpp"
