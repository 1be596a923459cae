/*
 * Answers a tutor's chat message by matching it against fixed rules and replying with JSON. The
 * constructor hooks the object into the assistant, which then passes chat bodies to reply and
 * lesson actions to apply. reply first finds the students meant, then tries its rules in order,
 * and the first that fits decides between a figure from the practice, a lesson action, a draft or
 * a polite refusal. startIn reads the day and time, with assistantNumber for the numerals, and
 * assistantStartsIn unfolds weekly series into dated lessons. Timetable and members are read
 * through const references, while draftReply stores its draft with the assistant.
 */
#include "local_assistant.h"

#include "fake_ai_api.h"
#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "test_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

namespace {
const QString assistantDecline = QStringLiteral(
    "抱歉，这个我暂时还做不到。你可以让我安排课程，例如“明天下午三点给王小明加一节钢琴课”，"
    "也可以问我某位学员还剩多少课时、这周还有哪些课。");

// 一 to 二十九 in Chinese numerals, or digits; -1 for anything else.
int assistantNumber(const QString &text)
{
    bool ok = false;
    if (const int value = text.toInt(&ok); ok)
        return value;
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    // 两 is not in the digit table, so it needs its own case.
    if (text == QStringLiteral("两"))
        return 2;
    // Without 十 a single character is looked up, and an unknown one gives -1, as does empty text.
    const qsizetype ten = text.indexOf(QChar(u'十'));
    if (ten < 0)
        return text.size() == 1 ? int(digits.indexOf(text.at(0))) : -1;
    // A leading 十 counts as one ten: 十五 gives 1 and 5, so 15; 二十 has nothing after 十, so 20.
    const int tens = ten == 0 ? 1 : int(digits.indexOf(text.left(ten)));
    const QString rest = text.mid(ten + 1);
    const int units = rest.isEmpty() ? 0 : int(digits.indexOf(rest));
    // The length check is needed because indexOf also finds runs: 二三 sits at index 2 of the table
    // and would pass as a 2.
    return tens < 0 || units < 0 || rest.size() > 1 ? -1 : tens * 10 + units;
}

QString assistantFigure(double value)
{
    // Ten significant digits drop trailing zeros and binary rounding noise: 2.0 prints as 2, 1.5
    // as 1.5.
    return QString::number(value, 'g', 10);
}

// The starts of a lesson record within [from, to]: itself, or a weekly series' occurrences.
QList<QDateTime> assistantStartsIn(const QJsonObject &lesson, const QList<qint64> &excluded, const QDateTime &from,
                                   const QDateTime &to)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(lesson.value(u"startTime").toInteger());
    if (!LocalAssistant::isSeries(lesson))
        return start >= from && start <= to ? QList<QDateTime>{start} : QList<QDateTime>{};
    const QString rule = lesson.value(u"recurrenceRule").toString();
    // Other frequencies are not unfolded and yield no starts.
    if (!rule.contains(QLatin1String("FREQ=WEEKLY")))
        return {};
    // In the order of Qt's dayOfWeek, so index + 1 is the day number, Monday 1 to Sunday 7. An
    // unknown name becomes 0, which matches no day.
    static const QStringList dayNames{QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"), QStringLiteral("TH"),
                                      QStringLiteral("FR"), QStringLiteral("SA"), QStringLiteral("SU")};
    static const QRegularExpression byDay(QStringLiteral("BYDAY=([A-Z,]+)"));
    static const QRegularExpression interval(QStringLiteral("INTERVAL=(\\d+)"));
    QList<int> days;
    for (const QString &name : byDay.match(rule).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        days << int(dayNames.indexOf(name)) + 1;
    // A rule without BYDAY repeats on the weekday of its first lesson.
    if (days.isEmpty())
        days << start.date().dayOfWeek();
    // A missing INTERVAL reads as 0; raising it to 1 means weekly and keeps the modulo below from
    // dividing by zero.
    const int every = std::max(1, interval.match(rule).captured(1).toInt());
    const qint64 until = lesson.value(u"recurrenceEndData").toInteger();
    // Weeks are counted from the Monday of the first lesson's week, so all days of one week share
    // a number. With INTERVAL=2, days 0 to 6 from that Monday are week 0 and kept, 7 to 13 are
    // week 1 and skipped.
    const QDate firstMonday = start.date().addDays(1 - start.date().dayOfWeek());
    QList<QDateTime> starts;
    // Starting no earlier than the series itself keeps out days of its first week that precede the
    // first lesson.
    for (QDate day = std::max(from.date(), start.date()); day <= to.date(); day = day.addDays(1)) {
        const QDateTime occurrence(day, start.time());
        // An end of 0 means the series is open. Exclusions match on the exact start in
        // milliseconds, so one at another time of that day has no effect.
        if (!days.contains(day.dayOfWeek()) || (firstMonday.daysTo(day) / 7) % every != 0 || occurrence < from
            || occurrence > to || (until > 0 && occurrence.toMSecsSinceEpoch() > until)
            || excluded.contains(occurrence.toMSecsSinceEpoch()))
            continue;
        starts << occurrence;
    }
    return starts;
}
} // namespace

QJsonObject LocalAssistant::answer(const QString &message)
{
    return {{QStringLiteral("type"), QStringLiteral("answer")}, {QStringLiteral("message"), message}};
}

bool LocalAssistant::isSeries(const QJsonObject &lesson)
{
    // A record that has a recurrenceId counts as one lesson even if it also carries a rule.
    return !lesson.value(u"recurrenceRule").toString().isEmpty() && !lesson.contains(u"recurrenceId");
}

LocalAssistant::LocalAssistant(TestService &service, FakeAiApi &assistant, const FakeLessonApi &timetable,
                               const FakeMemberApi &members)
    : m_service(service)
    , m_assistant(assistant)
    , m_timetable(timetable)
    , m_members(members)
{
    // Both handlers capture this, so the object must stay alive and in place for as long as the
    // assistant can call them.
    assistant.setUnderstanding([this](const QJsonObject &body) {
        return std::optional<QJsonObject>(reply(body, QDateTime::currentDateTime()));
    });
    // An empty result means the action went through; a failure from apply is turned into a service
    // reply with the same code and message. The caller's token is passed on for the lesson calls.
    assistant.setActionApplier([this](const QJsonObject &action, const TestService::Request &request) {
        std::optional<TestService::Reply> refused;
        if (const std::optional<QJsonObject> failure = apply(action, request.header(QStringLiteral("token"))))
            refused = TestService::failure(failure->value(u"code").toInt(), failure->value(u"msg").toString());
        return refused;
    });
}

std::optional<QDateTime> LocalAssistant::startIn(const QString &message, const QDateTime &now, bool *hasTime)
{
    // The first day word found in the order below wins, wherever it stands in the message. hasTime
    // is written on all paths and must not be null.
    std::optional<QDate> day;
    bool byWeekday = false;
    static const QRegularExpression weekday(QStringLiteral("(下)?(?:周|星期|礼拜)([一二三四五六日天])"));
    if (message.contains(QStringLiteral("今天")))
        day = now.date();
    else if (message.contains(QStringLiteral("明天")))
        day = now.date().addDays(1);
    else if (message.contains(QStringLiteral("后天")))
        day = now.date().addDays(2);
    else if (const QRegularExpressionMatch match = weekday.match(message); match.hasMatch()) {
        const QString name = match.captured(2);
        // 日 and 天 are not numerals, so Sunday is set by hand.
        const int wanted = name == QStringLiteral("日") || name == QStringLiteral("天") ? 7 : assistantNumber(name);
        // Days until that weekday next comes, 0 if it is today: on a Friday, 周三 gives (3 - 5 + 7)
        // % 7 = 5.
        const int ahead = (wanted - now.date().dayOfWeek() + 7) % 7;
        // With 下 the day is taken from next calendar week: on a Friday, 下周日 is 7 - 5 + 7 = 9 days
        // ahead, while plain 周日 is 2.
        day = now.date().addDays(match.captured(1).isEmpty() ? ahead : wanted - now.date().dayOfWeek() + 7);
        // A weekday with 下 is already in the future, so it is left out of the roll-over at the
        // end.
        byWeekday = match.captured(1).isEmpty();
    }
    // The hour must be followed by 点 or a colon, so that other numbers, such as the 一 in 一节, are
    // not read as a time.
    static const QRegularExpression clock(
        QStringLiteral("([0-9]{1,2}|[零一二两三四五六七八九十]{1,3})\\s*(?:点|:|：)\\s*(半|[0-9]{1,2})?"));
    const QRegularExpressionMatch time = clock.match(message);
    int hour = time.hasMatch() ? assistantNumber(time.captured(1)) : -1;
    *hasTime = hour >= 0 && hour <= 23;
    // An hour above 23 is treated as no time at all, which leaves the day alone or nothing.
    if (!*hasTime)
        return day ? std::optional<QDateTime>(QDateTime(*day, QTime(0, 0))) : std::nullopt;
    // A missing minute reads as 0, and the clamp keeps QTime valid: 75 becomes 59.
    const int minute = time.captured(2) == QStringLiteral("半") ? 30 : std::clamp(time.captured(2).toInt(), 0, 59);
    const bool afternoon = message.contains(QStringLiteral("下午")) || message.contains(QStringLiteral("晚上"))
                           || message.contains(QStringLiteral("傍晚"));
    // 下午三点 becomes 15, while 下午十二点 and 15点 stay as they are. For 中午 just the hours below 3 move,
    // so 中午一点 is 13 and 中午十一点 stays 11.
    if (afternoon && hour < 12)
        hour += 12;
    else if (message.contains(QStringLiteral("中午")) && hour < 3)
        hour += 12;
    // A time without a day is the next one to come; a weekday's, the next such day's.
    if (!day)
        day = QDateTime(now.date(), QTime(hour, minute)) > now ? now.date() : now.date().addDays(1);
    else if (byWeekday && QDateTime(*day, QTime(hour, minute)) <= now)
        day = day->addDays(7);
    return QDateTime(*day, QTime(hour, minute));
}

QJsonObject LocalAssistant::reply(const QJsonObject &body, const QDateTime &now) const
{
    const QString message = body.value(u"message").toString();
    // The students named, the longest names first so that one holding another wins.
    QList<FakeMemberApi::Student> students = m_members.students();
    std::sort(students.begin(), students.end(),
              [](const auto &a, const auto &b) { return a.name.size() > b.name.size(); });
    QList<QJsonObject> named;
    // Found names are blanked out here, so with students 王小明 and 小明 the text 王小明 names one of
    // them, not both. The space put in their place keeps the text on either side from joining into
    // another name.
    QString rest = message;
    for (const FakeMemberApi::Student &student : students)
        if (!student.name.isEmpty() && rest.contains(student.name)) {
            named << FakeAiApi::member(student.id, student.name);
            rest.replace(student.name, QStringLiteral("\u3000"));
        }
    // The student selected in the request counts only when the message names nobody; an unknown id
    // leaves the list empty.
    if (named.isEmpty() && !body.value(u"selectedMemberId").toString().isEmpty())
        for (const FakeMemberApi::Student &student : students)
            if (student.id == body.value(u"selectedMemberId").toString())
                named << FakeAiApi::member(student.id, student.name);

    static const QRegularExpression hoursLeft(QStringLiteral("(还剩|剩余|剩下|剩多少).*课时|课时.*(还剩|剩)"));
    static const QRegularExpression scheduling(QStringLiteral("安排|排课|排一|加一|加节|加课|约|新增|创建|上课|课"));
    // Has to come before the scheduling rule, whose bare 课 also matches 课时.
    if (hoursLeft.match(message).hasMatch())
        return named.size() == 1 ? remainingHours(named.first())
                                 : answer(QStringLiteral("请告诉我是哪位学员，例如“王小明还剩多少课时？”"));
    if (message.contains(QStringLiteral("这周")) && (message.contains(QStringLiteral("哪些课")) || message.contains(QStringLiteral("几节"))))
        return weekLessons(now);
    if (message.contains(QStringLiteral("这个月")) && message.contains(QStringLiteral("多少节")))
        return monthFinished(now);
    // The second form must end the message, so 上完 in mid-sentence does not mark a lesson done.
    static const QRegularExpression completion(QStringLiteral("(标记|记为|设为|改成).{0,6}(已完成|完成)|(已经|已)?(上完|完成)了?$"));
    // A negated leave is not an action; such a message goes on to the rules below.
    static const QRegularExpression notOnLeave(QStringLiteral("(不要|别|不用|无需).{0,6}请假"));
    static const QRegularExpression moving(QStringLiteral("改到|调到|挪到|换到"));
    // The four action rules run before scheduling, since a message like 取消明天的课 holds both a day
    // and 课 and would otherwise become a new draft.
    if (message.contains(QStringLiteral("请假")) && !notOnLeave.match(message).hasMatch())
        return lessonAction(body, named, ActionKind::leave, now);
    if (completion.match(message).hasMatch())
        return lessonAction(body, named, ActionKind::complete, now);
    if (message.contains(QStringLiteral("取消")))
        return lessonAction(body, named, ActionKind::cancel, now);
    if (moving.match(message).hasMatch())
        return lessonAction(body, named, ActionKind::reschedule, now);
    bool hasTime = false;
    // True for a time without a day as well; it merely shows that the message is about some
    // moment, and draftReply reads the start again.
    const bool hasDay = startIn(message, now, &hasTime).has_value();
    if (scheduling.match(message).hasMatch() && (!named.isEmpty() || hasDay)) {
        if (named.isEmpty())
            return answer(QStringLiteral("要给哪位学员安排？请说出学员的名字，例如“明天下午三点给王小明加一节钢琴课”。"));
        return draftReply(message, named, now);
    }
    return answer(assistantDecline);
}

// Needs at least one student, which reply ensures, because the title fallback takes the first.
QJsonObject LocalAssistant::draftReply(const QString &message, const QList<QJsonObject> &students, const QDateTime &now) const
{
    QJsonObject draft;
    if (students.size() == 1) {
        draft.insert(QStringLiteral("member"), students.first());
    } else {
        QJsonArray members;
        for (const QJsonObject &student : students)
            members.append(student);
        draft.insert(QStringLiteral("members"), members);
    }
    // At least one character must stand between the measure word and 课: 一节钢琴课 gives 钢琴课, while 一节课
    // gives nothing and falls back to the student's latest title.
    static const QRegularExpression subject(QStringLiteral("(?:一节|一堂|节|堂)([\\p{Han}A-Za-z]{1,6}?课)"));
    QString title = subject.match(message).captured(1);
    if (title.isEmpty())
        title = lastTitleOf(students.first().value(u"id").toString());
    draft.insert(QStringLiteral("title"), title.isEmpty() ? QStringLiteral("课程") : title);
    bool hasTime = false;
    // A day without a time is not stored, as its 00:00 is a placeholder and would look like a real
    // start.
    if (const std::optional<QDateTime> start = startIn(message, now, &hasTime); start && hasTime)
        draft.insert(QStringLiteral("startTime"), QString::number(start->toMSecsSinceEpoch()));
    static const QRegularExpression length(QStringLiteral("([0-9]+|[一二两三四五六七八九十]{1,2})\\s*(分钟|小时)(半)?"));
    int minutes = 60;
    // 两小时 gives 120 and 一小时半 gives 60 + 30 = 90. A numeral that cannot be read, or a zero, keeps
    // the default hour.
    if (const QRegularExpressionMatch match = length.match(message); match.hasMatch() && assistantNumber(match.captured(1)) > 0)
        minutes = assistantNumber(match.captured(1)) * (match.captured(2) == QStringLiteral("小时") ? 60 : 1)
                  + (match.captured(3).isEmpty() ? 0 : 30);
    draft.insert(QStringLiteral("durationMinutes"), minutes);
    draft.insert(QStringLiteral("lessonHour"), assistantFigure(minutes / 60.0));
    draft.insert(QStringLiteral("expiresAt"), now.addDays(1).toUTC().toString(Qt::ISODateWithMs));
    // Must run once the fields are filled in and before the draft is stored: canConfirm, read
    // below, is not set here.
    FakeAiApi::recompute(draft);
    const QString draftId = m_assistant.addDraft(draft);
    const QString text = draft.value(u"canConfirm").toBool() ? QStringLiteral("已为你生成课程草稿，请确认")
                                                             : QStringLiteral("已为你生成课程草稿，请补充上课时间后确认");
    // The reply carries the stored draft, fetched by its new id, rather than the local object.
    return {{QStringLiteral("type"), QStringLiteral("schedule_draft")},
            {QStringLiteral("message"), text},
            {QStringLiteral("scheduleDraft"), *m_assistant.draft(draftId)}};
}

QJsonObject LocalAssistant::remainingHours(const QJsonObject &student) const
{
    // A local copy, so that found stays valid. The id must belong to a current student, as those
    // collected by reply do, because found is used directly.
    const QList<FakeMemberApi::Student> students = m_members.students();
    const auto found = std::find_if(students.begin(), students.end(), [&student](const FakeMemberApi::Student &s) {
        return s.id == student.value(u"id").toString();
    });
    // With a total of 20 and 7.5 used, this reports 12.5 left. Passing all texts to one arg call
    // keeps a % sign in a name from being filled in again.
    return answer(QStringLiteral("%1还剩 %2 课时（共 %3，已用 %4）。")
                               .arg(found->name, assistantFigure(found->total - found->process),
                                    assistantFigure(found->total), assistantFigure(found->process)));
}

QJsonObject LocalAssistant::weekLessons(const QDateTime &now) const
{
    // Midnight of next Monday: on a Wednesday 8 - 3 = 5 days ahead, on a Sunday 1.
    const QDateTime end(now.date().addDays(8 - now.date().dayOfWeek()), QTime(0, 0));
    QJsonArray candidates;
    QList<std::pair<QDateTime, QJsonObject>> found;
    for (const QJsonObject &schedule : m_timetable.schedules())
        for (const QJsonObject &lesson : m_timetable.lessonsIn(schedule.value(u"id").toString())) {
            if (lesson.value(u"states").toInt() == 4)
                continue;
            const qint64 minutes = (lesson.value(u"endTime").toInteger() - lesson.value(u"startTime").toInteger()) / 60000;
            const QString id = lesson.value(u"id").toString();
            // The range includes both ends, so one millisecond is taken off to leave a lesson at
            // Monday 00:00 to next week. Lessons that began before now are left out.
            for (const QDateTime &start : assistantStartsIn(lesson, m_timetable.exclusions(id), now, end.addMSecs(-1)))
                found.append({start, QJsonObject{{QStringLiteral("lessonId"), id},
                                                 {QStringLiteral("title"), lesson.value(u"title").toString()},
                                                 {QStringLiteral("startTime"), QString::number(start.toMSecsSinceEpoch())},
                                                 {QStringLiteral("endTime"), QString::number(start.addSecs(minutes * 60).toMSecsSinceEpoch())},
                                                 {QStringLiteral("lessonState"), lesson.value(u"states").toInt()}}});
        }
    // Lessons were gathered schedule by schedule, so they need sorting by start.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[start, candidate] : found)
        candidates.append(candidate);
    // Counts occurrences, not records: a series on two remaining days adds two, both with the same
    // lessonId.
    QJsonObject listed = answer(found.isEmpty() ? QStringLiteral("这周已经没有课了。")
                                                         : QStringLiteral("这周还有 %1 节课：").arg(found.size()));
    listed.insert(QStringLiteral("lessonCandidates"), candidates);
    return listed;
}

QJsonObject LocalAssistant::monthFinished(const QDateTime &now) const
{
    const QDate first(now.date().year(), now.date().month(), 1);
    int lessons = 0;
    double hours = 0;
    for (const QJsonObject &schedule : m_timetable.schedules())
        for (const QJsonObject &lesson : m_timetable.lessonsIn(schedule.value(u"id").toString())) {
            // Uses the record's own start; series are not unfolded here.
            const QDate day = QDateTime::fromMSecsSinceEpoch(lesson.value(u"startTime").toInteger()).date();
            if (lesson.value(u"states").toInt() != 1 || day < first || day > now.date())
                continue;
            ++lessons;
            // The lesson is counted even if no hours are added. A missing billingType reads as 0
            // and so does count towards the hours.
            for (const QJsonObject &state : m_timetable.memberStates(lesson.value(u"id").toString()))
                if (state.value(u"state").toVariant().toBool() && state.value(u"billingType").toInt() == 0)
                    hours += state.value(u"reduceHour").toDouble();
        }
    return answer(QStringLiteral("这个月已上完 %1 节课，共消耗 %2 课时。").arg(lessons).arg(assistantFigure(hours)));
}

QString LocalAssistant::lastTitleOf(const QString &memberId) const
{
    qint64 latest = 0;
    QString title;
    for (const QJsonObject &schedule : m_timetable.schedules())
        for (const QJsonObject &lesson : m_timetable.lessonsIn(schedule.value(u"id").toString())) {
            const qint64 start = lesson.value(u"startTime").toInteger();
            // Checked first to spare the member lookup. Of two lessons with the same start, the
            // one met first stays.
            if (start <= latest)
                continue;
            const QList<QJsonObject> states = m_timetable.memberStates(lesson.value(u"id").toString());
            if (std::any_of(states.begin(), states.end(),
                            [&memberId](const QJsonObject &state) { return state.value(u"memberId").toString() == memberId; })) {
                latest = start;
                title = lesson.value(u"title").toString();
            }
        }
    // Empty if the student is in no lesson, and draftReply then uses a general title. Lessons
    // still to come count too.
    return title;
}
