// The test service's lesson changes: materialising an occurrence, splitting a series and
// setting tags.
#include "fake_lesson_api.h"

#include <QJsonArray>

namespace {
bool isSeriesRecord(const QJsonObject &lesson)
{
    return !lesson.value(u"recurrenceRule").toString().isEmpty()
        && lesson.value(u"recurrenceId").toString().isEmpty();
}

qint64 durationOf(const QJsonObject &lesson)
{
    return lesson.value(u"endTime").toInteger() - lesson.value(u"startTime").toInteger();
}
} // namespace

void FakeLessonApi::installChanges()
{
    const QString post = QStringLiteral("POST");
    install(QStringLiteral("lessonV3/update"), post, [this](const Request &r) { return updateV3(r); });
    install(QStringLiteral("lessonV3/updateLoopLessonTodayAfter"), post,
            [this](const Request &r) { return splitSeries(r); });
}

void FakeLessonApi::copyStudents(const QString &fromId, const QString &toId, double reduceHour)
{
    for (QJsonObject state : m_states.value(fromId)) {
        state.remove(QStringLiteral("id"));
        state.remove(QStringLiteral("reason"));
        state.insert(QStringLiteral("state"), false);
        state.insert(QStringLiteral("reduceHour"), reduceHour);
        addMemberState(toId, state);
    }
}

void FakeLessonApi::handOver(const QString &seriesId, const QString &newSeriesId, qint64 from)
{
    for (QList<QJsonObject> &lessons : m_lessons)
        for (QJsonObject &lesson : lessons)
            if (lesson.value(u"recurrenceId").toString() == seriesId && lesson.value(u"startTime").toInteger() >= from)
                lesson.insert(QStringLiteral("recurrenceId"), newSeriesId);
    QList<qint64> &excluded = m_exclusions[seriesId];
    for (const qint64 start : std::as_const(excluded))
        if (start >= from)
            m_exclusions[newSeriesId].append(start);
    excluded.removeIf([from](qint64 start) { return start >= from; });
}

TestService::Reply FakeLessonApi::materialise(QJsonObject &series, const QString &scheduleId, qint64 start,
                                              const QJsonValue &tags)
{
    const QString seriesId = series.value(u"id").toString();
    QJsonObject occurrence = series;
    occurrence.remove(QStringLiteral("recurrenceRule"));
    occurrence.remove(QStringLiteral("recurrenceEndData"));
    occurrence.insert(QStringLiteral("id"), nextId(QStringLiteral("lesson-")));
    occurrence.insert(QStringLiteral("recurrenceId"), seriesId);
    occurrence.insert(QStringLiteral("type"), 2);
    occurrence.insert(QStringLiteral("states"), 0);
    occurrence.insert(QStringLiteral("startTime"), start);
    occurrence.insert(QStringLiteral("endTime"), start + durationOf(series));
    if (tags.isString())
        occurrence.insert(QStringLiteral("tags"), tags);
    m_exclusions[seriesId].append(start);
    const QString id = occurrence.value(u"id").toString();
    copyStudents(seriesId, id, series.value(u"lessonHour").toDouble(1.0));
    m_lessons[scheduleId].append(occurrence);
    return TestService::envelope(QJsonObject{{QStringLiteral("result"), true},
                                             {QStringLiteral("lessonEntity"), occurrence},
                                             {QStringLiteral("lessonStateEntities"), statesWithFigures(id)}});
}

TestService::Reply FakeLessonApi::updateV3(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    QString scheduleId;
    QJsonObject *lesson = findLesson(body.value(u"id").toString(), &scheduleId);
    if (!lesson)
        return TestService::failure(404, QStringLiteral("课程不存在"));
    const int scope = body.value(u"scope").toInt(-1);
    const QJsonValue selected = body.value(u"selectedTime");
    if (scope == 2) {
        if (body.value(u"tags").isString())
            lesson->insert(QStringLiteral("tags"), body.value(u"tags"));
        return TestService::envelope(QJsonObject{{QStringLiteral("result"), true}});
    }
    if ((scope != 0 && scope != 1) || !isSeriesRecord(*lesson) || !selected.isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    if (scope == 0)
        return materialise(*lesson, scheduleId, selected.toInteger(), body.value(u"tags"));

    const QString originRule = body.value(u"originLessonRecurrenceRule").toString();
    const QJsonValue originEnd = body.value(u"originLessonRecurrenceEndDate");
    if (originRule.isEmpty() || !originEnd.isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    QJsonObject newSeries = *lesson;
    const QString seriesId = lesson->value(u"id").toString();
    lesson->insert(QStringLiteral("recurrenceRule"), originRule);
    lesson->insert(QStringLiteral("recurrenceEndData"), originEnd.toInteger());
    const qint64 start = selected.toInteger();
    newSeries.insert(QStringLiteral("id"), nextId(QStringLiteral("lesson-")));
    newSeries.insert(QStringLiteral("startTime"), start);
    newSeries.insert(QStringLiteral("endTime"), start + durationOf(newSeries));
    newSeries.insert(QStringLiteral("states"), 0);
    const QString newId = newSeries.value(u"id").toString();
    handOver(seriesId, newId, start);
    copyStudents(seriesId, newId, newSeries.value(u"lessonHour").toDouble(1.0));
    m_lessons[scheduleId].append(newSeries);
    return TestService::envelope(QJsonObject{{QStringLiteral("result"), true},
                                             {QStringLiteral("lessonEntity"), newSeries},
                                             {QStringLiteral("lessonStateEntities"), statesWithFigures(newId)}});
}

TestService::Reply FakeLessonApi::splitSeries(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const QString seriesId = body.value(u"updateLessonLessonId").toString();
    QString scheduleId;
    QJsonObject *series = findLesson(seriesId, &scheduleId);
    if (!series || !isSeriesRecord(*series))
        return TestService::failure(404, QStringLiteral("课程不存在"));
    const QString rule = body.value(u"updateLessonRule").toString();
    const QJsonValue end = body.value(u"recurrenceEndDate");
    QJsonObject newSeries = body.value(u"lesson").toObject();
    if (rule.isEmpty() || !end.isDouble() || newSeries.value(u"recurrenceRule").toString().isEmpty())
        return TestService::failure(400, QStringLiteral("参数错误"));
    series->insert(QStringLiteral("recurrenceRule"), rule);
    series->insert(QStringLiteral("recurrenceEndData"), end.toInteger());
    const double lessonHour = series->value(u"lessonHour").toDouble(1.0);

    // Stored as the range paths answer: the series end under its reply name.
    newSeries.insert(QStringLiteral("recurrenceEndData"), newSeries.take(u"recurrenceEndDate"));
    newSeries.insert(QStringLiteral("memberIds"), series->value(u"memberIds"));
    newSeries.insert(QStringLiteral("userId"), series->value(u"userId"));
    newSeries.remove(QStringLiteral("recurrenceId"));
    const QString newId = addLesson(scheduleId, newSeries);
    handOver(seriesId, newId, newSeries.value(u"startTime").toInteger());
    copyStudents(seriesId, newId, newSeries.value(u"lessonHour").toDouble(lessonHour));
    return TestService::envelope(QJsonObject{{QStringLiteral("newLessonId"), newId}});
}
