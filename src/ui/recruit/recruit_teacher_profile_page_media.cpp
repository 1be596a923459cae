// The media part of the teacher page: the grid, consent, picking, uploading and deleting.
#include "ui/recruit/recruit_teacher_profile_page.h"

#include "core/app/recruit_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/app_dialog_request.h"
#include "core/service/loading_overlay.h"
#include "core/service/recruit_api_service.h"
#include "core/service/storage_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/media_picker.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/recruit/recruit_page_parts.h"
#include "ui/recruit/recruit_media_tile.h"
#include "ui/recruit/recruit_section.h"
#include "ui/recruit/recruit_toast.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/widgets/tile_grid.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <memory>

namespace {
// Upper bound in bytes for a picked video: the stored number of megabytes, or the default when
// there is no storage service or no stored value.
qint64 profileMediaVideoCap()
{
    qint64 megabytes = RecruitPrefs::defaultMediaVideoMaxMegabytes;
    if (StorageService *storage = locate<StorageService>())
        megabytes = storage->getInt(RecruitPrefs::mediaVideoMaxMegabytes, megabytes);
    // A stored 0 or negative number is raised to 1, so the cap is at least 1048576 bytes; a stored
    // 50 gives 52428800.
    return std::max<qint64>(megabytes, 1) * 1024 * 1024;
}
} // namespace

QWidget *RecruitTeacherProfilePage::buildMediaSection()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *note = RecruitUi::label(QStringLiteral("最多9张图片、3个60秒内视频。新素材审核通过后才会对外展示。"),
                                          TextRole::caption, TextTone::sub);
    note->setWordWrap(true);
    column->addWidget(note);
    // m_consent is a member that this builder only places, so it has to be created before this
    // runs.
    column->addWidget(m_consent);
    TileGrid::Layout grid;
    grid.columns = 3;
    grid.gap = 8;
    // Kept as a plain QWidget in the member; rebuildMediaGrid() casts it back to TileGrid, so no
    // other type may be put here.
    m_grid = new TileGrid(grid);
    m_grid->setObjectName(QStringLiteral("recruitMediaGrid"));
    column->addWidget(m_grid);
    auto *section = new RecruitSection(QStringLiteral("教学图片与视频"), content);
    section->setObjectName(QStringLiteral("recruitProfileMediaSection"));
    return section;
}

// True only when consent is on record and the form was then stored. A profile that already has
// consent skips the question, but is still saved each time, without a message.
QCoro::Task<bool> RecruitTeacherProfilePage::ensureMediaConsent()
{
    // The page can be destroyed while the dialog is open. The pointer then turns null, so members
    // are reached through it after the wait.
    QPointer<RecruitTeacherProfilePage> self(this);
    if (!m_profile.mediaConsent) {
        AppDialogRequest request;
        request.title = QStringLiteral("公开素材授权确认");
        request.content = QStringLiteral("请确认教学图片和视频中的人物已同意公开展示，且素材不包含学员隐私、联系方式或其他敏感信息。");
        request.type = AppDialogType::confirm;
        request.cancelText = QStringLiteral("取消");
        request.confirmText = QStringLiteral("我已确认");
        const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
        // An empty answer counts as a refusal, the same as the cancel button.
        if (!answer || !*answer || !self || self->isClosed())
            co_return false;
        self->m_profile.mediaConsent = true;
        self->showFlags();
    }
    co_return co_await self->save(false);
}

// Runs consent and save, then the picker, then the upload. m_picking covers the first two stages
// and uploadMedia() raises m_uploading for the last, so a second click on an add tile returns at
// the guard.
QCoro::Task<void> RecruitTeacherProfilePage::pickMedia(qint64 mediaType)
{
    // Adding stores the whole profile first: never one that failed to load.
    if (m_uploading || m_picking || m_loading || m_error)
        co_return;
    QPointer<RecruitTeacherProfilePage> self(this);
    // Raised before the first wait; later, a second call could get past the guard and open another
    // dialog.
    m_picking = true;
    const bool consented = co_await ensureMediaConsent();
    if (!self)
        co_return;
    if (!consented) {
        self->m_picking = false;
        co_return;
    }
    MediaPicker::Request request;
    // 0 is a picture and anything else a video; the add tiles pass 0 and 1. Only videos get the
    // byte cap, pictures get a width and quality instead.
    if (mediaType == 0) {
        request.kind = MediaPicker::Kind::image;
        request.maxWidth = 1920;
        request.quality = 88;
    } else {
        request.kind = MediaPicker::Kind::video;
        request.maxBytes = profileMediaVideoCap();
    }
    const MediaPicker::Result picked = co_await MediaPicker::current().pick(request);
    if (!self)
        co_return;
    self->m_picking = false;
    // Cancelling is a choice and stays silent; the remaining outcomes that are not a pick show a
    // text made from both the result and the request.
    if (picked.status == MediaPicker::Status::cancelled || self->isClosed())
        co_return;
    if (picked.status != MediaPicker::Status::picked) {
        RecruitToast::error(MediaPicker::refusalText(picked, request));
        co_return;
    }
    // Videos, and pictures for which the picker returned no bytes, are uploaded from the picked
    // file itself.
    if (mediaType != 0 || picked.bytes.isEmpty()) {
        co_await self->uploadMedia(picked.filePath, mediaType);
        co_return;
    }
    // The re-encoded picture is what goes up, from a file of its own.
    auto file = std::make_shared<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("kestrova-media-XXXXXX.jpg")));
    // A short write or a failed flush counts as a failure, so a truncated picture is not uploaded.
    if (!file->open() || file->write(picked.bytes) != picked.bytes.size() || !file->flush()) {
        RecruitToast::error(RecruitActionFailure::fallback);
        co_return;
    }
    // Closing releases the handle but leaves the file on disk. QTemporaryFile removes it when
    // destroyed, and the shared pointer lives in this coroutine until the upload has ended.
    file->close();
    co_await self->uploadMedia(file->fileName(), mediaType);
}

// Sends one file and adds the returned item to the grid. The path is taken by value because the
// coroutine can outlive the caller's string.
QCoro::Task<void> RecruitTeacherProfilePage::uploadMedia(QString path, qint64 mediaType)
{
    QPointer<RecruitTeacherProfilePage> self(this);
    m_uploading = true;
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showLoading(mediaType == 0 ? QStringLiteral("上传图片中...") : QStringLiteral("上传视频中..."));
    std::optional<RecruitTeacherMedia> uploaded;
    // The exception is held until the overlay has been dismissed, so one dismissal serves both
    // outcomes and the report comes after it.
    std::exception_ptr failure;
    try {
        uploaded = co_await RecruitApiService::instance().uploadMedia(mediaType, std::move(path));
    } catch (...) {
        failure = std::current_exception();
    }
    LoadingOverlay::dismissShown();
    if (!uploaded) {
        RecruitActionFailure::report(failure);
    } else {
        // The upload may finish after the page has closed. The grid is then left alone, while the
        // toast below still tells the result.
        if (self && !self->isClosed()) {
            self->m_media.append(*uploaded);
            self->rebuildMediaGrid();
        }
        // The item has joined the list whatever its status: 2 is refused, 1 is already on show,
        // and other values are waiting for approval.
        if (uploaded->auditStatus == 2)
            RecruitToast::error(QStringLiteral("素材未通过内容审核，请更换后重试"));
        else if (uploaded->auditStatus == 1)
            RecruitToast::success(QStringLiteral("已上传并开始展示"));
        else
            RecruitToast::success(QStringLiteral("已上传，审核通过后自动展示"));
    }
    // Reached after success and failure alike, since the upload's exceptions are caught above;
    // left set, it would block further picking.
    if (self)
        self->m_uploading = false;
}

// Asks, deletes on the service, and only then drops the item here, so a failed call leaves the
// grid as it was. The item is taken by value because the tile that holds the original may be
// rebuilt away during the waits.
QCoro::Task<void> RecruitTeacherProfilePage::deleteMedia(RecruitTeacherMedia media)
{
    AppDialogRequest request;
    request.title = QStringLiteral("删除教学素材");
    request.content = QStringLiteral("删除后，小程序招生页将不再展示这项素材。");
    request.type = AppDialogType::danger;
    request.cancelText = QStringLiteral("取消");
    request.confirmText = QStringLiteral("删除");
    request.confirmStyle = AppDialogBtn::danger;
    QPointer<RecruitTeacherProfilePage> self(this);
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    if (!answer || !*answer)
        co_return;
    bool done = false;
    std::exception_ptr failure;
    try {
        // A copy is moved into the call because media.id is needed again to find the item
        // afterwards.
        QString id = media.id;
        co_await RecruitApiService::instance().deleteMedia(std::move(id));
        done = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!done) {
        RecruitActionFailure::report(failure);
        co_return;
    }
    if (self && !self->isClosed()) {
        // Matched by id and not by position, as the list may have changed during the waits.
        self->m_media.removeIf([&media](const RecruitTeacherMedia &item) { return item.id == media.id; });
        self->rebuildMediaGrid();
    }
    RecruitToast::success(QStringLiteral("已删除"));
}

// Recreates the tiles from m_media, so it has to follow each change of that list. Add tiles come
// last, and each goes once its kind is full: with 9 pictures and 2 videos only the video one
// remains.
void RecruitTeacherProfilePage::rebuildMediaGrid()
{
    // Deleted at once, not with deleteLater(), or the search for children below would find the old
    // tiles again. Direct children are enough, as their own children go with them.
    for (QWidget *tile : m_grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete tile;
    int images = 0;
    int videos = 0;
    for (const RecruitTeacherMedia &item : std::as_const(m_media)) {
        (item.mediaType == 0 ? images : videos) += 1;
        auto *tile = new RecruitMediaTile(item, m_grid);
        // The item is captured by value, since the loop's reference into m_media does not outlast
        // later changes to the list.
        connect(tile, &RecruitMediaTile::deleteRequested, this, [this, item] { deleteMedia(item); });
    }
    if (images < maxImages) {
        auto *add = new RecruitMediaAddTile(QStringLiteral("add_photo"), QStringLiteral("添加图片"), m_grid);
        add->setObjectName(QStringLiteral("recruitMediaAddImage"));
        connect(add, &TapArea::clicked, this, [this] { pickMedia(0); });
    }
    if (videos < maxVideos) {
        auto *add = new RecruitMediaAddTile(QStringLiteral("add_video"), QStringLiteral("添加视频"), m_grid);
        add->setObjectName(QStringLiteral("recruitMediaAddVideo"));
        connect(add, &TapArea::clicked, this, [this] { pickMedia(1); });
    }
    // Widgets added to a parent that is already visible stay hidden until shown.
    for (QWidget *tile : m_grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        tile->show();
    // Tiles are positioned first; updateGeometry() then tells the surrounding layout that the
    // grid's size may have changed.
    static_cast<TileGrid *>(m_grid)->place();
    m_grid->updateGeometry();
}
