// Converting a first-load reply of 10,000 lessons (about 4 MB) into records, reading included,
// against the bare QJsonDocument::fromJson of the same bytes.
#include "bench_ratio.h"
#include "core/bean/lesson/first_load_lesson_entity.h"
#include "core/http/api_response.h"
#include "core/util/local_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>

namespace {

// The sum stays at 19 digits and within qint64. It is written as text because a JSON number read
// as a double is exact only up to about 9 * 10^15.
QString longId(QRandomGenerator &random)
{
    return QString::number(1'700'000'000'000'000'000LL + qint64(random.bounded(1'000'000'000)));
}

// Every field a lesson carries, as the service writes them: times in milliseconds, ids as
// 19-digit texts, Chinese titles and notes.
QJsonObject lesson(QRandomGenerator &random, qint64 startMs, bool series)
{
    QJsonObject json;
    json.insert(u"startTime", startMs);
    json.insert(u"endTime", startMs + 60 * 60 * 1000 * (1 + qint64(random.bounded(2))));
    json.insert(u"id", longId(random));
    // A single lesson still carries the key, with null as its value, so the converter meets absent
    // values as well as filled ones.
    json.insert(u"recurrenceRule",
        series ? QJsonValue(QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE")) : QJsonValue());
    json.insert(u"type", series ? 2 : 1);
    json.insert(u"note", QStringLiteral("带上练习册，复习第%1单元的生词和语法").arg(random.bounded(12)));
    json.insert(u"states", int(random.bounded(4)));
    json.insert(u"userId", longId(random));
    json.insert(u"recurrenceId", random.bounded(20) == 0 ? QJsonValue(longId(random)) : QJsonValue());
    json.insert(u"recurrenceEndData",
        series ? QJsonValue(startMs + 180LL * 24 * 3600 * 1000) : QJsonValue());
    json.insert(u"memberIds", QString(longId(random) + QLatin1Char(',') + longId(random)));
    json.insert(u"title", QStringLiteral("钢琴课 · 王小明 %1").arg(random.bounded(100)));
    // The top byte is fully set, so the value exceeds a signed 32-bit integer, starting at
    // 4278190080; the cast to qint64 keeps it positive.
    json.insert(u"color", qint64(0xFF000000u | random.bounded(0x1000000)));
    json.insert(u"lessonHour", 0.5 * (1 + random.bounded(4)));
    QJsonArray exceptions;
    if (series) {
        // The dates fall 7, 14 and 21 days after the start, at the same time of day.
        for (int i = 0; i < 3; ++i)
            exceptions.append(startMs + (7LL + 7 * i) * 24 * 3600 * 1000);
    }
    json.insert(u"exceptionDates", series ? QJsonValue(exceptions) : QJsonValue());
    json.insert(u"tags", QStringLiteral("1,3"));
    json.insert(u"reminderMinutes", 15);
    return json;
}

QByteArray firstLoadReply()
{
    QRandomGenerator random(19);
    // Read as local time, so main pins the zone before the reply is built.
    const qint64 base = QDateTime(QDate(2026, 3, 2), QTime(8, 0)).toMSecsSinceEpoch();
    QJsonArray loops;
    QJsonArray normals;
    QJsonArray exceptions;
    for (int i = 0; i < 10'000; ++i) {
        // One lesson in ten is a series: 1,000 go to the loop list and 9,000 to the normal one.
        const bool series = i % 10 == 0;
        // Starts spread over 120 days in quarter-hour steps, from 8:00 to 19:45 where no clock
        // change intervenes.
        const qint64 start = base + qint64(random.bounded(120)) * 24 * 3600 * 1000
            + qint64(random.bounded(48)) * 15 * 60 * 1000;
        const QJsonObject entry = lesson(random, start, series);
        (series ? loops : normals).append(entry);
        // Half of the series, 500 of them, have their exception dates repeated in this separate
        // list under the same lesson id.
        if (series && i % 20 == 0) {
            QJsonObject group;
            group.insert(u"lessonId", entry.value(u"id"));
            group.insert(u"datetimes", entry.value(u"exceptionDates"));
            exceptions.append(group);
        }
    }
    QJsonObject data;
    data.insert(u"loopLessonList", loops);
    data.insert(u"normalLessonList", normals);
    data.insert(u"exceptDatetimeGroupByLessonIds", exceptions);
    QJsonObject envelope;
    envelope.insert(u"code", 0);
    envelope.insert(u"msg", QStringLiteral("success"));
    envelope.insert(u"data", data);
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

} // namespace

int main()
{
    LocalZone::pinProcessZone();
    // Debug and info messages are turned off so that writing them does not count in the
    // conversion's time.
    QLoggingCategory::setFilterRules(QStringLiteral("kestrova.*.debug=false\nkestrova.*.info=false"));
    const QByteArray reply = firstLoadReply();
    std::printf("reply: %.1f MB\n", double(reply.size()) / 1e6);
    qsizetype lessons = 0;
    // The target of 2.0 allows the conversion as much time again as the bare parse, since the
    // project's side parses the same bytes too.
    BenchRatio::compare(
        "reply_conversion", 2.0,
        [&] {
            const QJsonObject object = QJsonDocument::fromJson(reply).object();
            const auto envelope = ApiResponse<FirstLoadLessonEntity>::fromJson(object);
            // A missing list counts as empty and missing data as 0, so either shows up as a wrong
            // total at the end.
            lessons = envelope.data ? envelope.data->normalLessonList.value_or(QList<NewLessonEntity>()).size()
                    + envelope.data->loopLessonList.value_or(QList<NewLessonEntity>()).size()
                                    : 0;
        },
        [&] {
            const QJsonDocument document = QJsonDocument::fromJson(reply);
            if (document.isNull())
                std::abort();
        },
        11);
    std::printf("lessons read: %lld\n", static_cast<long long>(lessons));
    // The exit code tells whether all lessons of both lists came through the last conversion, not
    // whether the target was met.
    return lessons == 10'000 ? 0 : 1;
}
