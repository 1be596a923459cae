/*
 * Sends changes of stored lessons to the server and gives back an entity, an id or a yes or no.
 * The changes go through run, which hands PageRequest an action and then reads the outcome from a
 * slot that postInto fills; answeredTrue narrows that outcome to a bool. A slot still empty after
 * the wait means the request brought no value. isFinished only reads, so it calls RequestClient
 * directly and stays outside the page request with its loading and messages.
 */
#include "core/service/lesson_change_api.h"

#include "core/bean/lesson/lesson_detail_entity.h"
#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/http/request_client.h"
#include "core/http/write_action.h"
#include "core/json/json_read.h"

#include <memory>

namespace {
template <class T>
QCoro::Task<void> postInto(QString path, QJsonObject body, std::shared_ptr<std::optional<T>> reply)
{
    RequestClient::PostOptions options;
    options.data = std::move(body);
    *reply = co_await RequestClient::instance().post<T>(std::move(path), std::move(options));
}

template <class T>
QCoro::Task<std::optional<T>> run(QString path, QJsonObject body, bool showLoading = true,
                                  LessonChangeApi::Unconfirmed unconfirmed = {})
{
    // The slot starts empty and is assigned only once post has returned, so a post that throws
    // leaves it empty. It is shared because one coroutine writes it and another reads it.
    auto reply = std::make_shared<std::optional<T>>();
    // The request is made after the loading shows: it belongs to the action that asked now.
    PageRequest::Action action = [path, body, reply, write = WriteAction::current()] {
        // The inner lambda only borrows the captures, but postInto takes its parameters by value:
        // its frame keeps copies across the suspension, and the action's own path and body stay
        // intact.
        return WriteAction::within(write, [&] { return postInto<T>(path, body, reply); });
    };
    PageRequest::Options options;
    options.showLoading = showLoading;
    // The caller that asks says so itself and reloads; else a lost answer is said to be
    // unconfirmed, never a failure: the app finds out what the service did (UnsettledWrites).
    options.onError = [unconfirmed](const ApiException &failure) {
        // The flag is written only when a failure arrives, so the caller has to start it at false.
        // Both branches return true just for a lost answer; another failure returns false and
        // keeps its usual toast.
        if (unconfirmed)
            *unconfirmed = failure.isOutcomeUnknown();
        else if (failure.isOutcomeUnknown())
            LoadingOverlay::notify(L()->writeOutcomePending());
        return failure.isOutcomeUnknown();
    };
    co_await PageRequest::request(std::move(action), std::move(options));
    co_return std::as_const(*reply);
}

// Arguments of a co_await operand are built as named locals: g++ 12 mishandles temporaries there.
QCoro::Task<bool> answeredTrue(QString path, QJsonObject body, LessonChangeApi::Unconfirmed unconfirmed = {})
{
    auto request = run<QJsonValue>(std::move(path), std::move(body), true, std::move(unconfirmed));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    // No reply and a reply that is no success both become false; a caller that must tell a lost
    // answer from a refusal needs the unconfirmed flag.
    co_return reply && JsonRead::isSuccess(*reply);
}
} // namespace

QCoro::Task<std::optional<UpdateLessonEntity>> LessonChangeApi::update(QJsonObject body)
{
    QString path = updatePath;
    auto request = run<QJsonValue>(std::move(path), std::move(body));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    if (!reply)
        co_return std::nullopt;
    // A bare flag answers for the change as a whole; it carries no lesson.
    if (!reply->isObject()) {
        UpdateLessonEntity flag;
        flag.result = JsonRead::isSuccess(*reply);
        co_return flag;
    }
    // Named so that it lives until fromJson has run; an unnamed temporary would end at its own
    // semicolon.
    const JsonRead::RepeatedTimes repeatedTimes;
    co_return UpdateLessonEntity::fromJson(reply->toObject());
}

QCoro::Task<bool> LessonChangeApi::updateFields(QJsonObject body, Unconfirmed unconfirmed)
{
    QString path = updateFieldsPath;
    auto request = answeredTrue(std::move(path), std::move(body), std::move(unconfirmed));
    co_return co_await std::move(request);
}

QCoro::Task<std::optional<NewLessonEntity>> LessonChangeApi::exceptAndCreate(QJsonObject body, bool showLoading,
                                                                              Unconfirmed unconfirmed)
{
    QString path = exceptAndCreatePath;
    auto request = run<NewLessonEntity>(std::move(path), std::move(body), showLoading, std::move(unconfirmed));
    co_return co_await std::move(request);
}

QCoro::Task<std::optional<QString>> LessonChangeApi::splitSeries(QJsonObject body, Unconfirmed unconfirmed)
{
    QString path = splitSeriesPath;
    auto request = run<QJsonValue>(std::move(path), std::move(body), true, std::move(unconfirmed));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    // Empty covers both a request without a reply and a reply without a usable id.
    co_return reply ? splitNewId(*reply) : std::nullopt;
}

std::optional<QString> LessonChangeApi::splitNewId(const QJsonValue &reply)
{
    const QJsonValue id = reply.toObject().value(QStringLiteral("newLessonId"));
    if (id.isString() && !id.toString().isEmpty())
        return id.toString();
    // Ids may come as numbers; never through a double beyond its exact range.
    if (id.isDouble() && id.toInteger(-1) >= 0)
        return QString::number(id.toInteger());
    // Reached for a missing id, an empty text, a negative number or a fraction: 12.5 makes
    // toInteger(-1) give -1, which fails the test, while 42 gives "42". A reply that is no object
    // ends here too, since toObject then yields an empty object.
    return std::nullopt;
}

QCoro::Task<std::optional<bool>> LessonChangeApi::isFinished(QString lessonId)
{
    RequestClient::PostOptions options;
    options.queryParameters = {{QStringLiteral("lessonId"), lessonId}};
    // The empty handler keeps a failed read quiet; it shows up only as the missing reply below.
    options.onError = [](const ApiException &) {};
    QString path = detailPath;
    auto request = RequestClient::instance().post<LessonDetailEntity>(std::move(path), std::move(options));
    const std::optional<LessonDetailEntity> reply = co_await std::move(request);
    // Unknown is kept apart from false, so a failed read is not taken for an unfinished lesson.
    if (!reply || !reply->lesson)
        co_return std::nullopt;
    co_return reply->lesson->states == 1;
}

QCoro::Task<bool> LessonChangeApi::deleteLesson(QJsonObject body, Unconfirmed unconfirmed)
{
    QString path = deleteLessonPath;
    auto request = answeredTrue(std::move(path), std::move(body), std::move(unconfirmed));
    co_return co_await std::move(request);
}

QCoro::Task<bool> LessonChangeApi::deleteSeries(QJsonObject body, Unconfirmed unconfirmed)
{
    // Both delete paths end in "deleteLesson"; the prefix alone separates a series from a single
    // lesson.
    QString path = deleteSeriesPath;
    auto request = answeredTrue(std::move(path), std::move(body), std::move(unconfirmed));
    co_return co_await std::move(request);
}
