#pragma once

#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/lesson/update_lesson_entity.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

// The server's changes of stored lessons, shared by the timetable's drags and the lesson
// detail. Each runs as a page request: under the loading overlay unless told otherwise, a
// failure shown by its toast and given as nothing (or false); a lost answer is said to be
// unconfirmed, or left to a caller that gives an Unconfirmed.
class LessonChangeApi {
public:
    static inline const QString updatePath = QStringLiteral("lessonV3/update");
    static inline const QString updateFieldsPath = QStringLiteral("lesson/updateLessonV2");
    static inline const QString exceptAndCreatePath = QStringLiteral("lesson/exceptDatetimeCreateNewLesson");
    static inline const QString splitSeriesPath = QStringLiteral("lessonV3/updateLoopLessonTodayAfter");
    static inline const QString deleteLessonPath = QStringLiteral("lessonV3/deleteLesson");
    static inline const QString deleteSeriesPath = QStringLiteral("lesson/deleteLesson");
    static inline const QString detailPath = QStringLiteral("lessonV3/detail");
    // Given to a change, set when its answer was lost after it was sent (it may have been
    // made); that failure is then left to the caller, who reloads, instead of toasted.
    using Unconfirmed = std::shared_ptr<bool>;

    // Materialises an occurrence, splits a series or changes a lesson as a whole, by the body's
    // "scope"; the reply also when its "result" is false. A bare flag as the reply becomes the
    // result of a reply without lesson.
    static QCoro::Task<std::optional<UpdateLessonEntity>> update(QJsonObject body);
    // Changes the fields of one stored lesson; true only when the server answers true.
    static QCoro::Task<bool> updateFields(QJsonObject body, Unconfirmed unconfirmed = {});
    // Excludes one start from a series and stores the given occurrence instead; the stored one.
    static QCoro::Task<std::optional<NewLessonEntity>> exceptAndCreate(QJsonObject body,
                                                                       bool showLoading = true,
                                                                       Unconfirmed unconfirmed = {});
    // Ends a series before an occurrence and stores the new series from there; its id.
    static QCoro::Task<std::optional<QString>> splitSeries(QJsonObject body, Unconfirmed unconfirmed = {});
    // The new series' id in a split's answer (its data), text or number.
    static std::optional<QString> splitNewId(const QJsonValue &reply);
    // Whether the service holds the lesson finished; none when that could not be read (nothing
    // is shown). Asked when a finish was refused: it may have been made by an earlier try.
    static QCoro::Task<std::optional<bool>> isFinished(QString lessonId);
    // A single lesson or a changed occurrence; true only when the server answers true.
    static QCoro::Task<bool> deleteLesson(QJsonObject body, Unconfirmed unconfirmed = {});
    // A series from a date on (scope 1) or whole (scope 2); true only for a true answer.
    static QCoro::Task<bool> deleteSeries(QJsonObject body, Unconfirmed unconfirmed = {});
};
