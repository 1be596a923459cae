/*
 * Passes each message to the matching toast call of the loading overlay, which is looked up anew
 * each time so that no pointer is kept here.
 */
#include "ui/recruit/recruit_toast.h"

#include "core/service/loading_overlay.h"

void RecruitToast::plain(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showToast(text);
}

void RecruitToast::error(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showError(text);
}

void RecruitToast::success(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showSuccess(text);
}
