#pragma once

#include <QCoro/QCoroTask>

class MemberListPage;

// The student list's "check all hours": a preview, the confirmation of its mismatches, and
// the correction of exactly those students, written into the list's shared records.
class MemberListHourReconciliation {
public:
    static QCoro::Task<void> run(MemberListPage *page);
};
