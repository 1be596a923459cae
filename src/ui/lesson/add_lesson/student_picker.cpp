/*
 * Opens the member list as a page and converts whatever it returns into one list of members,
 * whichever mode it ran in. A queued test answer is taken before any navigation happens.
 * signInFirst is a separate step that pick does not call, so callers needing a signed-in user must
 * await it themselves.
 */
#include "ui/lesson/add_lesson/student_picker.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "ui/dialog/next_answer_seam.h"
#include "ui/member/member_list_page.h"
#include "ui/routers/navigator.h"

namespace {
NextAnswerSeam<QList<Member>, StudentPicker::Request> &studentPickerSeam()
{
    static NextAnswerSeam<QList<Member>, StudentPicker::Request> instance;
    return instance;
}

QStringList idsOf(const QList<Member> &members)
{
    // A member without an id adds an empty string, so the ids keep the members' count and order.
    QStringList ids;
    for (const Member &member : members)
        ids << member.id.value_or(QString());
    return ids;
}

} // namespace

namespace StudentPicker {

QCoro::Task<bool> signInFirst()
{
    const StorageService *storage = locate<StorageService>();
    // A stored token counts as signed in, without asking the user service; otherwise the answer is
    // whatever login reports.
    if (storage && !storage->getString(FramePrefs::userToken).isEmpty())
        co_return true;
    UserStateService *users = locate<UserStateService>();
    if (!users)
        co_return false;
    const bool signedIn = co_await users->login();
    co_return signedIn;
}

// The mode is passed to the list by its number, so Mode and MemberListLogic::Mode must keep
// matching values.
QCoro::Task<std::optional<QList<Member>>> pick(QWidget *context, Mode mode,
                                               QList<Member> preselected)
{
    if (studentPickerSeam().hasAnswer())
        co_return studentPickerSeam().take(Request{mode, idsOf(preselected)});
    Q_UNUSED(context)
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return std::nullopt;
    // Over an open side panel (the lesson detail) the list is a panel too.
    auto *page = new MemberListPage(MemberListLogic::Mode(int(mode)), std::move(preselected));
    const QVariant value = co_await navigator->pushPageForResult(page);
    // The page may answer with one Member or a list; one is wrapped into a list of its own. A
    // result of another type, or none, gives an empty optional, which differs from an empty list.
    if (value.metaType() == QMetaType::fromType<Member>())
        co_return QList<Member>{value.value<Member>()};
    if (value.metaType() == QMetaType::fromType<QList<Member>>())
        co_return value.value<QList<Member>>();
    co_return std::nullopt;
}

void setNextAnswerForTesting(std::optional<QList<Member>> answer)
{
    studentPickerSeam().push(std::move(answer));
}

QList<Request> shownForTesting()
{
    return studentPickerSeam().shown();
}

void resetForTesting()
{
    studentPickerSeam().reset();
}

} // namespace StudentPicker
