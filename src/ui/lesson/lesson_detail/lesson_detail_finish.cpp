// Finishing the lesson shown: a lesson with students through the finish page, one without
// directly; an occurrence of a series becomes a lesson of its own first.
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_description.h"
#include "core/http/write_records.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/lesson_change_words.h"
#include "core/service/loading_overlay.h"
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"
#include "ui/routers/app_routes.h"

namespace {
QCoro::Task<void> lessonDetailFinishPostFinish(QString lessonId, std::shared_ptr<std::optional<QJsonValue>> reply)
{
    RequestClient::PostOptions post;
    post.data = QJsonObject{{QStringLiteral("lessonId"), lessonId}};
    QString path = FinishLessonLogic::finishPath;
    *reply = co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(post));
}

enum class FinishOutcome { finished, failed, refused, unconfirmed };

// A failure has had its toast; an unconfirmed finish has had none, nor a refusal (kept in
// refusal), which may be an earlier try's finish.
QCoro::Task<FinishOutcome> finishWithoutStudents(QString lessonId, std::shared_ptr<std::shared_ptr<ApiException>> refusal,
                                                 std::shared_ptr<WriteAction::State> write)
{
    auto reply = std::make_shared<std::optional<QJsonValue>>();
    auto failed = std::make_shared<bool>(false);
    auto unknown = std::make_shared<bool>(false);
    PageRequest::Action action = [lessonId, reply, write] {
        return WriteAction::within(write, [&] { return lessonDetailFinishPostFinish(lessonId, reply); });
    };
    PageRequest::Options options;
    options.onError = [failed, unknown, refusal](const ApiException &failure) {
        *failed = true;
        *unknown = failure.isOutcomeUnknown();
        if (!*unknown && !failure.isAuthenticationFailure())
            *refusal = failure.clone();
        return *unknown || *refusal;
    };
    co_await PageRequest::request(std::move(action), std::move(options));
    if (*reply && JsonRead::isSuccess(**reply))
        co_return FinishOutcome::finished;
    if (*unknown)
        co_return FinishOutcome::unconfirmed;
    if (*refusal)
        co_return FinishOutcome::refused;
    // A plain "no" would otherwise pass without a word.
    if (!*failed) {
        if (auto *overlay = LoadingOverlay::find())
            overlay->showError(L()->lessonFinishFailed());
    }
    co_return FinishOutcome::failed;
}

} // namespace

bool LessonDetailLogic::finishUnconfirmed() const
{
    if (m_finishUnconfirmed)
        return true;
    if (m_isFinish)
        return false;
    // Not finished as far as the service has shown, while a finish of it may yet land: never
    // called unfinished.
    const auto bare = [](const QString &path) {
        QString plain = path.section(u'?', 0, 0);
        while (plain.startsWith(u'/'))
            plain.remove(0, 1);
        return plain;
    };
    const QString finish = bare(FinishLessonLogic::finishPath);
    const QStringList mine = records();
    for (const UnsettledWrite &write : UnsettledWrites::instance().writes())
        if (bare(write.path) == finish && WriteRecords::overlap(write.records, mine))
            return true;
    return false;
}

QCoro::Task<void> LessonDetailLogic::finishLesson()
{
    QPointer<LessonDetailLogic> self(this);
    if (!m_curLesson || m_isFinish)
        co_return;
    // An occurrence of a series is finished only once it is a lesson of its own.
    if (m_curLesson->isPatternLesson()) {
        auto materialise = updateLessonV2(Scope::current);
        const std::optional<UpdateLessonEntity> reply = co_await std::move(materialise);
        if (!self)
            co_return;
        if (!reply || !reply->result.value_or(false) || m_curLesson->isPatternLesson()) {
            if (auto *overlay = LoadingOverlay::find())
                overlay->showError(L()->lessonFinishFailed());
            co_return;
        }
        // The series' students are not the new lesson's.
        if (!reply->lessonStateEntities)
            m_memberStates.reset();
    }
    // Without a student list (a reload failed) the students are asked for again: finishing
    // without them would deduct nobody's hours.
    if (!m_memberStates) {
        const std::optional<QList<LessonMemberStateEntity>> states = co_await requestMemberInfoWithState();
        if (!self || !states)
            co_return;
        m_memberStates = *states;
    }
    const QString lessonId = m_curLesson->id.value_or(QString());
    {
        // Said should its outcome never be known.
        QStringList names;
        for (const LessonMemberStateEntity &student : std::as_const(*m_memberStates))
            names.append(student.name.value_or(QString()));
        m_finishAction.describe(
            LessonChangeWords::finished({m_curLesson->title.value_or(QString()), names, m_curLesson->startTime}));
    }
    // A finish whose answer was lost may have been made since: looked at before finishing again.
    if (m_finishUnconfirmed) {
        const std::optional<bool> finished = co_await readBackFinish(lessonId);
        if (!self)
            co_return;
        if (finished != false) {
            LoadingOverlay::notify(finished ? L()->errorOutcomeAlreadyDone() : L()->errorOutcomeUnconfirmed());
            co_return;
        }
    }
    bool unconfirmed = false;
    if (m_memberStates->isEmpty()) {
        auto refusal = std::make_shared<std::shared_ptr<ApiException>>();
        const FinishOutcome outcome = co_await finishWithoutStudents(lessonId, refusal, m_finishAction.state());
        if (!self || outcome == FinishOutcome::failed)
            co_return;
        if (outcome == FinishOutcome::refused) {
            const std::optional<bool> finished = co_await readBackFinish(lessonId);
            if (!self)
                co_return;
            if (finished == true)
                LoadingOverlay::notify(L()->errorOutcomeAlreadyDone());
            else
                PageRequest::handleException(**refusal);
            co_return;
        }
        unconfirmed = outcome == FinishOutcome::unconfirmed;
    } else {
        auto *navigator = locate<RouteNavigator>();
        if (!navigator)
            co_return;
        // The page edits copies; it writes back refreshed figures, and after a finish the
        // final values, into this list.
        auto records = std::make_shared<QList<LessonMemberStateEntity>>(*m_memberStates);
        QVariantMap arguments{{QStringLiteral("lessonId"), lessonId},
                              {QStringLiteral("lessonMemberStateEntities"), QVariant::fromValue(records)},
                              {QStringLiteral("isFinish"), m_isFinish},
                              {QStringLiteral("lessonStartTime"), m_curLesson->startTime.toMSecsSinceEpoch()},
                              {QStringLiteral("writeAction"), QVariant::fromValue(m_finishAction.state())}};
        QString route = RouteGet::finishLessonPage;
        const QVariant result = co_await navigator->push(std::move(route), std::move(arguments));
        if (!self)
            co_return;
        m_memberStates = *records;
        if (!result.isValid()) {
            redraw();
            co_return;
        }
        if (result == QVariant(FinishLessonLogic::finishedEarlierResult)) {
            // The finish page has said so; the lesson and its students as the service holds them.
            co_await readBackFinish(lessonId);
            co_return;
        }
        unconfirmed = result == QVariant(FinishLessonLogic::unconfirmedResult);
    }
    if (unconfirmed) {
        co_await showFinishAsTheServiceHolds(lessonId);
        co_return;
    }
    m_curLesson->states = 1;
    if (m_lessonCache) {
        NewLessonDateSource::LessonPatch patch;
        patch.states = 1;
        m_lessonCache->updateLesson(lessonId, patch);
    }
    notifyStatisticsDataChange();
    setLesson();
    redraw();
}

QCoro::Task<void> LessonDetailLogic::showFinishAsTheServiceHolds(QString lessonId)
{
    QPointer<LessonDetailLogic> self(this);
    // Settled while it is read back (found made there, or by the app's asking): the settlement's
    // word is the last, never a word that it is still being confirmed.
    auto settled = std::make_shared<std::optional<std::pair<UnsettledWrites::Outcome, std::pair<QString, QString>>>>();
    const std::shared_ptr<WriteAction::State> action = m_finishAction.state();
    const QMetaObject::Connection listening = connect(
        &UnsettledWrites::instance(), &UnsettledWrites::settled, this,
        [settled, action](const UnsettledWrite &write, UnsettledWrites::Outcome outcome, const QString &message) {
            if (write.action.lock() == action)
                *settled = {outcome, {WriteDescription::of(write),
                                      outcome == UnsettledWrites::Outcome::refused ? message : QString()}};
        });
    const std::optional<bool> finished = co_await readBackFinish(std::move(lessonId));
    if (!self)
        co_return;
    disconnect(listening);
    if (*settled) {
        UnsettledWrites::announce((*settled)->first, {(*settled)->second});
        co_return;
    }
    const auto texts = L();
    LoadingOverlay::notify(!finished ? texts->errorOutcomeUnconfirmed()
                            : *finished ? texts->errorOutcomeReloaded()
                                        : texts->errorOutcomeNotFoundYet());
}

QCoro::Task<std::optional<bool>> LessonDetailLogic::readBackFinish(QString lessonId)
{
    QPointer<LessonDetailLogic> self(this);
    {
        LoadingScope looking(L()->errorOutcomeChecking());
        co_await getLessonDetail(lessonId);
    }
    if (!self)
        co_return std::nullopt;
    // Until the service shows it finished, the panel says the finish is not confirmed.
    m_finishUnconfirmed = !m_isFinish;
    redraw();
    if (m_loadState != LoadState::State_Success || !m_curLesson)
        co_return std::nullopt;
    if (!m_isFinish)
        co_return false;
    // Finished after all, as this page now says: the app stops asking about it, so no second
    // word comes later.
    UnsettledWrites::instance().foundApplied(m_finishAction.state());
    // The timetable and the figures follow, as after a confirmed finish.
    if (m_lessonCache) {
        NewLessonDateSource::LessonPatch patch;
        patch.states = 1;
        m_lessonCache->updateLesson(lessonId, patch);
    }
    notifyStatisticsDataChange();
    co_return true;
}
