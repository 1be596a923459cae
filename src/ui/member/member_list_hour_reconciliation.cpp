/*
 * Runs the hour check as one coroutine: fetch the mismatches, show them for confirmation, send
 * back the ids of those same students, then write the corrected figures into the records the page
 * shares and announce them on the event bus. The page can close during any of the three waits, so
 * it is tested again before the next notice or dialog. An exception from any step ends the run,
 * with an error notice if the page is still shown.
 */
#include "ui/member/member_list_hour_reconciliation.h"

#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_hour_reconciliation_api.h"
#include "ui/member/member_hour_reconciliation_dialog.h"
#include "ui/member/member_list_page.h"

#include <QPointer>

namespace {
bool memberListReconcileShown(const QPointer<MemberListPage> &page)
{
    return page && !page->isClosed();
}
} // namespace

QCoro::Task<void> MemberListHourReconciliation::run(MemberListPage *target)
{
    const QPointer<MemberListPage> page(target);
    const auto texts = L();
    try {
        LoadingScope previewing(texts->memberHourReconcilePreviewLoading());
        const MemberHourReconciliationResult preview = co_await MemberHourReconciliationApi::previewAll();
        // Ended here because the enclosing try block also spans the dialog, which must not open
        // under a loading state.
        previewing.end();
        if (!memberListReconcileShown(page))
            co_return;
        if (preview.mismatches.isEmpty()) {
            LoadingOverlay::notifySuccess(texts->memberHourReconcileAllMatched(preview.checkedCount));
            co_return;
        }
        QWidget *context = page;
        // The dialog gets a copy to consume; preview still supplies the ids after the
        // confirmation.
        MemberHourReconciliationResult shown = preview;
        const std::optional<bool> confirmed =
            co_await MemberHourReconciliationDialog::show(context, std::move(shown));
        // No answer and a plain false both stop the run, as only an explicit true is accepted.
        if (confirmed != true || !memberListReconcileShown(page))
            co_return;
        LoadingScope correcting(texts->memberHourReconcilePreviewLoading());
        QStringList ids;
        for (const MemberHourReconciliationItem &item : preview.mismatches)
            ids.append(item.memberId);
        const MemberHourReconciliationResult reply = co_await MemberHourReconciliationApi::reconcileAll(std::move(ids));
        // Records of a list closed meanwhile still take the corrected figures.
        const QList<SharedMember> updated =
            page ? reply.applyToMembers(page->logic()->allMembers()) : QList<SharedMember>();
        if (!memberListReconcileShown(page))
            co_return;
        if (!updated.isEmpty()) {
            // Updates are matched by id, so a record without one is left out.
            QList<MemberHourUpdate> updates;
            for (const SharedMember &member : updated) {
                if (member->id)
                    updates.append({*member->id, member->total, member->process});
            }
            // The list's own listener redraws it from these figures.
            EventBus::bus().emit(Events::lessonMemberHoursUpdated, QVariant::fromValue(updates));
        }
        LoadingOverlay::notifySuccess(reply.correctedCount != 0
                                          ? texts->memberHourReconcileSuccess(reply.correctedCount)
                                          : texts->memberHourReconcileAllMatched(reply.checkedCount));
    } catch (...) {
        // With the page closed, a failure ends quietly.
        if (memberListReconcileShown(page))
            LoadingOverlay::notifyError(texts->memberHourReconcileFailed());
    }
}
