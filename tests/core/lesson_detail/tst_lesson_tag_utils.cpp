// The lesson tag catalogue in the preferences and the tag string lessons carry.
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"
#include "core/util/lesson_tag_utils.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Checks the shape alone. The default ids are four to six letters long, so a match also rules
// those out.
bool isRandomId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]{8}$"));
    return pattern.match(id).hasMatch();
}

QStringList ids(const QList<LessonTag> &tags)
{
    QStringList result;
    for (const LessonTag &tag : tags)
        result.append(tag.id);
    return result;
}

QStringList labels(const QList<LessonTag> &tags)
{
    QStringList result;
    for (const LessonTag &tag : tags)
        result.append(tag.label.value_or(QStringLiteral("<none>")));
    return result;
}

// Colour, text colour, icon and order stay at the values LessonTag starts with, and encoding()
// relies on that for the text colour.
LessonTag tag(QString id, QString label, bool isDefault = false)
{
    LessonTag t;
    t.id = std::move(id);
    t.label = std::move(label);
    t.isDefault = isDefault;
    return t;
}
} // namespace

// Covers two texts. The catalogue is stored under one preference key, either as a JSON array or as
// older comma-separated items that begin with a colour digit. The tag string holds items of label,
// colour, text colour and icon split by colons, or short items that are looked up in the
// catalogue. Because of those short items, what is in storage affects the decoding tests as well.
class TestLessonTagUtils : public QObject {
    Q_OBJECT

    std::shared_ptr<StorageService> m_storage;

    // Reads the raw text past LessonTagUtils, so a test can see whether a load has rewritten it.
    QString stored() const { return m_storage->getString(LessonTagUtils::preferenceKey); }
    void store(const QString &text)
    {
        // Waits for the write to finish so that the load that follows sees the new text.
        TestEnv::await(m_storage->setString(LessonTagUtils::preferenceKey, text));
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each test function and data row. Without a global set the default labels are
        // simplified Chinese, and with fresh storage the catalogue is the default one until a test
        // stores its own.
        updateGlobalL(nullptr);
        m_storage = TestEnv::putFreshStorage();
    }

    void nothingStoredGivesTheDefaultsAndWritesNothing()
    {
        const QList<LessonTag> tags = LessonTagUtils::loadUserTags();
        QCOMPARE(ids(tags), (QStringList{ u"leave"_s, u"absent"_s, u"adjust"_s, u"safe"_s }));
        QCOMPARE(labels(tags), (QStringList{ u"假"_s, u"旷"_s, u"调"_s, u"安"_s }));
        QStringList colors;
        for (const LessonTag &t : tags) {
            QVERIFY(t.isDefault);
            QVERIFY(!t.icon);
            // The order has to equal the position in the list, counted from 0.
            QCOMPARE(t.order, tags.indexOf(t));
            colors << t.color + u'/' + t.textColor;
        }
        QCOMPARE(colors, (QStringList{ u"#94B8D4/#2C5F7A"_s, u"#DC3030/#FFFFFF"_s, u"#F0B355/#7A4E10"_s,
                                       u"#2563EB/#FFFFFF"_s }));
        // Loading the defaults must not store them; the key stays absent, unlike after the
        // conversion of older text.
        QVERIFY(!m_storage->containsKey(LessonTagUtils::preferenceKey));
    }

    void jsonCatalogue()
    {
        // An empty array is a valid catalogue without tags, whereas an absent key gives the four
        // defaults.
        store(QStringLiteral("[]"));
        QVERIFY(LessonTagUtils::loadUserTags().isEmpty());

        // Default tags take the current language's label whatever was stored.
        updateGlobalL(lookupAppLocalizations(QLocale(QStringLiteral("en"))));
        // "leave" is marked as default, so its stored label gives way to "Leave". "mine" carries
        // the same mark but is not one of the default ids, so no label is found for it and "x" is
        // dropped. The last element has no id or colours and gets an empty id, #2563EB and
        // #FFFFFF.
        store(QStringLiteral(R"([{"id":"leave","label":"请假啦","isDefault":true,"order":0},)"
                             R"({"id":"mine","label":"x","isDefault":true},)"
                             R"({"id":"k1","label":"数学","icon":"book","color":"#16A34A"},)"
                             R"({"label":"bare"}])"));
        const QList<LessonTag> tags = LessonTagUtils::loadUserTags();
        QCOMPARE(ids(tags), (QStringList{ u"leave"_s, u"mine"_s, u"k1"_s, u""_s }));
        QCOMPARE(labels(tags), (QStringList{ u"Leave"_s, u"<none>"_s, u"数学"_s, u"bare"_s }));
        QCOMPARE(tags.at(2).icon, QStringLiteral("book"));
        QCOMPARE(tags.at(3).color, QStringLiteral("#2563EB"));
        QCOMPARE(tags.at(3).textColor, QStringLiteral("#FFFFFF"));
        QVERIFY(!tags.at(3).isDefault);
    }

    void undecodableJsonGivesTheDefaultsAndIsNotRewritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bad json") << QStringLiteral("[{\"id\":");
        // One bad element discards the whole array, even the sound object in front of it.
        QTest::newRow("element not an object") << QStringLiteral("[{\"id\":\"a\"},3]");
        QTest::newRow("wrong type") << QStringLiteral("[{\"id\":\"a\",\"isDefault\":\"yes\"}]");
        QTest::newRow("order not whole") << QStringLiteral("[{\"id\":\"a\",\"order\":1.5}]");
    }
    void undecodableJsonGivesTheDefaultsAndIsNotRewritten()
    {
        QFETCH(QString, text);
        store(text);
        QCOMPARE(ids(LessonTagUtils::loadUserTags()),
                 (QStringList{ u"leave"_s, u"absent"_s, u"adjust"_s, u"safe"_s }));
        // The text is left as it was, so a catalogue that cannot be read is not overwritten by the
        // defaults.
        QCOMPARE(stored(), text);
    }

    void olderTextIsConvertedAndStoredAtOnce()
    {
        // The empty item between the commas is dropped, so five pieces give four tags. In the
        // others the first character picks the palette colour and the rest is the label: 5数学
        // becomes 数学 in #0891B2.
        store(QStringLiteral("0假,3旷,,5数学,7安"));
        const QList<LessonTag> tags = LessonTagUtils::loadUserTags();
        QCOMPARE(tags.size(), 4);
        QCOMPARE(ids(tags).mid(0, 2), (QStringList{ u"leave"_s, u"absent"_s }));
        QCOMPARE(labels(tags), (QStringList{ u"假"_s, u"旷"_s, u"数学"_s, u"安"_s }));
        QStringList colors;
        for (const LessonTag &t : tags) {
            QCOMPARE(t.order, tags.indexOf(t));
            QCOMPARE(t.textColor, QStringLiteral("#FFFFFF"));
            QVERIFY(!t.icon);
            colors << t.color;
        }
        // The digit decides even for a default tag: 假 gets #2563EB from its 0, not the #94B8D4 it
        // has in the default catalogue.
        QCOMPARE(colors, (QStringList{ u"#2563EB"_s, u"#DC3030"_s, u"#0891B2"_s, u"#EC4899"_s }));
        QVERIFY(tags.at(0).isDefault && tags.at(1).isDefault);
        QVERIFY(!tags.at(2).isDefault && isRandomId(tags.at(2).id));
        // 安 is the label of the default tag "safe", yet the conversion treats it as a custom tag
        // with a random id.
        QVERIFY(!tags.at(3).isDefault && isRandomId(tags.at(3).id));

        // The load itself has to write the converted form. Otherwise the random ids would be drawn
        // anew on the next load and would no longer match the ones returned here.
        const QJsonDocument saved = QJsonDocument::fromJson(stored().toUtf8());
        QVERIFY(saved.isArray());
        QCOMPARE(saved.array().size(), 4);
        QCOMPARE(saved.array().at(2).toObject().value(u"id").toString(), tags.at(2).id);
        // From then on the JSON form is read: same ids, no second conversion.
        QCOMPARE(ids(LessonTagUtils::loadUserTags()), ids(tags));
    }

    void olderTextEdgeItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("colors");
        // The first character is taken as the digit whatever it is, so "x" leaves an empty label,
        // and as it is no digit the first palette colour is used. "a补" below loses its "a" in the
        // same way.
        QTest::newRow("one character") << QStringLiteral("x") << QStringList{ u""_s } << QStringList{ u"#2563EB"_s };
        // No item remains after splitting, so the defaults are used. They are stored as JSON here,
        // which the last check of the test shows, while an absent key stays absent.
        QTest::newRow("only commas") << QStringLiteral(",") << QStringList{ u"假"_s, u"旷"_s, u"调"_s, u"安"_s }
                                     << QStringList{ u"#94B8D4"_s, u"#DC3030"_s, u"#F0B355"_s, u"#2563EB"_s };
        QTest::newRow("no digit") << QStringLiteral("a补") << QStringList{ u"补"_s } << QStringList{ u"#2563EB"_s };
    }
    void olderTextEdgeItems()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, colors);
        store(text);
        const QList<LessonTag> tags = LessonTagUtils::loadUserTags();
        // The fetched columns are locals named like the helper functions and hide them, so the
        // helper has to be called with a leading "::".
        QCOMPARE(::labels(tags), labels);
        QStringList actual;
        for (const LessonTag &t : tags)
            actual << t.color;
        QCOMPARE(actual, colors);
        QVERIFY(stored().startsWith(u'['));
    }

    void saveThenLoadReadsTheNewCatalogue()
    {
        LessonTag custom = tag(QStringLiteral("k1"), QStringLiteral("钢琴"));
        custom.icon = QStringLiteral("music");
        // The order 5 must come back although the tag stands at position 0, which shows that
        // loading JSON does not renumber.
        custom.order = 5;
        LessonTagUtils::saveUserTags({ custom });
        const QList<LessonTag> tags = LessonTagUtils::loadUserTags();
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.at(0).toJson(), custom.toJson());
    }

    void newIdsAreEightRandomCharacters()
    {
        QSet<QString> seen;
        // There are 36 to the power of 8 possible ids, about 2.8 million million, so a repeat
        // among 50 random ones is not to be expected.
        for (int i = 0; i < 50; ++i) {
            const QString id = LessonTagUtils::newId();
            QVERIFY2(isRandomId(id), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 50);
    }

    void encoding()
    {
        QCOMPARE(LessonTagUtils::toTagString({}), QString());
        LessonTag icon = tag(QStringLiteral("x"), QString());
        // Without a label the item starts with its colon, and without an icon it ends with one, so
        // the three colons are there in either case. Id, order and the default mark are not
        // written, so decoding cannot get them back from the item.
        icon.label.reset();
        icon.icon = QStringLiteral("fire");
        icon.color = QStringLiteral("#16A34A");
        QCOMPARE(LessonTagUtils::toTagString({ LessonTagUtils::defaultTags().at(0), icon }),
                 QStringLiteral("假:#94B8D4:#2C5F7A:,:#16A34A:#FFFFFF:fire"));
    }

    void decodingCurrentItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("textColor");
        QTest::addColumn<QString>("icon");
        const QString none = QStringLiteral("<none>");
        const QString random = QStringLiteral("<random>");
        // The id is derived from what the item holds: the label if there is one, else the icon,
        // else a random id. Missing colours become #2563EB and #FFFFFF.
        QTest::newRow("colons only") << QStringLiteral(":::") << none << random << u"#2563EB"_s << u"#FFFFFF"_s << none;
        QTest::newRow("icon only") << QStringLiteral(":#16A34A::fire") << none << u"fire"_s << u"#16A34A"_s << u"#FFFFFF"_s << u"fire"_s;
        QTest::newRow("two parts") << QStringLiteral("数学:#16A34A") << u"数学"_s << u"数学"_s << u"#16A34A"_s << u"#FFFFFF"_s << none;
        QTest::newRow("fifth part ignored") << QStringLiteral("a:#111111:#222222:star:extra") << u"a"_s << u"a"_s << u"#111111"_s << u"#222222"_s << u"star"_s;
        // 补 is turned into 调 for both label and id. The tag does not become the default "adjust":
        // it keeps its own id and the fallback colours.
        QTest::newRow("old default character") << QStringLiteral("补::") << u"调"_s << u"调"_s << u"#2563EB"_s << u"#FFFFFF"_s << none;
        // The extra colon shifts the parts by one, so "b" ends up as the colour and #FFFFFF as the
        // icon. Decoding keeps such a colour as it is; the fallback comes in colorOf().
        QTest::newRow("label moved by a colon") << QStringLiteral("a:b:#111111:#FFFFFF:") << u"a"_s << u"a"_s << u"b"_s << u"#111111"_s << u"#FFFFFF"_s;
    }
    void decodingCurrentItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, label);
        QFETCH(QString, id);
        QFETCH(QString, color);
        QFETCH(QString, textColor);
        QFETCH(QString, icon);
        const QList<LessonTag> tags = LessonTagUtils::fromTagString(item);
        QCOMPARE(tags.size(), 1);
        const LessonTag &t = tags.at(0);
        QCOMPARE(t.label.value_or(QStringLiteral("<none>")), label);
        // A random id cannot be listed in the row, so its marker switches to a check of the shape.
        if (id == u"<random>")
            QVERIFY(isRandomId(t.id));
        else
            QCOMPARE(t.id, id);
        QCOMPARE(t.color, color);
        QCOMPARE(t.textColor, textColor);
        QCOMPARE(t.icon.value_or(QStringLiteral("<none>")), icon);
        QVERIFY(!t.isDefault);
        QCOMPARE(t.order, 0);
    }

    void decodingShortItemsAgainstTheCatalogue_data()
    {
        QTest::addColumn<QString>("tagString");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("labels");
        // An item without a colon can match the catalogue by id, by name, or by the name that
        // follows a digit.
        QTest::newRow("catalogue id") << QStringLiteral("leave") << QStringList{ u"leave"_s } << QStringList{ u"假"_s };
        QTest::newRow("catalogue name") << QStringLiteral("旷") << QStringList{ u"absent"_s } << QStringList{ u"旷"_s };
        QTest::newRow("digit and name") << QStringLiteral("0假") << QStringList{ u"leave"_s } << QStringList{ u"假"_s };
        // With a digit in front, a name the catalogue lacks still makes a tag. The change from 补
        // to 调 seen with colon items does not apply here.
        QTest::newRow("unknown name") << QStringLiteral("3补") << QStringList{ u"补"_s } << QStringList{ u"补"_s };
        // These give no tag: "a" and "ab" match nothing and have no leading digit, and "3" has no
        // name after it.
        QTest::newRow("nothing matches") << QStringLiteral("a,ab,3") << QStringList{} << QStringList{};
        // The empty item is skipped, ":::x" takes its id from the icon, and "safe" is returned
        // twice.
        QTest::newRow("order and duplicates kept")
            << QStringLiteral("safe,,:::x,safe") << QStringList{ u"safe"_s, u"x"_s, u"safe"_s }
            << QStringList{ u"安"_s, u"<none>"_s, u"安"_s };
    }
    void decodingShortItemsAgainstTheCatalogue()
    {
        QFETCH(QString, tagString);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, labels);
        const QList<LessonTag> tags = LessonTagUtils::fromTagString(tagString);
        QCOMPARE(::ids(tags), ids);
        QCOMPARE(::labels(tags), labels);
    }

    void shortItemsTakeTheCatalogueTagItself()
    {
        const QList<LessonTag> leave = LessonTagUtils::fromTagString(QStringLiteral("leave"));
        QCOMPARE(leave.size(), 1);
        QVERIFY(leave.at(0).isDefault);
        QCOMPARE(leave.at(0).color, QStringLiteral("#94B8D4"));

        const QList<LessonTag> made = LessonTagUtils::fromTagString(QStringLiteral("3补"));
        // A tag made from a short item takes the palette colour of its digit, 3 giving #DC3030 as
        // in the older catalogue text.
        QCOMPARE(made.at(0).color, QStringLiteral("#DC3030"));
        QCOMPARE(made.at(0).textColor, QStringLiteral("#FFFFFF"));
        QVERIFY(!made.at(0).isDefault);

        // A custom catalogue tag found by the name after the digit, not the palette colour.
        LessonTag music = tag(QStringLiteral("k1"), QStringLiteral("钢琴"));
        music.color = QStringLiteral("#7C3AED");
        LessonTagUtils::saveUserTags({ music });
        // By the palette, 5 would have given #0891B2. The second item finds the same tag by its
        // id.
        const QList<LessonTag> found = LessonTagUtils::fromTagString(QStringLiteral("5钢琴,k1"));
        QCOMPARE(ids(found), (QStringList{ u"k1"_s, u"k1"_s }));
        QCOMPARE(found.at(0).color, QStringLiteral("#7C3AED"));
    }

    void aCommaInALabelSplitsTheItem()
    {
        LessonTag t = tag(QStringLiteral("x"), QStringLiteral("a,b"));
        const QList<LessonTag> back
            = LessonTagUtils::fromTagString(LessonTagUtils::toTagString({ t }));
        // The comma cuts the encoded item in two. "a" becomes a short item that matches nothing
        // and is dropped; "b" keeps the colon parts and decodes as a full item.
        QCOMPARE(labels(back), (QStringList{ u"b"_s }));
    }

    void drawingColoursFallBackForTextThatIsNotAColour()
    {
        LessonTag t;
        t.color = QStringLiteral("blue");
        t.textColor = QStringLiteral("#GG0000");
        // "blue" is a colour name QColor knows, yet it falls back to #2563EB, and #GG0000 falls
        // back to white because G is not a hex digit. Comparing ARGB values also checks full
        // opacity.
        QCOMPARE(LessonTagUtils::colorOf(t).rgba(), 0xFF2563EBu);
        QCOMPARE(LessonTagUtils::textColorOf(t).rgba(), 0xFFFFFFFFu);
        t.color = QStringLiteral("#16A34A");
        // Six hex digits without the leading # are still accepted.
        t.textColor = QStringLiteral("7A4E10");
        QCOMPARE(LessonTagUtils::colorOf(t).rgba(), 0xFF16A34Au);
        QCOMPARE(LessonTagUtils::textColorOf(t).rgba(), 0xFF7A4E10u);
    }

    void iconKeysAndNameText()
    {
        QCOMPARE(LessonTagUtils::iconKeys().size(), 12);
        QCOMPARE(LessonTagUtils::iconKeys().front(), QStringLiteral("star"));
        QCOMPARE(LessonTagUtils::iconKeys().back(), QStringLiteral("paint"));
        QVERIFY(LessonTagUtils::isIconKey(QStringLiteral("chess")));
        // Icon keys are matched with case, so "Star" is refused although "star" is in the list.
        QVERIFY(!LessonTagUtils::isIconKey(QStringLiteral("Star")));
        LessonTag t;
        t.icon = QStringLiteral("fire");
        QCOMPARE(LessonTagUtils::nameText(t), QStringLiteral("fire"));
        // An empty label still counts as a label, so the icon key is not used in its place as it
        // is when the label is missing.
        t.label = QString();
        QCOMPARE(LessonTagUtils::nameText(t), QString());
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLessonTagUtils)
#include "tst_lesson_tag_utils.moc"
