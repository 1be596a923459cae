/*
 * Loads one lesson for the detail screen, derives its repeat rule, finished flag and tags, and
 * formats them for display. A load runs from init or reload through getLessonDetail, which stores
 * the reply, calls setLesson and then setTag, and asks for a redraw. The controller also listens
 * for settlements of changes whose answer was lost, and then closes the screen, follows a split or
 * loads again. Coroutines that use members after a wait hold a QPointer to the controller, since
 * it may be destroyed meanwhile.
 */
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include "core/eventbus/event_names.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_records.h"

#include "core/ad/ad_manager.h"
#include "core/bean/lesson/lesson_detail_entity.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/exception_reporter.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/util/date_time_util.h"
#include "core/util/icu_date_format.h"
#include "core/util/lesson_tag_utils.h"
#include "core/util/recurrence_rule_utils.h"

#include <QDebug>
#include <exception>

namespace {
using lessonDetailLogicMemberStates = QList<LessonMemberStateEntity>;

// The reply travels through a shared pointer because the action itself returns nothing. When the
// post throws, the reply stays empty, and that is how the caller sees a failure. The id goes as a
// query parameter here, but in the JSON body in fetchMemberStates.
QCoro::Task<void> fetchDetail(QString lessonId, std::shared_ptr<std::optional<LessonDetailEntity>> reply)
{
    RequestClient::PostOptions post;
    post.queryParameters = {{QStringLiteral("lessonId"), lessonId}};
    QString path = LessonDetailLogic::detailPath;
    *reply = co_await RequestClient::instance().post<LessonDetailEntity>(std::move(path), std::move(post));
}

QCoro::Task<void> fetchMemberStates(QString lessonId, std::shared_ptr<std::optional<lessonDetailLogicMemberStates>> reply)
{
    RequestClient::PostOptions post;
    post.data = QJsonObject{{QStringLiteral("lessonId"), lessonId}};
    QString path = LessonDetailLogic::memberStatePath;
    *reply = co_await RequestClient::instance().post<lessonDetailLogicMemberStates>(std::move(path), std::move(post));
}

// Milliseconds become local time: 1714546800000 is 1 May 2024, 07:00 UTC. An invalid date-time, a
// missing argument or text that is no number gives none.
std::optional<QDateTime> lessonDetailLogicDateTimeArgument(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDateTime>()) {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? std::optional(dateTime) : std::nullopt;
    }
    bool isNumber = false;
    const qint64 ms = value.toLongLong(&isNumber);
    if (isNumber && value.isValid())
        return QDateTime::fromMSecsSinceEpoch(ms);
    return std::nullopt;
}
} // namespace

LessonDetailLogic::LessonDetailLogic(QObject *parent)
    : QObject(parent)
    , m_lessonCache(NewLessonDateSource::to())
{
    m_settlements.on(Events::writeSettled, [this](const QVariant &payload) { followSettlement(payload); });
    // What isConfirming answers depends on this shared list, so each change of the list needs a
    // redraw.
    connect(&UnsettledWrites::instance(), &UnsettledWrites::changed, this, [this] { redraw(); });
    connect(&UnsettledWrites::instance(), &UnsettledWrites::settled, this,
            [this](const UnsettledWrite &write, UnsettledWrites::Outcome outcome) { splitSettled(write, outcome); });
}

// The id asked for stays among the records even after another lesson has become the current one.
// Asked for "a" and now showing "b" of series "a", this gives "lesson:a" and "lesson:b", without a
// second "lesson:a".
QStringList LessonDetailLogic::records() const
{
    QStringList records;
    const auto add = [&records](const std::optional<QString> &id) {
        if (id && !id->isEmpty() && !records.contains(QStringLiteral("lesson:") + *id))
            records.append(QStringLiteral("lesson:") + *id);
    };
    add(m_lessonIdAsked);
    if (m_curLesson) {
        add(m_curLesson->id);
        add(m_curLesson->recurrenceId);
    }
    return records;
}

bool LessonDetailLogic::isConfirming() const
{
    return UnsettledWrites::instance().touchesAny(records());
}

void LessonDetailLogic::followSettlement(const QVariant &payload)
{
    const QStringList settled = payload.toMap().value(QStringLiteral("records")).toStringList();
    if (!WriteRecords::overlap(settled, records()))
        return;
    const bool applied = payload.toMap().value(QStringLiteral("outcome")).toInt() == int(UnsettledWrites::Outcome::applied);
    // The mark is cleared whatever the outcome, so that a later settlement cannot close the
    // screen. A deletion that was not applied goes on to the steps below.
    if (std::exchange(m_deletePending, false) && applied) {
        Q_EMIT closeRequested(QVariant::fromValue(LessonDetailResult::deleted));
        return;
    }
    // The lost split made: the new part is shown, not the old one's end. A save running looks
    // for it itself.
    if (m_splitUnconfirmed && m_splitUnconfirmed->settled == UnsettledWrites::Outcome::applied) {
        if (!m_splitting)
            followSplitSettled();
        return;
    }
    reload();
}

void LessonDetailLogic::onInit(const QVariantMap &arguments)
{
    init(arguments);
    loadNativeAd();
}

QCoro::Task<void> LessonDetailLogic::init(QVariantMap arguments)
{
    const QString lessonId = arguments.value(QStringLiteral("lessonId")).toString();
    m_selectedDateTime = lessonDetailLogicDateTimeArgument(arguments.value(QStringLiteral("selectedDateTime")));
    qInfo().noquote() << QStringLiteral("lessonId= ") + lessonId;
    // Kept before the load starts, so that reload and records have the id even if the load fails.
    m_lessonIdAsked = lessonId;
    co_await getLessonDetail(lessonId);
}

QCoro::Task<void> LessonDetailLogic::reload()
{
    // The state is loading from construction on, so this also drops a reload asked for during the
    // first load.
    if (m_loadState == LoadState::State_Loading)
        co_return;
    // A split made whose new part is not known yet: that part, never the old series' end.
    if (m_splitUnseen) {
        co_await showUnseenSplit();
        co_return;
    }
    m_loadState = LoadState::State_Loading;
    redraw();
    // A copy is moved on; moving the member itself would leave the next reload without an id.
    QString lessonId = m_lessonIdAsked;
    co_await getLessonDetail(std::move(lessonId));
}

QCoro::Task<void> LessonDetailLogic::getLessonDetail(QString lessonId)
{
    // The screen may close while the request runs; after the wait no member may be touched before
    // this pointer is checked.
    QPointer<LessonDetailLogic> self(this);
    auto reply = std::make_shared<std::optional<LessonDetailEntity>>();
    PageRequest::Action action = [lessonId, reply] { return fetchDetail(lessonId, reply); };
    PageRequest::Options options{.showLoading = false};
    co_await PageRequest::request(std::move(action), std::move(options));
    if (!self)
        co_return;
    // The conditional yields a temporary copy, which the const reference keeps alive to the end of
    // the function.
    const std::optional<NewLessonEntity> &lesson = *reply ? (*reply)->lesson : std::nullopt;
    if (!lesson) {
        // Only the state changes on a failure; a lesson loaded earlier stays in m_curLesson.
        m_loadState = LoadState::State_Error;
    } else if (lesson->isPatternLesson() && !m_selectedDateTime) {
        // A series is never shown without the occurrence's start.
        ExceptionReporter::report(seriesWithoutStartReport);
        m_loadState = LoadState::State_Error;
    } else {
        m_curLesson = *lesson;
        // Only a lesson that is not a series can still lack the time here. A time already set is
        // kept, also on a reload.
        if (!m_selectedDateTime)
            m_selectedDateTime = m_curLesson->startTime;
        m_memberStates = (*reply)->lessonMemberStateEntities;
        m_loadState = LoadState::State_Success;
        // The load already counts as a success at this point. A throw from either step costs the
        // tags, not the screen; one from setLesson also skips setTag.
        try {
            setLesson();
            setTag();
        } catch (const std::exception &error) {
            qWarning().noquote() << "lesson detail: tags left out:" << error.what();
            m_lessonTags.clear();
        }
    }
    redraw();
}

void LessonDetailLogic::setLesson()
{
    if (!m_curLesson)
        return;
    const NewLessonEntity &lesson = *m_curLesson;
    if (lesson.isChangedOccurrenceLesson()) {
        // A changed occurrence takes its rule from the series in the cache. Without the cache or
        // the series there it is shown with no rule, and its finished flag still comes from its
        // own record.
        const LessonRef series = m_lessonCache
            ? m_lessonCache->getRecurrenceLessonById(lesson.recurrenceId.value_or(QString()))
            : LessonRef();
        m_ruleText = series ? series->recurrenceRule : std::nullopt;
        m_isFinish = lesson.states == 1;
    } else if (lesson.isPatternLesson()) {
        m_ruleText = lesson.recurrenceRule;
        // An occurrence is finished only once it has become a lesson of its own.
        m_isFinish = false;
    } else {
        m_ruleText.reset();
        m_isFinish = lesson.states == 1;
    }
}

void LessonDetailLogic::setTag()
{
    if (!m_curLesson)
        return;
    const QString tagString = m_curLesson->tags.value_or(QString());
    // Assigned before the check for an empty string, so that tags of the lesson shown before do
    // not linger.
    m_lessonTags = LessonTagUtils::fromTagString(tagString);
    if (tagString.isEmpty())
        return;
    // A string with a colon is left as it is. One without is rewritten only if it gave tags, so
    // text that cannot be read is not replaced by an empty string.
    if (tagString.contains(u':') || m_lessonTags.isEmpty() || !m_lessonCache || !m_curLesson->id)
        return;
    // Only the cache's copy moves to the current form; the server keeps the older string.
    NewLessonDateSource::LessonPatch patch;
    patch.tags = LessonTagUtils::toTagString(m_lessonTags);
    m_lessonCache->updateLesson(*m_curLesson->id, patch);
}

QCoro::Task<std::optional<QList<LessonMemberStateEntity>>> LessonDetailLogic::requestMemberInfoWithState(bool failureInPlace)
{
    auto reply = std::make_shared<std::optional<lessonDetailLogicMemberStates>>();
    // Copied out before the wait; nothing after it touches the controller, so no QPointer is
    // needed here.
    const QString lessonId = m_curLesson ? m_curLesson->id.value_or(QString()) : QString();
    PageRequest::Action action = [lessonId, reply] { return fetchMemberStates(lessonId, reply); };
    PageRequest::Options options{.showLoading = false};
    if (failureInPlace)
        options.onError = [](const ApiException &failure) { return !failure.isAuthenticationFailure(); };
    co_await PageRequest::request(std::move(action), std::move(options));
    co_return std::as_const(*reply);
}

QString LessonDetailLogic::getLessonTimeStr() const
{
    if (!m_curLesson)
        return {};
    QDateTime start = m_curLesson->startTime;
    QDateTime end = m_curLesson->endTime;
    // The series record holds the times of the series itself, so the occurrence's start is
    // combined with the series' length: from 8 May 15:00 and 90 minutes comes an end of 16:30.
    if (m_curLesson->isPatternLesson() && m_selectedDateTime) {
        start = *m_selectedDateTime;
        end = start.addMSecs(m_curLesson->getDuration().count());
    }
    return formatLessonTimeRange(start, end);
}

QString LessonDetailLogic::formatLessonTimeRange(const QDateTime &start, const QDateTime &end)
{
    const QString locale = DateTimeUtil::textLocaleName();
    // Only the start carries the date and the day period. The end is bare 12-hour digits, so 16:30
    // reads 04:30.
    return IcuDateFormat::formatSkeleton(start, QStringLiteral("yMMMEd"), locale)
        + QStringLiteral(" · ") + IcuDateFormat::formatPattern(start, QStringLiteral("a hh:mm"), locale)
        + QStringLiteral(" ～ ") + IcuDateFormat::formatPattern(end, QStringLiteral("hh:mm"), locale);
}

QString LessonDetailLogic::getLessonRecurrentRuleStr() const
{
    if (!m_ruleText)
        return {};
    return RecurrenceRuleUtils::getRecurrenceRuleByStr(*m_ruleText);
}

QString LessonDetailLogic::getLessonTitle() const
{
    return m_curLesson ? m_curLesson->title.value_or(QString()) : QString();
}

std::optional<QColor> LessonDetailLogic::colorFromText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Read as 64 bits and then cut to the low 32, so both spellings of a colour agree: 4280391411
    // and -14575885 each give 0xFF2196F3.
    const qint64 value = text->trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Some replies write the ARGB value as a signed 32-bit number.
    return QColor::fromRgba(QRgb(quint64(value) & 0xFFFFFFFFu));
}

std::optional<QList<Member>> LessonDetailLogic::getMembers() const
{
    // States not loaded and an empty list both give none, so callers cannot tell them apart here.
    if (!m_memberStates || m_memberStates->isEmpty())
        return std::nullopt;
    QList<Member> members;
    for (const LessonMemberStateEntity &state : *m_memberStates) {
        Member member(state.name.value_or(QString()));
        member.id = state.memberId;
        member.color = colorFromText(state.color).value_or(QColor::fromRgba(studentFallbackColor));
        members.append(std::move(member));
    }
    return members;
}

QCoro::Task<void> LessonDetailLogic::loadNativeAd()
{
    QPointer<LessonDetailLogic> self(this);
    // onInit does not wait for this task, so nobody there would handle an exception. A failed ad
    // is only logged and leaves the lesson untouched.
    try {
        QObject *ad = co_await AdManager::instance().getNativeAdWidget(0);
        if (!self)
            co_return;
        m_nativeAd = ad;
        if (ad)
            Q_EMIT refreshRequested(nativeAdId);
    } catch (const std::exception &error) {
        // No member is used here, because the controller may be gone by the time the failure
        // arrives.
        qInfo().noquote() << QStringLiteral("课程详情页原生广告加载失败: ") + QString::fromUtf8(error.what());
    }
}

void LessonDetailLogic::onClose()
{
    LoadingOverlay::dismissShown();
}
#include "moc_lesson_detail_logic.cpp"
