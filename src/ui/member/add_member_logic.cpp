/*
 * Saves the student form: builds the record to send, posts it as an add or an edit, and closes the
 * form once the service is known to have it. save is the entry and picks addMember or editMember;
 * both register the content with m_write, so a repeat of the same content is told from a new one.
 * When an add's answer is lost, the student is looked for by comparing the service's list with the
 * ids noted before sending. followSettlement takes an outcome found later, and m_done keeps these
 * paths from closing the form twice.
 */
#include "ui/member/add_member_logic.h"

#include "core/bean/member/pinyin_initial.h"
#include "core/bean/member/student_event.h"
#include "core/eventbus/event_bus.h"
#include "core/http/direct_client.h"
#include "core/http/page_request.h"
#include "core/json/json_convert_error.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {
void addMemberLogicToast(bool success, const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        success ? overlay->showSuccess(text) : overlay->showError(text);
}

// An ended session brings the sign-in reminder; the form and what was typed stay for the
// next save.
bool addMemberLogicSessionEnded(const DirectClient::Reply &reply, LoadingScope &loading)
{
    const std::optional<ApiException> ended = reply.sessionEnded();
    if (!ended)
        return false;
    // Ended by hand, since the caller's scope would otherwise last until after the reminder is
    // raised.
    loading.end();
    PageRequest::handleException(*ended);
    return true;
}

// A record's id as text; ids may come as numbers.
std::optional<QString> addMemberLogicId(const QJsonValue &value)
{
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    // The number 7 and the text "7" both give "7", so ids from two reads compare equal whichever
    // form they came in. An empty string or another type counts as no id.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}
} // namespace

AddMemberLogic::AddMemberLogic(SharedMember member, QObject *parent)
    : QObject(parent)
    , m_member(std::move(member))
{
    // isConfirming reads its answer from m_write, so a change there has to be passed on as a
    // change of this object's state.
    connect(&m_write, &FormWrite::unsettledChanged, this, &AddMemberLogic::stateChanged);
    connect(&m_write, &FormWrite::settled, this,
            [this](UnsettledWrites::Outcome outcome, const QString &) { followSettlement(outcome); });
}

void AddMemberLogic::setSaving(bool saving)
{
    m_saving = saving;
    Q_EMIT stateChanged();
}

QCoro::Task<void> AddMemberLogic::save(Member typed)
{
    // A running save, a finished form and a write already found made each turn a new save away, so
    // a second click sends nothing.
    if (m_saving || m_done || m_made)
        co_return;
    Member member = typed;
    // An edit starts from a copy of the shared record and takes only the form's fields, so the
    // rest goes back as it was. The shared record itself stays untouched until edited runs.
    if (isEdit()) {
        member = *m_member;
        member.name = typed.name;
        member.address = typed.address;
        member.mobile = typed.mobile;
        member.color = typed.color;
        member.tagIds = typed.tagIds;
    }
    // Worked out from the final name, so a renamed student does not keep the old index.
    member.tagIndex = PinyinInitial::of(member.name);
    // These bytes stand for the content in m_write, both in the check below and in actionFor, so
    // member must not change after this point.
    const QByteArray content = QJsonDocument(member.toMap()).toJson(QJsonDocument::Compact);
    // While a different content is unsettled, this one is not sent. The same content passes and is
    // treated as a repeat.
    if (m_write.unsettledOtherThan(content)) {
        LoadingOverlay::notify(L()->writeStillConfirming());
        co_return;
    }
    const QPointer<AddMemberLogic> self(this);
    setSaving(true);
    if (isEdit())
        co_await editMember(std::move(member), content);
    else
        co_await addMember(std::move(member), content);
    // The form may have been closed during the wait, and this object with it.
    if (self)
        setSaving(false);
}

QCoro::Task<void> AddMemberLogic::addMember(Member member, QByteArray content)
{
    const auto texts = L();
    const QPointer<AddMemberLogic> self(this);
    LoadingScope loading(texts->memberAdding());
    if (m_write.unsettled()) {
        // The same student again while the last add is unconfirmed: it may have been made since.
        auto look = findAddedStudent(member.name, member.mobile.value_or(QString()), m_listedBefore);
        // Three cases follow: no value means the list could not tell, so nothing is sent; an empty
        // inner optional means the student is not there, so the add is sent again; a filled one
        // means the earlier add worked, and the form finishes with it.
        const std::optional<std::optional<Member>> found = co_await std::move(look);
        // Settled meanwhile, the settlement decides: this read may have been answered before it.
        if (!self || m_made || !m_write.unsettled())
            co_return;
        if (found && *found) {
            m_write.foundApplied();
            added(self, **found, true);
            co_return;
        }
        // It cannot tell: sent again, the add could make a second student where the service
        // does not know keys; the app goes on asking with the key.
        if (!found) {
            loading.end();
            LoadingOverlay::notify(texts->errorOutcomeUnconfirmed());
            co_return;
        }
    } else {
        // What is there before it is sent, so that a read-back tells the new student from an
        // older one of the same name.
        auto read = listedIds();
        std::optional<QSet<QString>> listed = co_await std::move(read);
        if (!self || m_made)
            co_return;
        // Replaced only when no write is unsettled; a repeat keeps the list from before the first
        // send. With ids 1 and 2 then and 1, 2, 3 now, a fresh list would hide that 3 is the new
        // student. If the list could not be read, the add still goes out, but a later look-up
        // cannot tell.
        m_listedBefore = std::move(listed);
    }
    // Kept before the request goes out, so that a settlement finds what was sent.
    m_sent = member;
    const std::shared_ptr<WriteAction::State> action = m_write.actionFor(content);
    const FormWrite::Sending sending = m_write.sending();
    // The lambda refers to member in this coroutine's frame, which lives on while the call is
    // awaited.
    auto call = WriteAction::within(action, [&member] { return DirectClient::post(addPath, member.toMap()); });
    const DirectClient::Reply reply = co_await std::move(call);
    if (addMemberLogicSessionEnded(reply, loading))
        co_return;
    // After the wait this object may be gone, so from here its members are reached only behind a
    // test of self.
    switch (reply.outcome) {
    case DirectClient::Reply::Outcome::success: {
        std::optional<Member> created;
        if (reply.data().isObject()) {
            try {
                created = Member::fromMap(reply.data().toObject());
            } catch (const JsonConvertError &) {
            }
        }
        if (!created) {
            addMemberLogicToast(false, texts->memberAddFailed());
            co_return;
        }
        added(self, *created, true);
        co_return;
    }
    case DirectClient::Reply::Outcome::refused:
        addMemberLogicToast(false, reply.message().value_or(texts->memberAddFailed()));
        co_return;
    case DirectClient::Reply::Outcome::status:
        addMemberLogicToast(false, texts->commonNetworkError());
        co_return;
    case DirectClient::Reply::Outcome::failed:
        if (!reply.answerLost) {
            addMemberLogicToast(false, texts->memberAddFailed());
            co_return;
        }
        // Said at once: the service may be frozen, and the list read back could wait as long.
        loading.end();
        LoadingOverlay::notify(texts->errorOutcomeUnconfirmed());
        // Started but not awaited: this coroutine ends, and save clears the saving flag while the
        // list is still being read.
        if (self)
            lookForLostAdd(std::move(member));
        co_return;
    }
}

QCoro::Task<void> AddMemberLogic::lookForLostAdd(Member member)
{
    const QPointer<AddMemberLogic> self(this);
    auto look = findAddedStudent(member.name, member.mobile.value_or(QString()), m_listedBefore);
    // An unreadable list and a list without the student are treated alike: nothing changes and the
    // form stays open.
    const std::optional<std::optional<Member>> found = co_await std::move(look);
    // Settled meanwhile, the settlement decides.
    if (self && found && *found && m_write.unsettled()) {
        m_write.foundApplied();
        added(self, **found, true);
    }
}

void AddMemberLogic::added(QPointer<AddMemberLogic> self, const Member &created, bool say)
{
    // The answer, a read-back and a settlement can all report the same student. The first to
    // arrive sets m_done, and a later one stops here, so a living form sends the event once.
    if (self && self->m_done)
        return;
    if (self)
        self->m_done = true;
    EventBus::bus().emit(QStringLiteral("addStudent"), QVariant::fromValue(StudentEvent{created}));
    // Tested again because a listener to the event above could have destroyed the form.
    if (self)
        Q_EMIT self->closeRequested(QVariant::fromValue(created));
    if (say)
        addMemberLogicToast(true, L()->memberAddSuccess());
}

QCoro::Task<std::optional<QSet<QString>>> AddMemberLogic::listedIds()
{
    auto read = DirectClient::post(listPath);
    const DirectClient::Reply reply = co_await std::move(read);
    // Nothing, not an empty set: an empty set says the service lists no students, and every
    // student read later would then count as new.
    if (!reply.ok() || !reply.data().isArray())
        co_return std::nullopt;
    QSet<QString> ids;
    for (const QJsonValue &entry : reply.data().toArray())
        if (const std::optional<QString> id = addMemberLogicId(entry.toObject().value(u"id")))
            ids.insert(*id);
    co_return ids;
}

QCoro::Task<std::optional<std::optional<Member>>> AddMemberLogic::findAddedStudent(QString name, QString mobile,
                                                                                 std::optional<QSet<QString>> before)
{
    if (!before)
        co_return std::nullopt;
    auto read = DirectClient::post(listPath);
    const DirectClient::Reply reply = co_await std::move(read);
    if (!reply.ok() || !reply.data().isArray())
        co_return std::nullopt;
    // With ids 1 and 2 in before and three entries of the same name and number, 1, 2 and 3, the
    // loop passes over the first two and keeps 3.
    std::optional<Member> found;
    for (const QJsonValue &entry : reply.data().toArray()) {
        const QJsonObject json = entry.toObject();
        const std::optional<QString> id = addMemberLogicId(json.value(u"id"));
        // Only a student that was not there before: never an older one of the same name.
        if (!id || before->contains(*id))
            continue;
        // Only the list's side is trimmed; the caller's name and mobile are compared as given. A
        // missing mobile is an empty string on both sides.
        if (json.value(u"name").toString().trimmed() != name || json.value(u"mobile").toString().trimmed() != mobile)
            continue;
        try {
            // An entry that cannot be converted leaves found as it was; if several match, the last
            // one converted wins.
            found = Member::fromMap(json);
        } catch (const JsonConvertError &) {
        }
    }
    // The outer optional is filled even when found is empty: the list was read and has no such
    // student.
    co_return std::optional<std::optional<Member>>(found);
}

QCoro::Task<void> AddMemberLogic::editMember(Member member, QByteArray content)
{
    const auto texts = L();
    const QPointer<AddMemberLogic> self(this);
    LoadingScope loading(texts->actionSaving());
    // This copy keeps the record alive across the wait, so edited can update it even when this
    // object and its m_member have gone.
    const SharedMember shared = m_member;
    m_sent = member;
    const std::shared_ptr<WriteAction::State> action = m_write.actionFor(content);
    const FormWrite::Sending sending = m_write.sending();
    auto call = WriteAction::within(action, [&member] { return DirectClient::post(updatePath, member.toMap()); });
    const DirectClient::Reply reply = co_await std::move(call);
    if (addMemberLogicSessionEnded(reply, loading))
        co_return;
    switch (reply.outcome) {
    case DirectClient::Reply::Outcome::success:
        // The answer's data is not read: the record takes the fields that were sent.
        edited(self, shared, member, true);
        co_return;
    case DirectClient::Reply::Outcome::refused:
        addMemberLogicToast(false, reply.message().value_or(texts->memberSaveFailed()));
        co_return;
    case DirectClient::Reply::Outcome::status:
        addMemberLogicToast(false, texts->commonNetworkError());
        co_return;
    case DirectClient::Reply::Outcome::failed:
        if (reply.answerLost && self) {
            // Unlike an add, a lost edit is not looked for here; the form stays open, and
            // followSettlement can still finish it.
            loading.end();
            LoadingOverlay::notify(texts->errorOutcomeUnconfirmed());
            co_return;
        }
        addMemberLogicToast(false, texts->memberSaveFailed());
        co_return;
    }
}

void AddMemberLogic::edited(QPointer<AddMemberLogic> self, SharedMember shared, const Member &edited, bool say)
{
    // Only the form's fields: the hours may have moved in the record meanwhile.
    shared->name = edited.name;
    shared->address = edited.address;
    shared->mobile = edited.mobile;
    shared->color = edited.color;
    shared->tagIds = edited.tagIds;
    shared->tagIndex = edited.tagIndex;
    // Only the closing depends on the form. The record is already updated, so a slot on
    // closeRequested sees the new values.
    if (self && !self->m_done) {
        self->m_done = true;
        Q_EMIT self->closeRequested(QVariant::fromValue(*shared));
    }
    // shared is held by value, so the record is still there if closing destroyed the form.
    EventBus::bus().emit(QStringLiteral("updateStudent"), QVariant::fromValue(StudentEvent{*shared}));
    if (say)
        addMemberLogicToast(true, L()->commonSaveSuccess());
}

QCoro::Task<void> AddMemberLogic::followSettlement(UnsettledWrites::Outcome outcome)
{
    // Refused or past knowing, the form stays with what was typed; the app's notice says why.
    if (outcome != UnsettledWrites::Outcome::applied || !m_sent || m_done)
        co_return;
    // Set before the wait below: an addMember still reading a list tests this flag afterwards and
    // gives up instead of sending, and save turns away new calls.
    m_made = true;
    // The app's notice says it was saved.
    const QPointer<AddMemberLogic> self(this);
    if (isEdit()) {
        edited(self, m_member, *m_sent, false);
        co_return;
    }
    const Member sent = *m_sent;
    auto look = findAddedStudent(sent.name, sent.mobile.value_or(QString()), m_listedBefore);
    const std::optional<std::optional<Member>> found = co_await std::move(look);
    // The student as the service lists it is preferred; if the list cannot tell or lacks it, the
    // form closes with what was sent, since the write is known to be applied.
    if (self)
        added(self, found && *found ? **found : sent, false);
}

#include "moc_add_member_logic.cpp"
