/*
 * Runs the invitation and unbinding steps of one student as coroutines that wait for a sheet, a
 * dialog or a request. The page owns the object and may go during such a wait, so the coroutines
 * hold a QPointer to themselves and test it before they touch members again. m_busy lets one code
 * or link be made at a time. Changes of m_bound and m_busy are announced through changed(), which
 * the button listens to.
 */
#include "ui/member/member_invite_actions.h"

#include "core/app/app_clipboard.h"
#include "core/app/frame_prefs.h"
#include "core/app/mine_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_invite_api.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "core/util/console.h"
#include "ui/dialog/app_dialog.h"
#include "ui/member/member_invite_code.h"
#include "ui/member/member_invite_link.h"
#include "ui/member/member_invite_sheet.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"

#include <exception>

namespace {
// Rethrowing is the way to look into an exception_ptr; what() is read as UTF-8, and anything not
// derived from std::exception gets a fixed text.
QString memberInviteErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return QString::fromUtf8(caught.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The request action returns no value, so the link travels through the shared string. Both
// parameters are taken by value and live in the coroutine frame, which keeps them valid while the
// call is suspended, even when the lambda that started it is gone.
QCoro::Task<void> memberInviteFetchLink(QString memberId, std::shared_ptr<QString> into)
{
    *into = co_await MemberInviteApi::generateUrlLink(std::move(memberId));
}
} // namespace

MemberInviteActions::MemberInviteActions(SharedMember member, Page *page)
    : QObject(page)
    , m_member(std::move(member))
    , m_page(page)
{
}

bool MemberInviteActions::pageShown() const
{
    return m_page && !m_page->isClosed();
}

void MemberInviteActions::setBound(bool bound)
{
    // Setting the same value again emits nothing, so listeners see real changes of the binding.
    if (m_bound == bound)
        return;
    m_bound = bound;
    Q_EMIT changed();
}

void MemberInviteActions::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

QCoro::Task<void> MemberInviteActions::showInviteActions()
{
    const QPointer<MemberInviteActions> self(this);
    const std::optional<MemberInviteSheet::Action> action = co_await MemberInviteSheet::show(m_page);
    // self comes first, because pageShown() reads a member and must not run on a deleted object.
    if (!self || !action || !pageShown())
        co_return;
    if (*action == MemberInviteSheet::Action::copyCode)
        co_await generateAndCopyInviteCode();
    else
        co_await generateAndCopyInviteUrlLink();
}

// Asks the server for a code and checks the reply with extractMemberInviteCode(). It gives nothing
// when another run is busy, the student has no id, the page is gone, the request fails or the
// reply holds no code; the last two also show a message.
QCoro::Task<std::optional<QString>> MemberInviteActions::generateInviteCode()
{
    if (m_busy || !m_member->id)
        co_return std::nullopt;
    const QPointer<MemberInviteActions> self(this);
    const auto texts = L();
    setBusy(true);
    LoadingScope loading(texts->memberGeneratingInvite());
    std::optional<QString> code;
    std::shared_ptr<ApiException> failure;
    try {
        QString memberId = *m_member->id;
        const QString reply = co_await MemberInviteApi::generateCode(std::move(memberId));
        code = extractMemberInviteCode(reply);
    } catch (...) {
        // The failure is kept for later, so that success and failure both pass the same steps
        // below: the object check, the end of the busy state and the end of the loading display.
        failure = ApiException::from(std::current_exception());
    }
    if (!self)
        co_return std::nullopt;
    // This comes before the page check; a return ahead of it would leave m_busy set and block
    // later codes and links.
    setBusy(false);
    loading.end();
    if (!pageShown())
        co_return std::nullopt;
    if (failure) {
        PageRequest::handleException(*failure);
        co_return std::nullopt;
    }
    if (!code) {
        LoadingOverlay::notifyError(texts->memberInviteFailed());
        co_return std::nullopt;
    }
    co_return code;
}

QCoro::Task<void> MemberInviteActions::generateAndCopyInviteCode()
{
    const QPointer<MemberInviteActions> self(this);
    const std::optional<QString> code = co_await generateInviteCode();
    if (!self || !code || !pageShown())
        co_return;
    const auto texts = L();
    try {
        AppClipboard::setText(*code);
        LoadingOverlay::notifySuccess(texts->memberInviteCodeCopied());
    } catch (...) {
        Console::line(QStringLiteral("[MemberDetailPage] 复制邀请码失败: ")
                      + memberInviteErrorText(std::current_exception()));
        LoadingOverlay::notifyError(texts->memberCopyInviteCodeFailed());
    }
}

// Compares the stored name and mobile number through isDefaultNickname() and shows the guide for a
// default name. "Later" and "go edit" both let the link go on, the second after the wait for the
// profile page; a dialog closed without an answer, or the end of this object, stops it.
QCoro::Task<bool> MemberInviteActions::prepareInviterName()
{
    auto *storage = locate<StorageService>();
    const QString name = storage ? storage->getString(FramePrefs::userName) : QString();
    const QString mobile = storage ? storage->getString(MinePrefs::mobile) : QString();
    if (!UserUtil::isDefaultNickname(name, mobile))
        co_return true;
    const QPointer<MemberInviteActions> self(this);
    const auto texts = L();
    AppDialogRequest request;
    request.type = AppDialogType::info;
    request.title = texts->memberNicknameGuideTitle();
    request.content = texts->memberNicknameGuideMessage(name);
    request.cancelText = texts->commonLater();
    request.confirmText = texts->commonGoEdit();
    request.barrierDismissible = false;
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    if (!self || !answer)
        co_return false;
    if (*answer) {
        if (Navigator *navigator = Navigator::instance()) {
            QString route = QStringLiteral("/userInfoPage");
            QVariant arguments;
            co_await navigator->pushOnTop(std::move(route), std::move(arguments));
        }
    }
    co_return bool(self);
}

QCoro::Task<void> MemberInviteActions::generateAndCopyInviteUrlLink()
{
    if (m_busy || !m_member->id)
        co_return;
    const QPointer<MemberInviteActions> self(this);
    const bool goOn = co_await prepareInviterName();
    // m_busy is tested again because it is not set while the guide is open, so another code or
    // link may have been started in the meantime.
    if (!self || !goOn || !pageShown() || m_busy)
        co_return;
    const auto texts = L();
    setBusy(true);
    try {
        auto link = std::make_shared<QString>();
        const QString memberId = *m_member->id;
        // The lambda holds its own copies of the id and the shared pointer and does not capture
        // this, so the request can run on after this object has gone.
        PageRequest::Action action = [memberId, link] { return memberInviteFetchLink(memberId, link); };
        PageRequest::Options options;
        co_await PageRequest::request(std::move(action), std::move(options));
        if (!self)
            co_return;
        // The checks go from the page to the text: blank first, then the host and path test, and
        // the clipboard is written when all of them pass.
        const QString trimmed = link->trimmed();
        if (!pageShown()) {
            // Nothing is copied for a page that has gone.
        } else if (trimmed.isEmpty()) {
            LoadingOverlay::notifyError(texts->memberInviteFailed());
        } else if (!isOfficialWechatMiniProgramUrlLink(trimmed)) {
            LoadingOverlay::notifyError(QStringLiteral("生成的微信邀请链接无效，请稍后重试"));
        } else {
            AppClipboard::setText(trimmed);
            LoadingOverlay::notifySuccess(QStringLiteral("关联邀请已复制，请粘贴到微信发送给学员"));
        }
    } catch (...) {
        Console::line(QStringLiteral("[MemberDetailPage] 生成桌面端微信邀请链接失败: ")
                      + memberInviteErrorText(std::current_exception()));
        LoadingOverlay::notifyError(texts->commonOperationFailedLater());
    }
    // Reached after success, a refused link and an exception alike, so the flag is reset on each
    // of these ways.
    if (self)
        setBusy(false);
}

QCoro::Task<void> MemberInviteActions::confirmUnbindWechat()
{
    if (!m_member->id)
        co_return;
    const QPointer<MemberInviteActions> self(this);
    const auto texts = L();
    AppDialogRequest request;
    request.type = AppDialogType::danger;
    request.title = texts->memberUnbindWechatTitle();
    request.content = texts->memberUnbindWechatMessage();
    request.cancelText = texts->actionCancel();
    request.confirmText = texts->memberUnbindWechatConfirm();
    request.barrierDismissible = false;
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // An empty optional also differs from true, so a closed dialog stops here just like a
    // cancelled one.
    if (!self || answer != true || !pageShown())
        co_return;
    LoadingScope loading(texts->commonPleaseWait());
    // The flag turns true after the awaited call has returned; an exception skips that line and
    // leads to the failure message.
    bool unbound = false;
    try {
        QString memberId = *m_member->id;
        co_await MemberInviteApi::unbindWechat(std::move(memberId));
        unbound = true;
    } catch (...) {
    }
    if (!unbound) {
        LoadingOverlay::notifyError(texts->memberUnbindWechatFailed());
        co_return;
    }
    LoadingOverlay::notifySuccess(texts->memberUnbindWechatSuccess());
    // The success message above needs no member and appears even when the page has gone; the
    // binding is changed while object and page are still there.
    if (self && pageShown())
        setBound(false);
}
#include "moc_member_invite_actions.cpp"
