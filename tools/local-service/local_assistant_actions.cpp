// The assistant's actions on an existing lesson: proposed from the message, carried out when
// confirmed.
#include "local_assistant.h"

#include "fake_ai_api.h"
#include "fake_lesson_api.h"
#include "test_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

// Narrows the unfinished single lessons down to one, by day or picked id and by student, and
// stores a proposal for it. The timetable is just read here; apply() makes the change from the
// same field names, so a key renamed here must be renamed there too. Each way out before the
// proposal asks the user back: no new time, no lesson, several lessons, or a leave without one
// clear student.
QJsonObject LocalAssistant::lessonAction(const QJsonObject &body, const QList<QJsonObject> &named, ActionKind kind,
                                         const QDateTime &now) const
{
    const QString message = body.value(u"message").toString();
    const QString selected = body.value(u"selectedLessonId").toString();
    // What names the lesson comes before "改到"; the new time after it.
    static const QRegularExpression moveWord(QStringLiteral("改到|调到|挪到|换到"));
    const qsizetype moveAt = kind == ActionKind::reschedule ? message.indexOf(moveWord) : -1;
    // Cutting the message keeps its two times apart. In “把王小明明天的课改到后天下午四点” the left part is
    // searched for the lesson's day (明天) and the rest for the new start (后天下午四点).
    const QString lessonPart = moveAt < 0 ? message : message.left(moveAt);
    bool hasTime = false;
    // When no time is found in that part, the day falls back to the date of now.
    const QDate day = startIn(lessonPart, now, &hasTime).value_or(now).date();
    std::optional<QDateTime> newStart;
    if (moveAt >= 0) {
        bool newHasTime = false;
        newStart = startIn(message.mid(moveAt), now, &newHasTime);
        // A new day alone is not enough: the proposal needs an exact start, so the hour must have
        // been given too.
        if (!newStart || !newHasTime)
            return answer(QStringLiteral("要改到什么时候？例如“把王小明明天的课改到后天下午四点”。"));
    }
    // Of several named students the first counts. An empty id means that nobody was named and
    // loosens the student test below.
    const QString studentId = named.isEmpty() ? QString() : named.first().value(u"id").toString();
    // The single lessons not yet finished of that day (or the one picked) with the student named.
    QList<std::pair<QString, QJsonObject>> found; // schedule id, lesson
    for (const QJsonObject &schedule : m_timetable.schedules())
        for (const QJsonObject &lesson : m_timetable.lessonsIn(schedule.value(u"id").toString())) {
            const QString id = lesson.value(u"id").toString();
            const QList<QJsonObject> states = m_timetable.memberStates(id);
            // Without a name a lesson passes if it has at least one student; with one, that
            // student must be among its states.
            const bool hasStudent = studentId.isEmpty() ? !states.isEmpty()
                                                        : std::any_of(states.begin(), states.end(), [&studentId](const QJsonObject &state) {
                                                              return state.value(u"memberId").toString() == studentId;
                                                          });
            // The start is turned into local time first, so the calendar days compared are those
            // the user sees.
            const bool onDay = QDateTime::fromMSecsSinceEpoch(lesson.value(u"startTime").toInteger()).date() == day;
            // Repeating lessons and lessons whose state is not 0 drop out even when picked by id.
            // A picked id replaces the day test, so a day in the message no longer matters then.
            if (isSeries(lesson) || lesson.value(u"states").toInt() != 0 || !hasStudent
                || (selected.isEmpty() ? !onDay : id != selected))
                continue;
            found.append({schedule.value(u"id").toString(), lesson});
        }
    // Times go out as decimal text, not as JSON numbers. The lesson state can be a fixed 0 because
    // the filter above let no other state through.
    auto candidateOf = [](const QJsonObject &lesson) {
        return QJsonObject{{QStringLiteral("lessonId"), lesson.value(u"id").toString()},
                           {QStringLiteral("title"), lesson.value(u"title").toString()},
                           {QStringLiteral("startTime"), QString::number(lesson.value(u"startTime").toInteger())},
                           {QStringLiteral("endTime"), QString::number(lesson.value(u"endTime").toInteger())},
                           {QStringLiteral("lessonState"), 0}};
    };
    if (found.isEmpty())
        return answer(QStringLiteral("没有找到还未完成的这节课（循环课程请在课程详情里操作）。"));
    // No action is stored while the lesson is unclear. A request that carries one of these ids as
    // selectedLessonId gets past the day test and leaves one match.
    if (found.size() > 1) {
        QJsonArray candidates;
        for (const auto &[scheduleId, lesson] : std::as_const(found))
            candidates.append(candidateOf(lesson));
        return {{QStringLiteral("type"), QStringLiteral("lesson_candidates")},
                {QStringLiteral("message"), QStringLiteral("是哪一节课？")},
                {QStringLiteral("lessonCandidates"), candidates}};
    }
    const auto &[scheduleId, lesson] = found.first();
    // The pointer below points into this list, so the list has to stay alive and unchanged until
    // the action is filled in.
    const QList<QJsonObject> states = m_timetable.memberStates(lesson.value(u"id").toString());
    // Stays null when nobody was named and the lesson has more than one student. With a single
    // student no name is needed: that student is taken.
    const QJsonObject *state = nullptr;
    for (const QJsonObject &candidate : states)
        if (studentId.isEmpty() ? states.size() == 1 : candidate.value(u"memberId").toString() == studentId)
            state = &candidate;
    // Done without a student named: every student of it attended.
    if (!state && kind == ActionKind::leave)
        return answer(QStringLiteral("这节课有几位学员，请告诉我是哪一位，例如“王小明这节课请假了”。"));
    const QString title = lesson.value(u"title").toString();
    const qint64 startMs = lesson.value(u"startTime").toInteger();
    const qint64 endMs = lesson.value(u"endTime").toInteger();
    // Carries the lesson's present times; a move adds its new ones under separate keys. The expiry
    // is one day after now, written in UTC.
    QJsonObject action{{QStringLiteral("scheduleId"), scheduleId},
                       {QStringLiteral("lessonId"), lesson.value(u"id").toString()},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("startTime"), QString::number(startMs)},
                       {QStringLiteral("endTime"), QString::number(endMs)},
                       {QStringLiteral("expiresAt"), now.addDays(1).toUTC().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("canConfirm"), true}};
    // A leave without a student has already returned, so a null state here means the whole lesson.
    const QString name = state ? state->value(u"name").toString() : QStringLiteral("学员全部");
    // Leaving "member" out has a meaning: apply() then reads an empty id and applies the proposed
    // state to all students of the lesson.
    if (state) {
        action.insert(QStringLiteral("member"), FakeAiApi::member(state->value(u"memberId").toString(), name));
        // Going through QVariant accepts a state kept as a number as well as one kept as a
        // boolean; the result is 1 or 0 either way.
        action.insert(QStringLiteral("currentMemberState"), state->value(u"state").toVariant().toBool() ? 1 : 0);
    }
    QString text;
    switch (kind) {
    case ActionKind::complete:
    // A leave is also a completion: the lesson state becomes 1 in both cases, while the student
    // gets 0 with the reason 请假 instead of 1 with no reason.
    case ActionKind::leave: {
        const bool leave = kind == ActionKind::leave;
        action.insert(QStringLiteral("actionType"), QStringLiteral("COMPLETE"));
        action.insert(QStringLiteral("proposedLessonState"), 1);
        action.insert(QStringLiteral("proposedMemberState"), leave ? 0 : 1);
        action.insert(QStringLiteral("proposedReason"), leave ? QStringLiteral("请假") : QString());
        text = leave ? QStringLiteral("请确认：%1请假，这节课标记为已完成").arg(name)
                     : QStringLiteral("请确认：这节课标记为已完成，%1出勤").arg(name);
        break;
    }
    case ActionKind::cancel:
        action.insert(QStringLiteral("actionType"), QStringLiteral("CANCEL"));
        // Both texts go into one arg() call, so a title that itself contains "%1" is not filled in
        // a second time.
        text = QStringLiteral("请确认：取消%1的「%2」").arg(
            QDateTime::fromMSecsSinceEpoch(startMs).toString(QStringLiteral("M月d日 HH:mm")), title);
        break;
    case ActionKind::reschedule:
        action.insert(QStringLiteral("actionType"), QStringLiteral("RESCHEDULE"));
        action.insert(QStringLiteral("proposedStartTime"), QString::number(newStart->toMSecsSinceEpoch()));
        // Keeps the lesson's length: one from 10:00 to 11:30 moved to 16:00 ends at 17:30.
        action.insert(QStringLiteral("proposedEndTime"), QString::number(newStart->toMSecsSinceEpoch() + endMs - startMs));
        text = QStringLiteral("请确认：把「%1」改到%2").arg(title, newStart->toString(QStringLiteral("M月d日 HH:mm")));
        break;
    }
    const QString actionId = m_assistant.addAction(action);
    // The action is read back by its new id, so the reply shows the stored form rather than the
    // local object.
    return {{QStringLiteral("type"), QStringLiteral("lesson_action")},
            {QStringLiteral("message"), text},
            {QStringLiteral("lessonAction"), *m_assistant.action(actionId)}};
}

// Turns a stored action into one request to the service, sent by call() with the given token.
// Returns nothing on success and the refusing reply otherwise. Any type besides CANCEL and
// RESCHEDULE is carried out as a completion.
std::optional<QJsonObject> LocalAssistant::apply(const QJsonObject &action, const QString &token)
{
    const QString lessonId = action.value(u"lessonId").toString();
    const QString type = action.value(u"actionType").toString();
    if (type == QLatin1String("CANCEL"))
        return call(QStringLiteral("lessonV3/deleteLesson"), {{QStringLiteral("lessonId"), lessonId}}, token);
    // The action keeps its times as text, while this request takes numbers, hence the conversion.
    if (type == QLatin1String("RESCHEDULE"))
        return call(QStringLiteral("lesson/updateLessonV2"),
                    {{QStringLiteral("id"), lessonId},
                     {QStringLiteral("startTime"), action.value(u"proposedStartTime").toString().toLongLong()},
                     {QStringLiteral("endTime"), action.value(u"proposedEndTime").toString().toLongLong()}},
                    token);
    // Empty when the proposal was made for the whole lesson.
    const QString memberId = action.value(u"member").toObject().value(u"id").toString();
    const bool attended = action.value(u"proposedMemberState").toInt() == 1;
    // The others of the lesson keep their state.
    QJsonArray list;
    // States are read now, not taken from the proposal, so changes to the other students made in
    // between are kept. If A of A and B is on leave, A goes out with 0 and 请假, B with the state
    // and reason B has at this moment.
    for (const QJsonObject &state : m_timetable.memberStates(lessonId)) {
        const bool mine = memberId.isEmpty() || state.value(u"memberId").toString() == memberId;
        // The id sent is that of the state record; memberId serves just to find the student.
        list.append(QJsonObject{{QStringLiteral("id"), state.value(u"id")},
                                {QStringLiteral("state"), (mine ? attended : state.value(u"state").toVariant().toBool()) ? 1 : 0},
                                {QStringLiteral("reason"), mine ? action.value(u"proposedReason") : state.value(u"reason")},
                                {QStringLiteral("reduceHour"), state.value(u"reduceHour")},
                                {QStringLiteral("billingType"), state.value(u"billingType")},
                                {QStringLiteral("subscriptionId"), state.value(u"subscriptionId")}});
    }
    return call(QStringLiteral("lessonV3/finish"),
                {{QStringLiteral("lessonId"), lessonId}, {QStringLiteral("lessonMemberList"), list}}, token);
}

// Builds the request in memory and hands it straight to m_service, with no network in between.
// Code 0 in the reply means success and gives nothing back; another code returns the whole reply,
// so the caller can pass its message on.
std::optional<QJsonObject> LocalAssistant::call(const QString &path, const QJsonObject &body, const QString &token)
{
    TestService::Request request;
    request.method = QStringLiteral("POST");
    request.path = path;
    request.headers.insert(QStringLiteral("token"), token);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const QJsonObject reply = QJsonDocument::fromJson(m_service.answer(request).body).object();
    if (reply.value(u"code").toInt() == 0)
        return std::nullopt;
    return reply;
}
