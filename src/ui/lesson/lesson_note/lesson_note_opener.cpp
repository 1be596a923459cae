/*
 * Gathers what a lesson detail knows into the argument map of the note page and pushes that page
 * through the navigator. The map also carries a callback, which the note can run later to turn the
 * shown occurrence into a lesson with its own id.
 */
#include "ui/lesson/lesson_note/lesson_note_opener.h"

#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"

#include <QPointer>

namespace {
QCoro::Task<std::optional<QString>> prepareOccurrence(QPointer<LessonDetailLogic> detail)
{
    // The pointer is a by-value parameter, so the coroutine keeps its own copy however long it is
    // suspended. After the await only the id is used, not the detail.
    if (!detail)
        co_return std::nullopt;
    auto prepared = detail->prepareCurrentOccurrenceForNote();
    std::optional<QString> id = co_await std::move(prepared);
    co_return id;
}
} // namespace

QVariantMap LessonNoteOpener::argumentsFor(LessonDetailLogic &detail)
{
    // The note may outlive the detail; the callback then gives nothing.
    PrepareOccurrence prepare{[logic = QPointer<LessonDetailLogic>(&detail)] { return prepareOccurrence(logic); }};
    const std::optional<NewLessonEntity> &lesson = detail.curLesson();
    // Without a current lesson the id and note are empty strings and the pattern flag is false.
    return {{QStringLiteral("lessonId"), lesson ? lesson->id.value_or(QString()) : QString()},
            {QStringLiteral("lessonTitle"), detail.getLessonTitle()},
            {QStringLiteral("lessonTimeStr"), detail.getLessonTimeStr()},
            {QStringLiteral("students"),
             QVariant::fromValue(detail.memberStates().value_or(QList<LessonMemberStateEntity>()))},
            {QStringLiteral("legacyNote"), lesson ? lesson->note.value_or(QString()) : QString()},
            {QStringLiteral("isPatternLesson"), lesson && lesson->isPatternLesson()},
            {QStringLiteral("prepareOccurrence"), QVariant::fromValue(std::move(prepare))}};
}

void LessonNoteOpener::open(LessonDetailLogic &detail)
{
    if (Navigator *navigator = Navigator::instance())
        navigator->push(RouteGet::lessonNotePage, argumentsFor(detail));
}
