#pragma once

#include "ui/theme/app_typography.h"

#include <QLabel>

// Two remaining-hour figures already written as text: one line when they are equal, else
// the figure before over the figure after. Its objectName is the element key of its form.
class MemberHourReconciliationComparison : public QLabel {
    Q_OBJECT
public:
    static inline const QString unchangedKey = QStringLiteral("member-hour-reconciliation-remaining-unchanged");
    static inline const QString changeKey = QStringLiteral("member-hour-reconciliation-remaining-change");

    MemberHourReconciliationComparison(const QString &before, const QString &after, TextRole role, TextTone tone,
                                       QWidget *parent = nullptr);
    void setFigures(const QString &before, const QString &after);
};
