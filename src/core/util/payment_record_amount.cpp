/*
 * Formats amounts and checks typed text against two patterns, a loose one while editing and a
 * strict one, with a range check, for the finished entry.
 */
#include "core/util/payment_record_amount.h"

#include "core/util/hour_number.h"

#include <QRegularExpression>

QString PaymentRecordAmount::format(std::optional<double> amount)
{
    return HourNumber::formatNumber(amount.value_or(0));
}

bool PaymentRecordAmount::isValidInput(const QString &text)
{
    static const QRegularExpression complete(inputPattern);
    const QString trimmed = text.trimmed();
    if (!complete.match(trimmed).hasMatch())
        return false;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok && value >= 0 && value <= maxAmount;
}

bool PaymentRecordAmount::isEditingInput(const QString &text)
{
    // Matched untrimmed, so a leading space is refused here although isValidInput() accepts it.
    static const QRegularExpression prefix(editingPattern);
    return prefix.match(text).hasMatch();
}
