#pragma once

#include <QString>
#include <optional>

// The amounts of payment records: how they are written and which typed texts are amounts.
class PaymentRecordAmount {
public:
    // Two decimals with a trailing zero or ".00" dropped (2000, 1999.5, 0); none counts as 0.
    static QString format(std::optional<double> amount);
    // A complete amount: up to five digits and up to two decimals, 0 to 99999.99 (trimmed).
    static bool isValidInput(const QString &text);
    // What may stand in the field while typing: a prefix of an amount, the empty text included.
    static bool isEditingInput(const QString &text);

    // Western digits only: \d would also take other scripts' digits, which do not parse.
    static inline const QString inputPattern = QStringLiteral("^[0-9]{1,5}(\\.[0-9]{1,2})?$");
    static inline const QString editingPattern = QStringLiteral("^[0-9]{0,5}(\\.[0-9]{0,2})?$");
    static constexpr double maxAmount = 99999.99;
};
