// Students, student tags and their palette, the older student record and its index letter.
#include "test_registry.h"
#include "core/bean/member/member.h"
#include "core/bean/member/member_hour_update.h"
#include "core/bean/member/member_tag.h"
#include "core/bean/member/new_member_entity.h"
#include "core/bean/member/pinyin_initial.h"
#include "core/bean/member/refresh_member.h"
#include "core/bean/member/student_event.h"
#include "core/json/json_convert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Turns JSON texts into students, tags and older student records, and checks which input is
// accepted, replaced by a default or refused, and what is written back. The student tests start
// from one good reply, studentReply, and studentWith changes a single key of it, so a failing row
// points at that key. This function parses the texts and aborts the run on broken JSON, which
// keeps a typing error in a fixture from looking like a fault of the reader. The tests share no
// changing state and can run in any order.
QJsonObject memberObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", text.constData());
    return document.object();
}

// One element of the student list as the server sends it.
const QByteArray studentReply = R"({
    "id": "1001", "name": "王小明", "user_id": 77, "color": "4278297071",
    "address": "北京", "status": 1, "addTime": 1714557600000, "mobile": "13800000000",
    "total": 12.5, "process": 2.0, "tagIndex": "W", "state": 0, "tags": [3, "t9"]
})";

// An undefined value removes the key, while a null value keeps the key and sets it to null. The
// tables below use both, since a missing key and a null one are separate cases for a reader.
QJsonObject studentWith(const char *key, const QJsonValue &value)
{
    // Parsed anew on each call, so a change made for one row cannot reach the next.
    QJsonObject json = memberObject(studentReply);
    if (value.isUndefined())
        json.remove(QLatin1String(key));
    else
        json.insert(QLatin1String(key), value);
    return json;
}
} // namespace

class TestMember : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAStudent()
    {
        const Member member = Member::fromMap(memberObject(studentReply));
        QCOMPARE(member.id, QStringLiteral("1001"));
        QCOMPARE(member.name, QStringLiteral("王小明"));
        QCOMPARE(member.userId, 77);
        // The text 4278297071 is 0xFF01A1EF: full alpha, then red 01, green A1 and blue EF.
        QCOMPARE(member.color.rgba(), 0xFF01A1EFu);
        QCOMPARE(member.addTime, 1714557600000LL);
        QCOMPARE(member.total, 12.5);
        QCOMPARE(member.process, 2.0);
        QCOMPARE(member.tagIndex, QStringLiteral("W"));
        // The reply mixes the number 3 with the text "t9". Both become text, in the same order.
        QCOMPARE(member.tagIds, (QStringList { QStringLiteral("3"), QStringLiteral("t9") }));
        // This flag and the amount are not in the reply and have to start from their defaults.
        QVERIFY(!member.showIndexHeader);
        QCOMPARE(member.amount, 0.0);
    }

    void writesTheRequestBody()
    {
        Member member = Member::fromMap(memberObject(studentReply));
        member.amount = 300;
        const QJsonObject body = member.toMap();
        QCOMPARE(body.keys().size(), 14);
        // The user id is read from user_id but written as userId, so the request body cannot
        // simply be read back with fromMap.
        QCOMPARE(body.value(u"userId").toInteger(), 77);
        QVERIFY(!body.contains(u"user_id"));
        // Read from text, written back as the same ARGB value in a number.
        QCOMPARE(body.value(u"color").toInteger(), qint64(0xFF01A1EF));
        QCOMPARE(body.value(u"amount").toDouble(), 300.0);
        QCOMPARE(body.value(u"tags").toArray(),
            (QJsonArray { QStringLiteral("3"), QStringLiteral("t9") }));

        const QJsonObject bare = Member(QStringLiteral("新同学")).toMap();
        // The same number of keys as for a full student: unset values are written as null and not
        // left out.
        QCOMPARE(bare.keys().size(), 14);
        // This also proves that each key is there, because a missing key gives an undefined value,
        // for which isNull() is false.
        for (const char *key :
            { "id", "userId", "addTime", "address", "mobile", "status", "state" })
            QVERIFY2(bare.value(QLatin1String(key)).isNull(), key);
        QCOMPARE(bare.value(u"tagIndex").toString(), QStringLiteral("★"));
        QCOMPARE(bare.value(u"tags").toArray(), QJsonArray());
        // A student without a colour of its own gets the same one the fixture uses.
        QCOMPARE(bare.value(u"color").toInteger(), qint64(0xFF01A1EF));
    }

    void lenientWhereItMustBe_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QJsonValue>("value");
        // Each row gives both results, so it also shows that changing one key leaves the other
        // value alone: 12.5 hours and two tags are what the fixture holds.
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("tagCount");
        QTest::newRow("whole hours") << QByteArray("total") << QJsonValue(10) << 10.0 << 2;
        QTest::newRow("hours with a decimal")
            << QByteArray("total") << QJsonValue(10.0) << 10.0 << 2;
        QTest::newRow("hours null")
            << QByteArray("total") << QJsonValue(QJsonValue::Null) << 0.0 << 2;
        QTest::newRow("hours absent")
            << QByteArray("total") << QJsonValue(QJsonValue::Undefined) << 0.0 << 2;
        QTest::newRow("no tags") << QByteArray("tags") << QJsonValue(QJsonValue::Undefined) << 12.5
                                 << 0;
        QTest::newRow("tags null")
            << QByteArray("tags") << QJsonValue(QJsonValue::Null) << 12.5 << 0;
        QTest::newRow("optional id null")
            << QByteArray("id") << QJsonValue(QJsonValue::Null) << 12.5 << 2;
    }
    void lenientWhereItMustBe()
    {
        QFETCH(QByteArray, key);
        QFETCH(QJsonValue, value);
        QFETCH(double, total);
        QFETCH(int, tagCount);
        const Member member = Member::fromMap(studentWith(key.constData(), value));
        QCOMPARE(member.total, total);
        QCOMPARE(member.tagIds.size(), tagCount);
    }

    void strictOtherwise_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QJsonValue>("value");
        // The star that a new Member starts with is no fallback here: a reply without this key is
        // refused.
        QTest::newRow("no tagIndex") << QByteArray("tagIndex") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no name") << QByteArray("name") << QJsonValue(QJsonValue::Null);
        // The right value in the wrong type. The colour has to arrive as text, although toMap
        // writes it as a number.
        QTest::newRow("color as a number") << QByteArray("color") << QJsonValue(qint64(4278297071));
        QTest::newRow("color not an integer")
            << QByteArray("color") << QJsonValue(QStringLiteral("blue"));
        QTest::newRow("hours as text") << QByteArray("process") << QJsonValue(QStringLiteral("2"));
        // A fraction is refused and not cut down to 7.
        QTest::newRow("user id with a fraction") << QByteArray("user_id") << QJsonValue(7.5);
        QTest::newRow("state as text") << QByteArray("state") << QJsonValue(QStringLiteral("1"));
        // The student's own id has to be text, while the ids in its tag list may be numbers.
        QTest::newRow("id as a number") << QByteArray("id") << QJsonValue(1001);
        QTest::newRow("tags not a list") << QByteArray("tags") << QJsonValue(QStringLiteral("3,9"));
    }
    void strictOtherwise()
    {
        QFETCH(QByteArray, key);
        QFETCH(QJsonValue, value);
        // Passes only for JsonConvertError. No exception, or one of another type, fails the row.
        QVERIFY_THROWS_EXCEPTION(
            JsonConvertError, Member::fromMap(studentWith(key.constData(), value)));
    }

    void equalityByIdOnly()
    {
        Member a(QStringLiteral("甲"));
        Member b(QStringLiteral("乙"));
        // Two new students count as equal whatever their names are, so a search in a list by ==
        // cannot tell them apart before they have ids.
        QVERIFY(a == b); // neither has an id
        a.id = QStringLiteral("1");
        // An id on one side only is enough to make them differ.
        QVERIFY(a != b);
        b.id = QStringLiteral("1");
        QVERIFY(a == b);
    }

    void travelsInAVariant()
    {
        Member member(QStringLiteral("甲"));
        member.id = QStringLiteral("9");
        const QVariant event = QVariant::fromValue(StudentEvent { member });
        QCOMPARE(event.value<StudentEvent>().member.name, QStringLiteral("甲"));
        QCOMPARE(QVariant::fromValue(RefreshMember { member }).value<RefreshMember>().member.id,
            QStringLiteral("9"));
        // The last value is the one read back as process below, so the order of the fields matters
        // in this short form.
        const QList<MemberHourUpdate> updates { { QStringLiteral("9"), 20, 3.5 } };
        const auto back = QVariant::fromValue(updates).value<QList<MemberHourUpdate>>();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().process, 3.5);
    }

    void tagReadsLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("colorKey");
        QTest::addColumn<int>("sortOrder");
        QTest::newRow("plain") << QByteArray(
            R"({"id":"a","label":"周末班","colorKey":"red","sortOrder":3})")
                               << "a"
                               << "red" << 3;
        // A number as id becomes text, text as order becomes a number, and the missing colour key
        // falls back to blue.
        QTest::newRow("order as text") << QByteArray(R"({"id":5,"sortOrder":"12"})") << "5"
                                       << "blue" << 12;
        QTest::newRow("order empty text") << QByteArray(R"({"sortOrder":""})") << ""
                                          << "blue" << 0;
        // A fraction gives 0 and is neither cut to 3 nor refused, unlike the user id of a student.
        QTest::newRow("order with a fraction") << QByteArray(R"({"sortOrder":3.5})") << ""
                                               << "blue" << 0;
        QTest::newRow("nulls") << QByteArray(R"({"id":null,"colorKey":null,"sortOrder":null})")
                               << ""
                               << "blue" << 0;
    }
    void tagReadsLeniently()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(QString, colorKey);
        QFETCH(int, sortOrder);
        const MemberTag tag = MemberTag::fromJson(memberObject(json));
        QCOMPARE(tag.id, id);
        QCOMPARE(tag.colorKey, colorKey);
        QCOMPARE(tag.sortOrder, sortOrder);
        // Writes the cleaned-up tag and reads it again. Values that came from a fallback have to
        // survive that unchanged.
        const MemberTag back = MemberTag::fromJson(tag.toJson());
        QCOMPARE(back.sortOrder, sortOrder);
        QCOMPARE(back.colorKey, colorKey);
    }

    void tagColours()
    {
        QCOMPARE(memberTagColors().size(), 8);
        // The first entry is also the colour that unknown keys get in the loop below.
        QCOMPARE(memberTagColors().first().key, QStringLiteral("blue"));
        MemberTag tag;
        tag.colorKey = QStringLiteral("purple");
        QCOMPARE(tag.bgColor().rgba(), 0xFFF5F0FEu);
        QCOMPARE(tag.inkColor().rgba(), 0xFF7C3AEDu);
        // Keys are matched with their letter case, so "Blue" is as unknown as "orange". It still
        // shows blue, but through the fallback.
        for (const char *unknown : { "Blue", "orange", "" }) {
            tag.colorKey = QLatin1String(unknown);
            QCOMPARE(tag.inkColor().rgba(), 0xFF2563EBu);
        }
    }

    void indexLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("common") << QStringLiteral("张三") << QStringLiteral("Z");
        // This character is read zeng as a surname and ceng elsewhere. The rows down to M hold
        // surnames with a reading of their own, and the letter has to follow that one: shan and
        // not dan, qiu and not chou.
        QTest::newRow("曾") << QStringLiteral("曾小贤") << QStringLiteral("Z");
        QTest::newRow("单") << QStringLiteral("单田芳") << QStringLiteral("S");
        QTest::newRow("仇") << QStringLiteral("仇英") << QStringLiteral("Q");
        QTest::newRow("翟") << QStringLiteral("翟天临") << QStringLiteral("Z");
        // Both readings of this one, piao and pu, start with P, so the row fixes the letter but
        // not which reading was used.
        QTest::newRow("朴") << QStringLiteral("朴树") << QStringLiteral("P");
        QTest::newRow("覃") << QStringLiteral("覃海洋") << QStringLiteral("Q");
        QTest::newRow("缪") << QStringLiteral("缪杰") << QStringLiteral("M");
        QTest::newRow("latin") << QStringLiteral("alice") << QStringLiteral("A");
        // The accent is dropped, so the name is filed under the plain letter.
        QTest::newRow("accented") << QStringLiteral("Émile") << QStringLiteral("E");
        // A name that does not start with a letter goes under #, and so does an empty one.
        QTest::newRow("digit") << QStringLiteral("1号") << QStringLiteral("#");
        QTest::newRow("empty") << QString() << QStringLiteral("#");
    }
    void indexLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(PinyinInitial::of(name), letter);
    }

    void olderStudentRecord()
    {
        // The type has to be known to JsonConvert by this name.
        QVERIFY(JsonConvert::collection().contains(QStringLiteral("NewMemberEntity")));
        const auto entity = JsonConvert::convert<NewMemberEntity>(memberObject(
            R"({"id":5,"name":"周杰","tagIndex":"A","color":"4278297071","identity":{"k":1},"isDeleted":"0"})"));
        QVERIFY(entity);
        // The older record takes a number as id and turns it into text, where Member refuses it.
        QCOMPARE(entity->id, QStringLiteral("5"));
        QCOMPARE(entity->indexLetter(), QStringLiteral("Z")); // from the name, not tagIndex
        QCOMPARE(entity->identity->toObject().value(u"k").toInt(), 1);
        // The flag arrives as the text "0" and is kept as a number.
        QCOMPARE(entity->isDeleted, 0);
        QVERIFY(!entity->showIndexHeader);
        QCOMPARE(entity->toJson().value(u"color").toInteger(), qint64(0xFF01A1EF));
        // Six keys came in and twelve go out, so fields the reply did not have are written too.
        QCOMPARE(entity->toJson().keys().size(), 12);

        // An empty object is enough for this type. It gives a record with defaults where Member
        // would throw.
        const auto nameless = JsonConvert::convert<NewMemberEntity>(memberObject(R"({})"));
        QCOMPARE(nameless->indexLetter(), QStringLiteral("#"));
        // The default colour differs from the 0xFF01A1EF of a new Member.
        QCOMPARE(nameless->color.rgba(), 0xFF2196F3u);
        // A colour that is no number gives an empty result from convert and no exception, so
        // callers have to check what they get before using it.
        QVERIFY(!JsonConvert::convert<NewMemberEntity>(memberObject(R"({"color":"blue"})")));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestMember)
#include "tst_member.moc"
