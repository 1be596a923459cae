/*
 * Holds the state behind a lesson's note page and moves it between the page and the server: four
 * texts, one feedback row per student, and media. onInit takes the arguments and starts loadNote,
 * applyNote turns the reply into state, the setters edit it in memory and mark it dirty, and save
 * sends it back. Media go their own way, with separate requests and no dirty flag. The object can
 * be destroyed while a coroutine waits, so coroutines that use it afterwards hold a QPointer and
 * test it before touching members again; new ones must do the same.
 */
#include "ui/lesson/lesson_note/lesson_note_logic.h"

#include "core/app/service_locator.h"
#include "core/bean/member/member.h"
#include "core/http/api_exception.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_note/note_unsaved_dialog.h"
#include "ui/member/member_detail_page.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>
#include <stdexcept>

namespace {
// A reply value of an unexpected type makes the whole load fail.
struct BadNoteReply : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A missing or null value reads as an empty text. Another type, such as the number 5, has to
// throw, because toString() would quietly turn it into an empty text that looks like a real one.
QString textOf(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw BadNoteReply("a note text is not a text");
    return value.toString();
}

// The check comes before toArray(), which would turn a value of the wrong type into an empty list
// without a word.
QJsonArray listOf(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw BadNoteReply("a note list is not a list");
    return value.toArray();
}

// Without an overlay the message is dropped.
void lessonNoteLogicToastError(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showError(text);
}

void lessonNoteLogicToast(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showToast(text);
}

// The record's colour is the decimal text of an ARGB value; a row keeps it as hexadecimal.
QString rowColorOf(const LessonMemberStateEntity &student)
{
    if (!student.color || student.color->isEmpty())
        return StudentFeedbackState::fallbackColor;
    // For example 4294198070 becomes FFF44336. The padding keeps eight digits when the alpha is
    // small, so that the alpha pair stays in its place.
    if (const std::optional<QColor> color = LessonDetailLogic::colorFromText(student.color))
        return QString::number(color->rgba(), 16).rightJustified(8, QLatin1Char('0')).toUpper();
    // Text that cannot be read as a colour is passed on as it is.
    return *student.color;
}

// The id is taken by value: a reference could dangle once the coroutine is suspended and the
// caller has moved on.
QCoro::Task<std::optional<QJsonValue>> fetchNote(QString lessonId)
{
    RequestClient::GetOptions options;
    options.queryParameters = {{QStringLiteral("lessonId"), lessonId}};
    QString path = LessonNoteLogic::notePath;
    co_return co_await RequestClient::instance().get<QJsonValue>(std::move(path), std::move(options));
}

QCoro::Task<void> postBody(QString path, QJsonObject body)
{
    RequestClient::PostOptions options;
    options.data = std::move(body);
    co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(options));
}
} // namespace

// The form with underscores, next_plan for instance, whereas bodyKey gives nextPlan, the key of
// the note's JSON in applyNote and save. The first two sections are spelled alike in both, so a
// mix-up shows only in the last two.
QString LessonNoteLogic::sectionKey(Section section)
{
    switch (section) {
    case Section::content: return QStringLiteral("content");
    case Section::homework: return QStringLiteral("homework");
    case Section::nextPlan: return QStringLiteral("next_plan");
    case Section::privateMemo: return QStringLiteral("private_memo");
    }
    return {};
}

QString LessonNoteLogic::bodyKey(Section section)
{
    switch (section) {
    case Section::content: return QStringLiteral("content");
    case Section::homework: return QStringLiteral("homework");
    case Section::nextPlan: return QStringLiteral("nextPlan");
    case Section::privateMemo: return QStringLiteral("privateMemo");
    }
    return {};
}

LessonNoteLogic::LessonNoteLogic(QObject *parent)
    : QObject(parent)
    , m_openMember([](const Member &member) { MemberDetailPage::openWithoutHours(member); })
{
    connect(&m_auditTimer, &QTimer::timeout, this, [this] { refreshNoteQuietly(); });
}

LessonNoteLogic::~LessonNoteLogic()
{
    onClose();
}

// An argument that was not passed becomes an empty or default value, since a missing map entry
// converts to one.
void LessonNoteLogic::onInit(const QVariantMap &arguments)
{
    m_lessonId = arguments.value(QStringLiteral("lessonId")).toString();
    m_lessonTitle = arguments.value(QStringLiteral("lessonTitle")).toString();
    m_lessonTimeStr = arguments.value(QStringLiteral("lessonTimeStr")).toString();
    m_students = arguments.value(QStringLiteral("students")).value<QList<LessonMemberStateEntity>>();
    m_legacyNote = arguments.value(QStringLiteral("legacyNote")).toString();
    m_isPatternLesson = arguments.value(QStringLiteral("isPatternLesson")).toBool();
    m_prepareOccurrence = arguments.value(QStringLiteral("prepareOccurrence")).value<PrepareOccurrence>();
    const StorageService *storage = locate<StorageService>();
    // Without a storage service the tip is shown.
    m_showBindTip = !(storage && storage->getBool(bindTipDismissedKey));
    m_lifecycle = connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                          &LessonNoteLogic::didChangeAppLifecycleState);
    // Comes last because the coroutine starts running at once and reads the fields set above. It
    // is not awaited, so onInit returns while the request is still on its way.
    loadNote();
}

QCoro::Task<void> LessonNoteLogic::loadNote()
{
    QPointer<LessonNoteLogic> self(this);
    m_loadState = LoadState::State_Loading;
    redraw(pageId);
    if (m_isPatternLesson) {
        // The occurrence has no lesson of its own yet, so it has no note either.
        buildEmptyFeedbacks();
        m_loadState = LoadState::State_Success;
    } else {
        try {
            const std::optional<QJsonValue> data = co_await fetchNote(m_lessonId);
            if (!self)
                co_return;
            applyNote(data.value_or(QJsonValue()));
            // Set only after applyNote has returned; when it throws, the handler below sets the
            // error state instead.
            m_loadState = LoadState::State_Success;
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            // Shown as an error in place of the fields, so an empty note is never saved over it.
            qWarning().noquote() << "lesson note: load failed:" << error.what();
            m_texts = {};
            m_feedbacks.clear();
            m_loadState = LoadState::State_Error;
        }
    }
    // Runs after success and failure alike: what has just been loaded is not an edit, not even
    // when the legacy note filled the first text.
    m_isDirty = false;
    redraw(pageId);
}

// Reads and checks the whole reply into locals before it assigns a member, so a reply that is
// malformed halfway through leaves no mixture of old and new. New checks belong above the
// assignments.
void LessonNoteLogic::applyNote(const QJsonValue &data)
{
    // No reply or a null one is allowed and means a lesson without a note yet; toObject() then
    // gives an empty map.
    if (!data.isNull() && !data.isUndefined() && !data.isObject())
        throw BadNoteReply("the note is not a map");
    const QJsonObject note = data.toObject();
    std::array<QString, 4> texts;
    for (Section section : sections)
        texts[std::size_t(section)] = textOf(note, bodyKey(section));
    // The legacy note only stands in when the stored content is empty; once there is content, it
    // is ignored.
    if (texts[0].isEmpty() && !m_legacyNote.isEmpty())
        texts[0] = m_legacyNote;

    QHash<QString, QJsonObject> byMember;
    for (const QJsonValue &entry : listOf(note, QStringLiteral("feedbacks"))) {
        if (!entry.isObject())
            throw BadNoteReply("a feedback is not a map");
        const QJsonValue id = entry.toObject().value(QStringLiteral("memberId"));
        // An id may come as a number or as text; 42 and "42" both end up as "42", so either finds
        // its student. An entry without a usable id is skipped, and of two entries for one member
        // the later wins.
        const QString memberId = id.isDouble() ? QString::number(id.toInteger()) : id.toString();
        if (!memberId.isEmpty())
            byMember.insert(memberId, entry.toObject());
    }
    QList<StudentFeedbackState> rows;
    // The student list decides which rows exist and in what order. Feedback for someone not on it
    // is left out, and a student without feedback gets rating 0 and an empty comment.
    for (const LessonMemberStateEntity &student : std::as_const(m_students)) {
        StudentFeedbackState row;
        row.memberId = student.memberId.value_or(QString());
        row.name = student.name.value_or(QString());
        row.color = rowColorOf(student);
        const QJsonObject entry = row.memberId.isEmpty() ? QJsonObject() : byMember.value(row.memberId);
        const QJsonValue rating = entry.value(QStringLiteral("rating"));
        if (!rating.isUndefined() && !rating.isNull() && !rating.isDouble())
            throw BadNoteReply("a rating is not a number");
        // Keeps the rating in the range the page works with: 7 becomes 5, -1 becomes 0, and a
        // missing one is 0.
        row.rating = std::clamp(int(rating.toInteger()), 0, 5);
        row.comment = textOf(entry, QStringLiteral("comment"));
        rows.append(row);
    }
    // Checked here because replaceMedia would take a wrong type for an empty list and drop the
    // uploaded items.
    const QJsonValue media = note.value(QStringLiteral("media"));
    if (!media.isUndefined() && !media.isNull() && !media.isArray())
        throw BadNoteReply("the media are not a list");

    m_texts = texts;
    m_feedbacks = rows;
    // Only an explicit false switches media off; a missing key leaves them on.
    m_mediaEnabled = note.value(QStringLiteral("mediaEnabled")) != QJsonValue(false);
    replaceMedia(media);
    // Must follow replaceMedia, as it decides by looking at the new items.
    syncAuditTimer();
}

// Gives the rows the same identity fields as applyNote, with rating and comment left at their
// defaults.
void LessonNoteLogic::buildEmptyFeedbacks()
{
    m_feedbacks.clear();
    for (const LessonMemberStateEntity &student : std::as_const(m_students)) {
        StudentFeedbackState row;
        row.memberId = student.memberId.value_or(QString());
        row.name = student.name.value_or(QString());
        row.color = rowColorOf(student);
        m_feedbacks.append(row);
    }
}

QString LessonNoteLogic::title() const
{
    // The title goes by the four texts alone; ratings, comments and media do not make it an edit.
    const bool anyText = std::any_of(m_texts.cbegin(), m_texts.cend(),
                                     [](const QString &text) { return !text.isEmpty(); });
    return anyText ? L()->noteEditTitle() : L()->noteAddTitle();
}

// Redraws the bar only on the step from clean to dirty, so typing does not redraw it with each
// letter.
void LessonNoteLogic::markDirty()
{
    if (m_isDirty)
        return;
    m_isDirty = true;
    redraw(barId);
}

void LessonNoteLogic::setText(Section section, const QString &text)
{
    if (m_loadState != LoadState::State_Success || m_texts[std::size_t(section)] == text)
        return;
    // The title can change with the text, for example when the last letter of the only text is
    // deleted. markDirty redraws the bar for the first edit; for later ones it does nothing, so
    // the old title is compared here and the bar redrawn only when it differs.
    const QString before = title();
    m_texts[std::size_t(section)] = text;
    const bool wasDirty = m_isDirty;
    markDirty();
    if (wasDirty && title() != before)
        redraw(barId);
}

void LessonNoteLogic::setComment(int row, const QString &comment)
{
    if (row < 0 || row >= m_feedbacks.size() || m_feedbacks[row].comment == comment)
        return;
    m_feedbacks[row].comment = comment;
    markDirty();
}

void LessonNoteLogic::setRating(int row, int rating)
{
    if (row < 0 || row >= m_feedbacks.size() || rating < 1 || rating > 5)
        return;
    StudentFeedbackState &feedback = m_feedbacks[row];
    // Choosing the current rating again clears it: at 4, another 4 gives 0, while a 2 gives 2. As
    // 0 is refused as an argument, this is how a rating is taken back.
    feedback.rating = feedback.rating == rating ? 0 : rating;
    markDirty();
    redraw(ratingId);
}

int LessonNoteLogic::insertFeedbackPhrase(int row, const QString &phrase, int selectionBase)
{
    if (row < 0 || row >= m_feedbacks.size())
        return 0;
    const QString comment = m_feedbacks[row].comment;
    // A position that is negative or past the end means the end of the comment.
    const int at = selectionBase < 0 || selectionBase > comment.size() ? int(comment.size()) : selectionBase;
    setComment(row, comment.left(at) + phrase + comment.mid(at));
    // Returns where the cursor belongs, just behind the phrase: inserting "XY" at 2 into "abcd"
    // gives "abXYcd" and returns 4. An invalid row returns 0 and changes nothing.
    return at + int(phrase.size());
}

QStringList LessonNoteLogic::feedbackPhrases()
{
    const auto texts = L();
    return {texts->notePhrase1(), texts->notePhrase2(), texts->notePhrase3(), texts->notePhrase4(),
            texts->notePhrase5(), texts->notePhrase6(), texts->notePhrase7(), texts->notePhrase8(),
            texts->notePhrase9(), texts->notePhrase10()};
}

void LessonNoteLogic::dismissBindTip()
{
    // Hidden for this page even if there is no storage to remember it in.
    m_showBindTip = false;
    if (StorageService *storage = locate<StorageService>())
        storage->setBool(bindTipDismissedKey, true);
    redraw(tipId);
}

void LessonNoteLogic::goToFirstStudentDetail()
{
    if (m_feedbacks.isEmpty())
        return;
    const StudentFeedbackState &first = m_feedbacks.first();
    // Only the name, id and colour known from the row are filled in; the rest of the member stays
    // at its defaults.
    Member member(first.name);
    member.id = first.memberId;
    member.color = QColor::fromRgba(first.argb());
    if (m_openMember)
        m_openMember(member);
}

QList<LessonNoteLogic::MediaRef> LessonNoteLogic::mediaFor(const QString &sectionKey) const
{
    QList<MediaRef> items;
    for (const MediaRef &item : m_media)
        if (item->section == sectionKey)
            items.append(item);
    return items;
}

QCoro::Task<void> LessonNoteLogic::addMedia(QString, int)
{
    co_return;
}

// Swaps the uploaded items for those in the reply. They come back as new objects, so a MediaRef
// taken earlier may no longer be in the list. Local items kept from before end up ahead of the
// server's, and entries that are not maps are skipped.
void LessonNoteLogic::replaceMedia(const QJsonValue &media)
{
    // Items still uploading or failed are this machine's own and stay.
    m_media.removeIf([](const MediaRef &item) {
        return item->uploadStatus == LessonNoteMediaItem::UploadStatus::uploaded;
    });
    for (const QJsonValue &entry : media.toArray())
        if (entry.isObject())
            m_media.append(std::make_shared<LessonNoteMediaItem>(LessonNoteMediaItem::fromJson(entry.toObject())));
}

// Polls for as long as an item has mediaType 1 and auditStatus 0, so it has to be called whenever
// the items or their audit state change. A running timer is not started again, because start()
// would reset its countdown and frequent calls could keep putting off the tick.
void LessonNoteLogic::syncAuditTimer()
{
    const bool videoInReview = std::any_of(m_media.cbegin(), m_media.cend(), [](const MediaRef &item) {
        return item->mediaType == 1 && item->auditStatus == 0;
    });
    if (!videoInReview)
        m_auditTimer.stop();
    else if (!m_auditTimer.isActive())
        m_auditTimer.start(m_auditIntervalMs);
}

// Takes only the media part of the reply. Texts, ratings and comments stay untouched, so edits
// that are not saved yet survive a refresh.
QCoro::Task<void> LessonNoteLogic::refreshNoteQuietly()
{
    if (m_isPatternLesson || m_lessonId.isEmpty())
        co_return;
    QPointer<LessonNoteLogic> self(this);
    try {
        const std::optional<QJsonValue> data = co_await fetchNote(m_lessonId);
        // self is tested first, since the members below may be gone. A reply that is not a map
        // leaves the current media as they are.
        if (!self || !data || !data->isObject())
            co_return;
        const QJsonObject note = data->toObject();
        m_mediaEnabled = note.value(QStringLiteral("mediaEnabled")) != QJsonValue(false);
        replaceMedia(note.value(QStringLiteral("media")));
        syncAuditTimer();
        redraw(mediaId);
    } catch (const std::exception &) {
        // Quiet: the next tick or resume tries again.
    }
}

void LessonNoteLogic::didChangeAppLifecycleState(AppLifecycleState state)
{
    // While the note is loading or has failed to load there is nothing to refresh, and media alone
    // would appear beside an error.
    if (state == AppLifecycleState::resumed && m_loadState == LoadState::State_Success)
        refreshNoteQuietly();
}

// Takes the shared pointer by value, which keeps the item alive through the dialog and the
// request.
QCoro::Task<void> LessonNoteLogic::deleteMedia(MediaRef item)
{
    QPointer<LessonNoteLogic> self(this);
    AppDialogRequest request;
    request.title = L()->noteMediaDeleteConfirm();
    request.type = AppDialogType::danger;
    request.cancelText = L()->actionCancel();
    request.confirmText = L()->actionDelete();
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // A dialog closed without an answer holds no value, which also differs from true and so counts
    // as a refusal.
    if (!self || answer != true)
        co_return;
    // An item without an id is unknown to the server and is only taken off the list. Otherwise the
    // server deletes first, and if that fails the item stays listed.
    if (item->id && !item->id->isEmpty()) {
        try {
            QJsonObject body{{QStringLiteral("lessonId"), m_lessonId}, {QStringLiteral("mediaId"), *item->id}};
            co_await postBody(mediaDeletePath, std::move(body));
        } catch (const std::exception &) {
            if (self)
                lessonNoteLogicToastError(L()->commonDeleteFailed());
            co_return;
        }
        if (!self)
            co_return;
    }
    m_media.removeAll(item);
    redraw(mediaId);
}

void LessonNoteLogic::addLocalMediaForTesting(MediaRef item)
{
    // As a failed item it is kept by replaceMedia and can be handed to retryMedia.
    item->uploadStatus = LessonNoteMediaItem::UploadStatus::failed;
    if (item->clientRequestId.isEmpty())
        item->clientRequestId = newClientRequestId();
    m_media.append(item);
    redraw(mediaId);
}

QString LessonNoteLogic::newClientRequestId()
{
    // Version 4: random from the system's secure source, lower-case 8-4-4-4-12.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Works for items that still have a local file, and not while another upload runs. The item keeps
// its clientRequestId, so a retry goes out under the same id as the attempt before, unless
// onUploadFailed has given it a new one.
QCoro::Task<void> LessonNoteLogic::retryMedia(MediaRef item)
{
    if (m_isUploading || !item->localPath)
        co_return;
    QPointer<LessonNoteLogic> self(this);
    QString lessonId;
    try {
        lessonId = co_await resolveLessonIdForSave();
    } catch (const std::exception &) {
        if (self)
            lessonNoteLogicToastError(L()->noteSaveFailed());
        co_return;
    }
    // The item may have been deleted while the lesson id was awaited.
    if (!self || !isListed(item))
        co_return;
    item->uploadStatus = LessonNoteMediaItem::UploadStatus::uploading;
    item->uploadProgress = 0;
    redraw(mediaId);
    co_await uploadItem(item, lessonId);
}

QCoro::Task<void> LessonNoteLogic::uploadItem(MediaRef item, QString lessonId)
{
    QPointer<LessonNoteLogic> self(this);
    m_isUploading = true;
    redraw(barId);
    QVariantMap fields{{QStringLiteral("lessonId"), lessonId},
                       {QStringLiteral("section"), item->section},
                       {QStringLiteral("mediaType"), item->mediaType},
                       {QStringLiteral("clientRequestId"), item->clientRequestId}};
    // Holds the QPointer and the item by value, because it is called while the upload is under way
    // and this object may be gone by then. A total of 0 or less is skipped, which also avoids
    // dividing by zero.
    MediaUploadClient::Progress progress = [self, item](qint64 sent, qint64 total) {
        if (!self || total <= 0)
            return;
        item->uploadProgress = double(sent) / double(total);
        self->redraw(mediaId);
    };
    try {
        QString path = item->localPath.value_or(QString());
        const QJsonObject stored = co_await m_uploader.upload(std::move(path), std::move(fields), std::move(progress));
        if (!self)
            co_return;
        // The reply is copied field by field into the existing object, so whoever holds the item
        // sees the result, and its local path, section and clientRequestId are kept.
        const LessonNoteMediaItem read = LessonNoteMediaItem::fromJson(stored);
        item->id = read.id;
        item->mediaUrl = read.mediaUrl;
        item->durationSeconds = read.durationSeconds;
        item->auditStatus = read.auditStatus;
        item->urlSignFailed = read.urlSignFailed;
        item->uploadStatus = LessonNoteMediaItem::UploadStatus::uploaded;
        item->uploadProgress = 1;
        syncAuditTimer();
    } catch (...) {
        if (!self)
            co_return;
        onUploadFailed(item, std::current_exception());
    }
    // Reached after success and failure alike; the early returns above happen only when the object
    // no longer exists. Left set, the flag would block further retries.
    m_isUploading = false;
    redraw(mediaId);
    redraw(barId);
}

// Marks the item failed, then picks the message. The order of the cases matters, as the first that
// fits wins.
void LessonNoteLogic::onUploadFailed(const MediaRef &item, std::exception_ptr error)
{
    item->uploadStatus = LessonNoteMediaItem::UploadStatus::failed;
    const auto texts = L();
    QString message;
    std::optional<qint64> code;
    try {
        // Thrown again only to sort it by type: a runtime_error brings its own text and no code,
        // anything else is read through ApiException. Without a code the timeout case below cannot
        // match.
        std::rethrow_exception(error);
    } catch (const std::runtime_error &unreadable) {
        // The file could not be opened; nothing was sent.
        message = QString::fromUtf8(unreadable.what());
    } catch (...) {
        const std::shared_ptr<ApiException> failure = ApiException::from(std::current_exception());
        message = failure->msg().value_or(QString());
        code = failure->code();
    }
    if (code == -1 && (message == texts->errorSendTimeout() || message == texts->errorReceiveTimeout())) {
        // The server may hold the item already.
        lessonNoteLogicToast(texts->noteMediaTimeout());
        refreshNoteQuietly();
    } else if (message == QStringLiteral("请重新选择") || message == texts->noteMediaReselect()) {
        lessonNoteLogicToast(texts->noteMediaReselect());
        // With a new id the next retry counts as a new request, not as a repeat of the refused
        // one.
        item->clientRequestId = newClientRequestId();
    } else if (message.contains(QLatin1Char('1')) && message.contains(QStringLiteral("60"))) {
        // Recognised by the digits alone, so the wording around them does not matter; a text such
        // as "1 to 60 seconds" fits.
        lessonNoteLogicToast(texts->noteMediaDurationError());
    } else {
        lessonNoteLogicToastError(message.isEmpty() ? texts->noteMediaPickFailed() : message);
    }
}

// An ordinary lesson returns its own id at once. A pattern lesson has to have its occurrence
// prepared first, and the id that comes back is kept for the requests that follow.
QCoro::Task<QString> LessonNoteLogic::resolveLessonIdForSave()
{
    if (!m_isPatternLesson)
        co_return std::as_const(m_lessonId);
    QPointer<LessonNoteLogic> self(this);
    std::optional<QString> id;
    if (m_prepareOccurrence.call) {
        auto prepared = m_prepareOccurrence.call();
        id = co_await std::move(prepared);
    }
    // A missing callback, no id, an empty id and a destroyed object all end in the same exception,
    // so callers must test their own pointer in the handler before they use a member.
    if (!self || !id || id->isEmpty())
        throw std::runtime_error(occurrenceFailed.toStdString());
    m_lessonId = *id;
    co_return std::as_const(m_lessonId);
}

// Returns true only when the texts and all rows that have a member id were accepted. After a
// failure the parts already sent stay stored, the dirty flag stays set, and the next save sends
// everything again.
QCoro::Task<bool> LessonNoteLogic::save()
{
    // Never over a note that failed to load: its empty fields would wipe the stored one.
    if (m_isSaving || m_loadState != LoadState::State_Success)
        co_return false;
    QPointer<LessonNoteLogic> self(this);
    // Set before the first co_await, so a second call in the meantime returns false and does not
    // send the note twice.
    m_isSaving = true;
    redraw(barId);
    // A slow save shows that it works, and the overlay takes the clicks until it ends.
    LoadingScope loading(L()->commonSaving());
    bool saved = false;
    try {
        // Comes first because both the note and the rows are addressed by this id.
        const QString lessonId = co_await resolveLessonIdForSave();
        if (!self)
            co_return false;
        QJsonObject note{{QStringLiteral("lessonId"), lessonId}};
        for (Section section : sections)
            note.insert(bodyKey(section), m_texts[std::size_t(section)]);
        co_await postBody(savePath, std::move(note));
        // Rows are sent one after another, in their order; the first failure stops the rest.
        for (int row = 0; self && row < m_feedbacks.size(); ++row) {
            // A copy, since the list could change while the request is waiting. The loop condition
            // has already tested self for this round.
            const StudentFeedbackState feedback = m_feedbacks.at(row);
            if (feedback.memberId.isEmpty())
                continue;
            QJsonObject body{{QStringLiteral("lessonId"), lessonId},
                             {QStringLiteral("memberId"), feedback.memberId},
                             {QStringLiteral("rating"), feedback.rating},
                             {QStringLiteral("comment"), feedback.comment}};
            co_await postBody(feedbackPath, std::move(body));
        }
        // The busy display ends before the success message appears. loading is a local of the
        // coroutine, so this works even if the object is gone.
        loading.end();
        if (!self)
            co_return false;
        m_isDirty = false;
        saved = true;
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showSuccess(L()->commonSaveSuccess());
    } catch (const std::exception &error) {
        loading.end();
        if (!self)
            co_return false;
        qWarning().noquote() << "lesson note: save failed:" << error.what();
        lessonNoteLogicToastError(L()->noteSaveFailed());
    }
    // Passed after success and after a caught failure, so that saving is possible again either
    // way.
    m_isSaving = false;
    redraw(barId);
    co_return saved;
}

// A note without changes closes without a request; after a failed save the page stays open and
// keeps the edits.
QCoro::Task<void> LessonNoteLogic::onDone()
{
    if (!canFinish())
        co_return;
    QPointer<LessonNoteLogic> self(this);
    if (m_isDirty) {
        const bool saved = co_await save();
        if (!self || !saved)
            co_return;
    }
    Q_EMIT closeRequested();
}

// The answer tells whether the page may close. A clean note says yes at once, cancelling or
// dismissing the dialog says no, and discarding says yes without sending anything. Saving passes
// on the result of save, so a failure keeps the page open.
QCoro::Task<bool> LessonNoteLogic::onWillPop()
{
    if (!m_isDirty)
        co_return true;
    QPointer<LessonNoteLogic> self(this);
    const std::optional<NoteLeaveChoice> choice = co_await NoteUnsavedDialog::ask();
    if (!self || !choice || *choice == NoteLeaveChoice::cancel)
        co_return false;
    if (*choice == NoteLeaveChoice::discard)
        co_return true;
    co_return co_await save();
}

// Also called by the destructor, so it must bear running twice: disconnecting a connection already
// cut and stopping a stopped timer do nothing. Requests under way are not cancelled; the QPointer
// tests in the coroutines deal with their replies.
void LessonNoteLogic::onClose()
{
    disconnect(m_lifecycle);
    m_auditTimer.stop();
}
#include "moc_lesson_note_logic.cpp"
