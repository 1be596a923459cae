// Lenient reading of reply values, the record registry and the record conventions.
#include "test_registry.h"
#include "console_capture.h"
#include "core/http/api_response.h"
#include "core/json/json_convert.h"
#include "core/json/my_json_convert.h"
#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <ctime>

namespace {
// A reply value written as JSON text, e.g. R"("12")" or "12.9".
QJsonValue jsonConvertJson(const char *text)
{
    // The brackets make any value a valid document, as a JSON document is classically an array or
    // object: `12` is parsed as `[12]` and taken out again. Text that does not parse gives an
    // empty array, and at(0) is then an undefined value.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// One record with the field kinds that behave differently: a required id, members with a default,
// optionals that may stay empty, and a list. Its typeName is the name that shows up in the console
// messages checked below.
struct SampleLesson {
    static constexpr const char *typeName = "SampleLesson";
    std::optional<qint64> id; // required
    QString title = QStringLiteral("untitled");
    std::optional<QDateTime> start;
    QColor color = QColor::fromRgba(0xFF01A1EF);
    QList<qint64> memberIds;
    std::optional<double> hours;

    static SampleLesson fromJson(const QJsonObject &json)
    {
        JsonFieldReader in(json);
        SampleLesson lesson;
        // A missing or unreadable id fails the whole record. The field() calls below are milder:
        // null keeps the member's default, and an unreadable time or number leaves its optional
        // empty. An unreadable colour or list element still fails the record.
        in.required(u"id", lesson.id);
        in.field(u"title", lesson.title);
        in.field(u"startTime", lesson.start);
        in.field(u"color", lesson.color);
        in.field(u"memberIds", lesson.memberIds);
        in.field(u"hours", lesson.hours);
        return lesson;
    }
    QJsonObject toJson() const
    {
        return JsonFieldWriter()
            .add(u"id", id)
            .add(u"title", title)
            .add(u"startTime", start)
            .add(u"color", color)
            .add(u"memberIds", memberIds)
            .add(u"hours", hours)
            .object();
    }
};

// A tree: each node reads its name after the nodes nested in it, whose maps have other keys
// at the same places.
struct SampleNode {
    static constexpr const char *typeName = "SampleNode";
    QString name;
    QList<SampleNode> children;

    static SampleNode fromJson(const QJsonObject &json)
    {
        JsonFieldReader in(json);
        SampleNode node;
        // Converting the children opens further readers while `in` is still in use. Were the name
        // read first, keys mixed up by those readers would go unnoticed.
        in.field(u"children", node.children);
        in.field(u"name", node.name);
        return node;
    }
    QJsonObject toJson() const { return {}; }
};

// Converts itself but was never registered.
struct LooseRecord {
    static constexpr const char *typeName = "LooseRecord";
    // This accepts any object, so when a conversion to LooseRecord fails, the missing registration
    // is the reason and not the content.
    static LooseRecord fromJson(const QJsonObject &) { return {}; }
    QJsonObject toJson() const { return {}; }
};
} // namespace

class TestJsonConvert : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Local time away from UTC, so a missed conversion shows.
        qputenv("TZ", "Asia/Shanghai");
        // Changing the variable is not enough: tzset() makes the C library read TZ again.
        tzset();
        // Conversion finds a record type through this collection. Without these two calls, the
        // samples would fail as LooseRecord does in typesOutsideTheRegistry().
        JsonConvert::collection().add<SampleLesson>();
        JsonConvert::collection().add<SampleNode>();
    }

    void toInt_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("has");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text") << QByteArray(R"("12")") << true << qint64(12);
        QTest::newRow("decimal text cut") << QByteArray(R"("12.9")") << true << qint64(12);
        QTest::newRow("decimal cut") << QByteArray("12.9") << true << qint64(12);
        // The fraction is cut, not rounded down: -3.5 gives -3, where rounding down would give -4.
        QTest::newRow("negative toward zero") << QByteArray(R"("-3.5")") << true << qint64(-3);
        QTest::newRow("integral decimal") << QByteArray("12.0") << true << qint64(12);
        // Ids of this size do not fit a double exactly. Read through one, 1234567890123456789
        // would become 1234567890123456768, so both the number and the text form need an integer
        // path.
        QTest::newRow("19-digit id") << QByteArray("1234567890123456789") << true
                                     << qint64(1234567890123456789LL);
        QTest::newRow("19-digit id text") << QByteArray(R"("1234567890123456789")") << true
                                          << qint64(1234567890123456789LL);
        QTest::newRow("not a number") << QByteArray(R"("abc")") << false << qint64(0);
        // A JSON true is not taken as 1, although toBool() does accept 1 as true.
        QTest::newRow("flag") << QByteArray("true") << false << qint64(0);
        QTest::newRow("null") << QByteArray("null") << false << qint64(0);
    }
    void toInt()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, has);
        QFETCH(qint64, expected);
        ConsoleCapture console;
        const auto result = JsonConvert::convert<qint64>(jsonConvertJson(input.constData()));
        QCOMPARE(result.has_value(), has);
        if (has)
            QCOMPARE(*result, expected);
        // A value that is no integer gives nothing and stays silent, unlike a failed double or
        // colour, which leaves a console line.
        QVERIFY2(console.lines().isEmpty(), qPrintable(console.lines().join(u'\n')));
    }

    void toDouble_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("has");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << QByteArray("3") << true << 3.0;
        QTest::newRow("text") << QByteArray(R"("1.5")") << true << 1.5;
        QTest::newRow("not a number") << QByteArray(R"("abc")") << false << 0.0;
        // Only finite numbers count. Number parsers commonly accept the spellings of NaN and
        // infinity, and 1e400 lies beyond the largest double, about 1.8e308, so a successful parse
        // alone is not enough.
        QTest::newRow("NaN text") << QByteArray(R"("NaN")") << false << 0.0;
        QTest::newRow("nan text") << QByteArray(R"("nan")") << false << 0.0;
        QTest::newRow("inf text") << QByteArray(R"("inf")") << false << 0.0;
        QTest::newRow("negative inf text") << QByteArray(R"("-inf")") << false << 0.0;
        QTest::newRow("overflowing text") << QByteArray(R"("1e400")") << false << 0.0;
    }
    void toDouble()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, has);
        QFETCH(double, expected);
        ConsoleCapture console;
        const auto result = JsonConvert::convert<double>(jsonConvertJson(input.constData()));
        QCOMPARE(result.has_value(), has);
        if (has)
            QCOMPARE(*result, expected);
        // Only a failed real number is reported.
        QCOMPARE(console.any(QStringLiteral("asT<double> ")), !has);
    }

    void toBool_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("expected");
        QTest::newRow("text 1") << QByteArray(R"("1")") << true;
        QTest::newRow("number 1") << QByteArray("1") << true;
        QTest::newRow("text 0") << QByteArray(R"("0")") << false;
        QTest::newRow("number 0") << QByteArray("0") << false;
        QTest::newRow("text true") << QByteArray(R"("true")") << true;
        // The comparison is case-sensitive: "true" is true, but "TRUE" is false like any other
        // unknown word.
        QTest::newRow("upper case") << QByteArray(R"("TRUE")") << false;
        QTest::newRow("yes") << QByteArray(R"("yes")") << false;
        QTest::newRow("flag") << QByteArray("true") << true;
    }
    void toBool()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, expected);
        // Comparing with a filled optional also requires that there is a value: "yes" gives false,
        // not nothing.
        QCOMPARE(JsonConvert::convert<bool>(jsonConvertJson(input.constData())), std::optional<bool>(expected));
    }

    void toText_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << QByteArray("12") << QStringLiteral("12");
        QTest::newRow("decimal") << QByteArray("12.5") << QStringLiteral("12.5");
        QTest::newRow("flag") << QByteArray("false") << QStringLiteral("false");
        QTest::newRow("text") << QByteArray(R"("晴")") << QStringLiteral("晴");
        // The two ends of the 64-bit range must keep all their digits. Formatting through a double
        // would round them.
        QTest::newRow("largest 64-bit id") << QByteArray("9223372036854775807")
                                           << QStringLiteral("9223372036854775807");
        QTest::newRow("smallest 64-bit id") << QByteArray("-9223372036854775808")
                                            << QStringLiteral("-9223372036854775808");
    }
    void toText()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(JsonConvert::convert<QString>(jsonConvertJson(input.constData())),
                 std::optional<QString>(expected));
    }

    void toDateTime_data()
    {
        QTest::addColumn<QByteArray>("input");
        // Milliseconds since the epoch of the expected instant; -1: nothing.
        QTest::addColumn<qint64>("expectedMs");
        const qint64 may1Utc10h = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
        // With the zone set to Asia/Shanghai, 10:00 local is 02:00 UTC. The two instants lie eight
        // hours apart, so a row that mixes up local time and UTC fails.
        const qint64 may1Local10h = QDateTime(QDate(2024, 5, 1), QTime(10, 0)).toMSecsSinceEpoch();
        QTest::newRow("number 0") << QByteArray("0") << qint64(0);
        QTest::newRow("text 0") << QByteArray(R"("0")") << qint64(0);
        // 1714557600000 is 2024-05-01 10:00 UTC. Digits alone are read as milliseconds since the
        // epoch, whether they come as text or as a number.
        QTest::newRow("ms text") << QByteArray(R"("1714557600000")") << qint64(1714557600000);
        QTest::newRow("integral decimal ms") << QByteArray("1714557600000.0") << qint64(1714557600000);
        QTest::newRow("ISO in UTC") << QByteArray(R"("2024-05-01T10:00:00Z")") << may1Utc10h;
        QTest::newRow("ISO with offset") << QByteArray(R"("2024-05-01T18:00:00+08:00")") << may1Utc10h;
        QTest::newRow("ISO without zone is local") << QByteArray(R"("2024-05-01 10:00:00")") << may1Local10h;
        QTest::newRow("spaces") << QByteArray(R"("   ")") << qint64(-1);
        QTest::newRow("not a date") << QByteArray(R"("tomorrow")") << qint64(-1);
        QTest::newRow("flag") << QByteArray("true") << qint64(-1);
        QTest::newRow("beyond the range of dates") << QByteArray("9000000000000000") << qint64(-1);
        // Only what can be written back as ISO-8601 text (local years 1 to 9999) is read.
        const qint64 lastWritable = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
        const qint64 firstWritable = QDateTime(QDate(1, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
        // Each limit is tried together with the millisecond just outside it, so a bound that is
        // off by one shows.
        QTest::newRow("last writable") << QByteArray::number(lastWritable) << lastWritable;
        QTest::newRow("after the last writable") << QByteArray::number(lastWritable + 1) << qint64(-1);
        QTest::newRow("first writable") << QByteArray::number(firstWritable) << firstWritable;
        QTest::newRow("before the first writable") << QByteArray::number(firstWritable - 1) << qint64(-1);
        // 20:00 UTC is 04:00 of the next day in Shanghai, which already falls in year 10000. The
        // limit applies to the local year, not to the year in the text.
        QTest::newRow("ISO of year 10000 here") << QByteArray(R"("9999-12-31T20:00:00Z")") << qint64(-1);
        QTest::newRow("1e20 ms") << QByteArray("1e20") << qint64(-1);
    }
    void toDateTime()
    {
        QFETCH(QByteArray, input);
        QFETCH(qint64, expectedMs);
        const auto result = JsonConvert::convert<QDateTime>(jsonConvertJson(input.constData()));
        // -1 would also be a real instant, one millisecond before the epoch, so a new row must not
        // use it as an expected time.
        QCOMPARE(result.has_value(), expectedMs != -1);
        if (!result)
            return;
        QCOMPARE(result->toMSecsSinceEpoch(), expectedMs);
        // The result is in local time even when the text named UTC or another offset; only the
        // instant is taken from the text.
        QCOMPARE(result->timeSpec(), Qt::LocalTime);
    }

    void toColor_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("has");
        QTest::addColumn<quint32>("argb");
        QTest::newRow("decimal text") << QByteArray(R"("4278297071")") << true << 0xFF01A1EFu;
        QTest::newRow("hexadecimal text") << QByteArray(R"("0xFF01A1EF")") << true << 0xFF01A1EFu;
        // 8573264367 is 0x1FF01A1EF. Dropping the bit above the low 32 leaves 0xFF01A1EF, the same
        // colour as in the other rows.
        QTest::newRow("low 32 bits") << QByteArray(R"("8573264367")") << true << 0xFF01A1EFu;
        // Accepted so that one lesson's colour form cannot empty a whole timetable.
        QTest::newRow("number") << QByteArray("4278297071") << true << 0xFF01A1EFu;
        QTest::newRow("not a number") << QByteArray(R"("blue")") << false << 0u;
        // A decimal is refused here, whereas toInt() cuts 12.9 to 12: a colour with a fraction is
        // no colour.
        QTest::newRow("decimal") << QByteArray("1.5") << false << 0u;
    }
    void toColor()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, has);
        QFETCH(quint32, argb);
        ConsoleCapture console;
        const auto result = JsonConvert::convert<QColor>(jsonConvertJson(input.constData()));
        QCOMPARE(result.has_value(), has);
        if (has)
            QCOMPARE(result->rgba(), argb);
        QCOMPARE(console.any(QStringLiteral("asT<Color> ")), !has);
    }

    void registeredRecordsByName()
    {
        const QJsonValue object = jsonConvertJson(R"({"id":"7","title":"钢琴","memberIds":["1","2"]})");
        const auto lesson = JsonConvert::convert<SampleLesson>(object);
        QVERIFY(lesson);
        QCOMPARE(lesson->id, 7);
        QCOMPARE(lesson->title, QStringLiteral("钢琴"));
        // List elements are converted one by one by the same lenient rules, so ids sent as text
        // become numbers.
        QCOMPARE(lesson->memberIds, (QList<qint64>{1, 2}));

        ConsoleCapture console;
        // A list where a single record is asked for is not unwrapped: it gives nothing and one
        // console line with the type's name.
        QVERIFY(!JsonConvert::fromJsonAsT<SampleLesson>(jsonConvertJson(R"([{"id":1}])")));
        QCOMPARE(console.lines(), QStringList{QStringLiteral("SampleLesson not found")});

        // Asking for a list type converts the elements through the registered record, so the list
        // type needs no registration of its own.
        const auto lessons = JsonConvert::fromJsonAsT<QList<SampleLesson>>(
            jsonConvertJson(R"([{"id":1,"title":"a"},{"id":"2","title":"b"}])"));
        QVERIFY(lessons);
        QCOMPARE(lessons->size(), 2);
        QCOMPARE(lessons->at(0).title, QStringLiteral("a"));
        QCOMPARE(lessons->at(1).id, 2);
    }

    void typesOutsideTheRegistry()
    {
        ConsoleCapture console;
        QVERIFY(!JsonConvert::fromJsonAsT<QList<QJsonObject>>(jsonConvertJson(R"([{"id":1}])")));
        // The three failing calls add one line each, in order. value(n) gives an empty string for
        // a line that is missing, so the comparison fails cleanly instead of reading out of range.
        QCOMPARE(console.lines().value(0), QStringLiteral("List<Map<String, dynamic>> not found"));

        // The mismatch is the other way round here: a list is asked for and a single object is
        // given. The object is not wrapped into a list of one.
        QVERIFY(!JsonConvert::convert<QList<SampleLesson>>(jsonConvertJson(R"({"id":1})")));
        QCOMPARE(console.lines().value(1),
                 QStringLiteral("asT<List<SampleLesson>> List<SampleLesson> unimplemented,you can "
                                "try running the app again"));

        QVERIFY(!JsonConvert::convert<LooseRecord>(jsonConvertJson(R"({})")));
        QVERIFY(console.lines().value(2).startsWith(QStringLiteral("asT<LooseRecord> LooseRecord unimplemented")));

        // Plain maps and lists pass as they are.
        QCOMPARE(JsonConvert::fromJsonAsT<QJsonArray>(jsonConvertJson("[1,{}]"))->size(), 2);
        QCOMPARE(JsonConvert::fromJsonAsT<QJsonObject>(jsonConvertJson(R"({"a":1})"))->value(u"a"), 1);
    }

    // A record that cannot be read is nothing on its own and fails any list it is in.
    void unreadableRecords_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("required field missing") << QByteArray(R"({"title":"a"})");
        QTest::newRow("required field unreadable") << QByteArray(R"({"id":"x"})");
        QTest::newRow("list field not a list") << QByteArray(R"({"id":1,"memberIds":"1,2"})");
        QTest::newRow("list element unreadable") << QByteArray(R"({"id":1,"memberIds":["1","x"]})");
        QTest::newRow("colour unreadable") << QByteArray(R"({"id":1,"color":"blue"})");
    }
    void unreadableRecords()
    {
        QFETCH(QByteArray, record);
        ConsoleCapture console;
        QVERIFY(!JsonConvert::convert<SampleLesson>(jsonConvertJson(record.constData())));
        QVERIFY(console.any(QStringLiteral("asT<SampleLesson> ")));

        // A good record comes first, so the error shows that the list fails as a whole instead of
        // coming back shortened by its bad element.
        const QByteArray list = "[{\"id\":1}," + record + "]";
        QVERIFY_THROWS_EXCEPTION(JsonConvertError,
                                 JsonConvert::fromJsonAsT<QList<SampleLesson>>(jsonConvertJson(list.constData())));
        // 5 is not even a map, and it fails the list in the same way as a record with bad fields.
        QVERIFY_THROWS_EXCEPTION(JsonConvertError,
                                 JsonConvert::fromJsonAsT<QList<SampleLesson>>(jsonConvertJson(R"([{"id":1}, 5])")));
    }

    void fieldsKeepTheirDefaultsWhenNothingConverts()
    {
        // Null and unreadable values are mixed here: the null title and list keep their defaults,
        // the texts "soon" and "many" leave their optionals empty, and the colour, which is
        // absent, keeps its default too.
        const auto lesson = JsonConvert::convert<SampleLesson>(
            jsonConvertJson(R"({"id":1,"title":null,"startTime":"soon","hours":"many","memberIds":null})"));
        QVERIFY(lesson);
        QCOMPARE(lesson->title, QStringLiteral("untitled"));
        QVERIFY(!lesson->start);
        QVERIFY(!lesson->hours);
        QCOMPARE(lesson->color.rgba(), 0xFF01A1EFu);
        QVERIFY(lesson->memberIds.isEmpty());
    }

    // Maps read one after another with other keys at the same places, or the same keys at
    // other places, each give their own values; a large map is read by lookups.
    void readerTakesEachMapsOwnKeys()
    {
        const auto read = [](const char *text) {
            JsonFieldReader in(jsonConvertJson(text).toObject());
            QStringList values;
            // The same five keys are asked for in the same order each time, and a key that the map
            // lacks shows as "-". A value left over from an earlier map would appear in place of a
            // dash.
            for (const QStringView key : {u"a", u"b", u"c", u"aa", u"k40"})
                values << in.read<QString>(key).value_or(QStringLiteral("-"));
            return values.join(u' ');
        };
        QCOMPARE(read(R"({"a":"1","b":"2"})"), QStringLiteral("1 2 - - -"));
        QCOMPARE(read(R"({"a":"3","c":"4"})"), QStringLiteral("3 - 4 - -"));
        // "aa" now sits first, where "a" was in the maps before. Matching by place or by the first
        // letter alone would give 5 for "a".
        QCOMPARE(read(R"({"aa":"5","b":"6"})"), QStringLiteral("- 6 - 5 -"));
        QCOMPARE(read(R"({"b":"7"})"), QStringLiteral("- 7 - - -"));
        // With the extra "a" this map has 61 entries, far more than the small ones above, and an
        // absent key must still give nothing.
        QJsonObject large;
        for (int i = 0; i < 60; ++i)
            large.insert(QStringLiteral("k%1").arg(i), QString::number(i));
        large.insert(u"a", QStringLiteral("8"));
        JsonFieldReader in(large);
        QCOMPARE(in.read<QString>(u"k40"), QStringLiteral("40"));
        QCOMPARE(in.read<QString>(u"a"), QStringLiteral("8"));
        QVERIFY(!in.read<QString>(u"b"));
    }

    void nestedReadersKeepTheirOwnKeys()
    {
        // Twelve levels, deeper than the readers keep keys for.
        QJsonObject node;
        // The tree is built from the leaf at depth 11 outwards to the root at depth 0, since each
        // level needs the finished node below it.
        for (int depth = 11; depth >= 0; --depth) {
            QJsonObject outer;
            outer.insert(u"name", QStringLiteral("n%1").arg(depth));
            // QJsonObject keeps its keys sorted, so the filler fields stand between "children" and
            // "name" and move the latter: it is the second key at depth 0 and the fifth at depth
            // 3.
            for (int i = 0; i < depth % 4; ++i)
                outer.insert(QStringLiteral("f%1").arg(i), i);
            if (depth < 11)
                outer.insert(u"children", QJsonArray { node, node });
            node = outer;
        }
        const auto root = JsonConvert::convert<SampleNode>(node);
        QVERIFY(root);
        QStringList names;
        // The walk follows the last child, which is read after its sibling, so keys spoilt by the
        // sibling's reader would show in the names.
        for (const SampleNode *at = &*root; at; at = at->children.isEmpty() ? nullptr : &at->children.last()) {
            names << at->name;
            QCOMPARE(at->children.size(), at->name == u"n11" ? 0 : 2);
        }
        QCOMPARE(names.join(u' '), QStringLiteral("n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11"));
    }

    // Times repeated within a reply each read as their own instant in local time, and the
    // next reply follows a zone changed in between.
    void timesRepeatedInAReply()
    {
        // The draws cover four days from 8 March 2024, with the New York clock change on 10 March
        // inside them, so the offset differs between instants of one reply.
        const qint64 first = QDateTime(QDate(2024, 3, 8), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        QList<qint64> instants;
        QJsonArray lessons;
        // The fixed seed gives the same instants in each run, so a failure can be repeated.
        QRandomGenerator random(19);
        for (int i = 0; i < 3000; ++i) {
            // 1500 instants at random over days with a daylight-saving change in New York,
            // each twice.
            const qint64 ms = i < 1500 ? first + qint64(random.bounded(4 * 24 * 3600 * 1000))
                                       : instants[i - 1500];
            instants << ms;
            lessons.append(QJsonObject { { QStringLiteral("id"), i }, { QStringLiteral("startTime"), ms } });
        }
        // The list goes through ApiResponse in its usual envelope, because the repeated times are
        // to be read as parts of one reply.
        const QJsonObject reply { { QStringLiteral("code"), 0 }, { QStringLiteral("data"), lessons } };
        const auto readAll = [&] {
            const auto read = ApiResponse<QList<SampleLesson>>::fromJson(reply);
            QVERIFY(read.data && read.data->size() == instants.size());
            for (qsizetype i = 0; i < instants.size(); ++i) {
                const QDateTime expected = QDateTime::fromMSecsSinceEpoch(instants[i], Qt::LocalTime);
                const std::optional<QDateTime> &start = read.data->at(i).start;
                QVERIFY(start);
                // Comparing two QDateTime values would compare instants only. The text shows the
                // local clock time, so a wrong offset is caught as well.
                if (start->toString(Qt::ISODate) != expected.toString(Qt::ISODate))
                    QFAIL(qPrintable(start->toString(Qt::ISODate) + QStringLiteral(" for ")
                                     + expected.toString(Qt::ISODate)));
            }
        };
        readAll();
        // The same reply is read again in another zone. Clock times remembered from the first pass
        // would now be wrong for all these instants.
        qputenv("TZ", "America/New_York");
        tzset();
        // A failed check inside the lambda returns from the lambda only, so the test goes on. This
        // skips the second pass, and the zone below is still put back.
        if (!QTest::currentTestFailed())
            readAll();
        // The tests that follow count on Shanghai time, for example where 10:00 local is expected
        // for a given number of milliseconds.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void writerForm()
    {
        SampleLesson lesson;
        lesson.id = 1234567890123456789LL;
        lesson.start = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        const QJsonObject written = lesson.toJson();
        // Ids stay exact through the text.
        const QByteArray text = QJsonDocument(written).toJson(QJsonDocument::Compact);
        QVERIFY2(text.contains("\"id\":1234567890123456789"), text.constData());
        // The time is written in UTC with milliseconds and a Z, which lets it be read back in any
        // zone.
        QCOMPARE(written.value(u"startTime").toString(), QStringLiteral("2024-05-01T10:00:00.000Z"));
        QCOMPARE(written.value(u"color").toInteger(), qint64(0xFF01A1EF));
        // An empty optional is written as an explicit null; a key left out would read as
        // undefined, and isNull() would be false for it.
        QVERIFY(written.value(u"hours").isNull());
        QCOMPARE(written.value(u"memberIds"), QJsonValue(QJsonArray()));

        const auto back = JsonConvert::convert<SampleLesson>(
            QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(back->id, lesson.id);
        QCOMPARE(back->start->toMSecsSinceEpoch(), lesson.start->toMSecsSinceEpoch());
    }

    // Whatever is read can be written and read back; a time outside that range is written
    // as null, never as a text no reader takes.
    void datesReadAreWrittenBack_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<bool>("written");
        QTest::newRow("first day") << QDateTime(QDate(1, 1, 1), QTime(0, 0)) << true;
        QTest::newRow("last moment") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)) << true;
        QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), QTime(0, 0)) << false;
        // QDate has no year 0, so 31 December of year -1 is the day directly before the first
        // writable one.
        QTest::newRow("before year 1") << QDateTime(QDate(-1, 12, 31), QTime(0, 0)) << false;
    }
    void datesReadAreWrittenBack()
    {
        QFETCH(QDateTime, start);
        QFETCH(bool, written);
        SampleLesson lesson;
        lesson.id = 1;
        lesson.start = start;
        const QJsonValue text = lesson.toJson().value(u"startTime");
        QCOMPARE(text.isString(), written);
        if (!written) {
            QVERIFY(text.isNull());
            return;
        }
        const auto back = JsonConvert::convert<QDateTime>(text);
        QVERIFY(back);
        // Years 1 and 9999 must come back as the same moment, which covers the zone conversion at
        // both ends of the range.
        QCOMPARE(*back, start);
    }

    // A value that fails conversion may be a secret: the console names its kind and size.
    void failuresNeverPrintTheValue()
    {
        const QString secret = QStringLiteral("s3cr3t-t0ken");
        ConsoleCapture console;
        QVERIFY(!JsonConvert::convert<SampleLesson>(QJsonValue(secret)));
        QVERIFY(!JsonConvert::convert<double>(QJsonValue(secret)));
        QVERIFY(!JsonConvert::convert<QColor>(QJsonValue(secret)));
        // The value sits inside a record this time, so the message for the record must not quote
        // the field that failed.
        QVERIFY(!JsonConvert::convert<SampleLesson>(
            QJsonObject { { QStringLiteral("id"), 1 }, { QStringLiteral("color"), secret } }));
        QVERIFY_THROWS_EXCEPTION(JsonConvertError,
            JsonConvert::fromJsonAsT<QList<SampleLesson>>(QJsonArray { secret }));
        // The five failing calls leave four console lines in all, and each must give the length,
        // 12, without the text itself.
        QCOMPARE(console.lines().size(), 4);
        for (const QString &line : console.lines()) {
            QVERIFY2(!line.contains(secret), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("text of 12 characters")), qPrintable(line));
        }
    }

    // The converter in use decides date-times and colours: a plain JsonConvert reads only ISO
    // text and no colours; MyJsonConvert, the one in use from the start, adds the rest.
    void converterInUseDecidesDatesAndColours()
    {
        // These are 2024-01-01 10:00 in Shanghai as milliseconds, and 0xFF0000FF, opaque blue, as
        // a decimal number.
        const QJsonValue millis(qint64(1704074400000));
        const QJsonValue iso(QStringLiteral("2024-01-01T10:00:00"));
        const QJsonValue argb(QStringLiteral("4278190335"));
        QCOMPARE(JsonConvert::convert<QDateTime>(millis), QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
        QCOMPARE(JsonConvert::convert<QColor>(argb), QColor(0, 0, 255));

        // A new converter brings its own collection, so the sample records registered in
        // initTestCase() are gone from here on.
        setJsonConvert(std::make_unique<JsonConvert>(std::make_unique<JsonConvertClassCollection>()));
        QVERIFY(!JsonConvert::convert<QDateTime>(millis));
        QCOMPARE(JsonConvert::convert<QDateTime>(iso), QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
        QVERIFY(!JsonConvert::convert<QColor>(argb));
        // A fresh collection already knows the application's own records; only types made for the
        // tests have to be added.
        QVERIFY(JsonConvert::collection().contains(QStringLiteral("NewLessonEntity")));

        setJsonConvert(std::make_unique<MyJsonConvert>(std::make_unique<JsonConvertClassCollection>()));
        QCOMPARE(JsonConvert::convert<QDateTime>(millis), QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
        // The samples are registered again because the collection was replaced twice, and a test
        // added after this one would otherwise not find them.
        JsonConvert::collection().add<SampleLesson>();
        JsonConvert::collection().add<SampleNode>();
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestJsonConvert)
#include "tst_json_convert.moc"
