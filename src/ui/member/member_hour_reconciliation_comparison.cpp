/*
 * Shows two remaining-hour figures in one label and picks wording and objectName from whether they
 * are equal; the constructor goes through setFigures too, so text and name stay in step.
 */
#include "ui/member/member_hour_reconciliation_comparison.h"

#include "core/l10n/app_localizations.h"

MemberHourReconciliationComparison::MemberHourReconciliationComparison(const QString &before, const QString &after,
                                                                       TextRole role, TextTone tone, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    AppTypography::setRole(this, role, tone);
    setFigures(before, after);
}

void MemberHourReconciliationComparison::setFigures(const QString &before, const QString &after)
{
    const auto texts = L();
    // Texts are compared, not numbers, so figures that format alike count as unchanged.
    const bool same = before == after;
    setObjectName(same ? unchangedKey : changeKey);
    setText(same ? texts->memberHourReconcileRemainingUnchanged(before)
                 : texts->memberHourReconcileRemainingComparison(before, after));
}
#include "moc_member_hour_reconciliation_comparison.cpp"
