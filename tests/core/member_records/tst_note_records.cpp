// Lesson tags (strict reading, colours, the short mark) and lesson-note media items.
#include "test_registry.h"
#include "core/bean/note/lesson_note_media_item.h"
#include "core/bean/note/lesson_tag.h"
#include "core/json/json_convert_error.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Unreadable text gives an empty object, so a mistyped row would test the defaults and not the
// field it is meant to spoil.
QJsonObject noteRecordsObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// One line each: moc takes "//" in a raw string that spans lines for a comment.
const QByteArray fullTag
    = R"({"id":"t1","label":"试听","icon":null,"color":"#16A34A","textColor":"#000000","isDefault":true,"order":2})";
// The id is a number and the duration is text; mediaItemFields() expects both to be converted,
// where a lesson tag refuses a number as its id.
const QByteArray fullMedia
    = R"({"id":9001,"mediaUrl":"https://cdn.example/a.mp4","durationSeconds":"42","auditStatus":0,"clientRequestId":null})";
} // namespace

// The two records read differently: a lesson tag throws JsonConvertError on a wrong type, while a
// media item converts the value or falls back to a default.
class TestNoteRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tagRoundTrip()
    {
        const LessonTag tag = LessonTag::fromJson(noteRecordsObject(fullTag));
        QCOMPARE(tag.label, QStringLiteral("试听"));
        QVERIFY(!tag.icon);
        QVERIFY(tag.isDefault);
        QCOMPARE(tag.order, 2);
        // Six digits carry no alpha, so the colour becomes fully opaque: 16A34A reads as FF16A34A.
        QCOMPARE(tag.getColor()->rgba(), 0xFF16A34Au);

        const QJsonObject written = tag.toJson();
        // An unset icon is still written, as null, so the object has its seven keys.
        QCOMPARE(written.keys().size(), 7);
        QVERIFY(written.value(u"icon").isNull());
        // Compares the JSON and not the tags, because tags with the same id can be equal although
        // other fields differ, as shown at the end of this test.
        QCOMPARE(LessonTag::fromJson(written).toJson(), written);

        const LessonTag bare = LessonTag::fromJson(noteRecordsObject(R"({"id":"t2"})"));
        QCOMPARE(bare.color, QStringLiteral("#2563EB"));
        QCOMPARE(bare.textColor, QStringLiteral("#FFFFFF"));
        QVERIFY(!bare.isDefault);
        QCOMPARE(bare.order, 0);

        // Only the label is changed, and the tags still compare equal, so equality cannot be used
        // to detect an edited label.
        LessonTag same = bare;
        same.label = QStringLiteral("另一个");
        QVERIFY(same == bare);
    }

    // A null icon or a missing field is accepted above; a value of the wrong type is not, even
    // text that could be read as the number or flag.
    void tagOfTheWrongType_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("id as a number") << QByteArray(R"({"id":5})");
        QTest::newRow("order as text") << QByteArray(R"({"order":"1"})");
        QTest::newRow("flag as text") << QByteArray(R"({"isDefault":"true"})");
        QTest::newRow("label as a number") << QByteArray(R"({"label":3})");
    }
    void tagOfTheWrongType()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonConvertError, LessonTag::fromJson(noteRecordsObject(json)));
    }

    // When no colour is expected, the last column is only a filler and is not compared.
    void hexToColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("has");
        QTest::addColumn<quint32>("argb");
        QTest::newRow("six digits") << "#2563EB" << true << 0xFF2563EBu;
        // With eight digits the first two are the alpha, so this colour is half transparent.
        QTest::newRow("eight digits") << "#802563EB" << true << 0x802563EBu;
        QTest::newRow("without #") << "2563EB" << true << 0xFF2563EBu;
        // Short forms are not widened as in CSS: the digits are read as one number, so FFF becomes
        // 00000FFF with an alpha of 0.
        QTest::newRow("three digits") << "#FFF" << true << 0x00000FFFu;
        QTest::newRow("not hexadecimal") << "#GG0000" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
    }
    void hexToColor()
    {
        QFETCH(QString, text);
        QFETCH(bool, has);
        QFETCH(quint32, argb);
        const auto color = LessonTag::hexToColor(text);
        QCOMPARE(color.has_value(), has);
        if (has)
            QCOMPARE(color->rgba(), argb);
    }

    // The mark is the first character as a reader sees it, which may span several code units.
    // Cutting after one QChar would break each row except the Chinese one.
    void displayChar_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("mark");
        QTest::newRow("chinese") << QStringLiteral("请假") << QStringLiteral("请");
        QTest::newRow("flag") << QStringLiteral("🇨🇳中国") << QStringLiteral("🇨🇳");
        // Three emoji held together by two joiners, eight UTF-16 units in all, count as one mark.
        QTest::newRow("family") << QStringLiteral("👨‍👩‍👧家")
                                << QStringLiteral("👨‍👩‍👧");
        QTest::newRow("combining accent")
            << QStringLiteral("e\u0301t") << QStringLiteral("e\u0301");
    }
    void displayChar()
    {
        QFETCH(QString, label);
        QFETCH(QString, mark);
        LessonTag tag;
        tag.label = label;
        QCOMPARE(tag.displayChar(), mark);
        // A label that is present but empty and one that is unset, as after the reset() below,
        // both give no mark.
        tag.label = QString();
        QVERIFY(!tag.displayChar());
        tag.label.reset();
        QVERIFY(!tag.displayChar());
    }

    void mediaItem_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("mediaType");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("signFailed");
        QTest::newRow("video as text") << QByteArray(R"({"mediaType":"1","section":"homework"})")
                                       << qint64(1) << "homework" << false;
        QTest::newRow("video as 1.0")
            << QByteArray(R"({"mediaType":1.0})") << qint64(1) << "content" << false;
        // A fraction is not cut down to 1: it counts as unreadable and gives 0. A null section
        // falls back to content, as a missing one does.
        QTest::newRow("fraction") << QByteArray(R"({"mediaType":1.5,"section":null})") << qint64(0)
                                  << "content" << false;
        QTest::newRow("unreadable")
            << QByteArray(R"({"mediaType":"video"})") << qint64(0) << "content" << false;
        QTest::newRow("sign failed")
            << QByteArray(R"({"urlSignFailed":true})") << qint64(0) << "content" << true;
        // Only a JSON true sets the flag. The text "true" leaves it false without throwing, unlike
        // isDefault of a lesson tag.
        QTest::newRow("sign failed as text")
            << QByteArray(R"({"urlSignFailed":"true"})") << qint64(0) << "content" << false;
    }
    void mediaItem()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, mediaType);
        QFETCH(QString, section);
        QFETCH(bool, signFailed);
        const auto item = LessonNoteMediaItem::fromJson(noteRecordsObject(json));
        QCOMPARE(item.mediaType, mediaType);
        QCOMPARE(item.section, section);
        QCOMPARE(item.urlSignFailed, signFailed);
    }

    void mediaItemFields()
    {
        const auto item = LessonNoteMediaItem::fromJson(noteRecordsObject(fullMedia));
        QCOMPARE(item.id, QStringLiteral("9001"));
        QCOMPARE(item.mediaUrl, QStringLiteral("https://cdn.example/a.mp4"));
        QCOMPARE(item.durationSeconds, 42);
        QCOMPARE(item.clientRequestId, QString());
        QVERIFY(!item.localPath);
        // Progress is 0 although the status below is uploaded, so a finished upload cannot be told
        // from the progress of an item read from JSON.
        QCOMPARE(item.uploadProgress, 0.0);
        QCOMPARE(item.uploadStatus, LessonNoteMediaItem::UploadStatus::uploaded);
        // An absent id is left unset, so callers have to check for it before use.
        QVERIFY(!LessonNoteMediaItem::fromJson({}).id);
    }
};

// The moc include must stay below the class, since moc's code needs the full definition.
KESTROVA_TEST_GUILESS_MAIN(TestNoteRecords)
#include "tst_note_records.moc"
