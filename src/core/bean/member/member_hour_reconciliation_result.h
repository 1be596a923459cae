#pragma once

#include "core/bean/member/member.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One student's row of a reconciliation reply: the summary before and the figures recomputed
// from the detailed records.
struct MemberHourReconciliationItem {
    QString memberId;
    QString memberName;
    double beforeTotal = 0;
    double beforeProcess = 0;
    double beforeRemaining = 0;
    double afterTotal = 0;
    double afterProcess = 0;
    double afterRemaining = 0;

    // A number of another JSON type raises ApiException; missing and null read as 0.
    static MemberHourReconciliationItem fromJson(const QJsonObject &json);
};

// A preview or correction reply. Read strictly: a count or list of the wrong JSON type raises
// ApiException, so the whole reply fails; list entries that are no object are skipped.
struct MemberHourReconciliationResult {
    int checkedCount = 0;
    int mismatchCount = 0;
    int correctedCount = 0;
    QList<MemberHourReconciliationItem> mismatches;
    QList<MemberHourReconciliationItem> checkedItems;

    static MemberHourReconciliationResult fromJson(const QJsonObject &json);

    // From checkedItems, or from mismatches when the server sent no checked items.
    std::optional<MemberHourReconciliationItem> itemFor(const QString &memberId) const;
    // Writes the corrected figures into the given records in place; gives the updated ones in
    // item order. Of two records with one id the later is changed.
    QList<SharedMember> applyToMembers(const QList<SharedMember> &members) const;

private:
    const QList<MemberHourReconciliationItem> &effectiveItems() const
    {
        return checkedItems.isEmpty() ? mismatches : checkedItems;
    }
};

// Whether two summaries differ by 1e-6 or more in bought or in used hours.
bool hasMemberHourSummaryMismatch(double total, double process, double otherTotal, double otherProcess);
