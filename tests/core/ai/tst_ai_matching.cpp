// Short answers to offered choices matched on this machine, student labels and suggestions.
#include "test_registry.h"
#include "core/ai/ai_member_display.h"
#include "core/ai/ai_schedule_suggestions.h"
#include "core/ai/ai_voice_candidate_choice.h"
#include "core/l10n/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <time.h>

namespace {
// Ids follow the one-based position, so the expected choice for "the second" is simply m2. Two
// equal names still get different ids, and names go in untrimmed, which lets a row test padded
// ones.
QList<AiMemberV2> aiMatchMembers(const QStringList &names)
{
    QList<AiMemberV2> members;
    for (qsizetype i = 0; i < names.size(); ++i)
        members.append(AiMemberV2(QStringLiteral("m%1").arg(i + 1), names.at(i)));
    return members;
}

// Lessons on 5 March 2025 at the given hours, titled by hour, not yet completed.
QList<AiLessonCandidateV2> aiMatchLessons(const QList<int> &hours, const QJsonValue &state = 0)
{
    // The hour ends up in the id and the title: 15 gives l15 and "15点课". The start is built in
    // local time, so the hour a matcher reads back agrees only while the zone stays the one set in
    // initTestCase. The state goes in as raw JSON, so a row can also pass null.
    QList<AiLessonCandidateV2> lessons;
    for (int hour : hours)
        lessons.append(AiLessonCandidateV2::fromJson(QJsonObject{
            {QStringLiteral("lessonId"), QStringLiteral("l%1").arg(hour)},
            {QStringLiteral("title"), QStringLiteral("%1点课").arg(hour)},
            {QStringLiteral("startTime"), QDateTime(QDate(2025, 3, 5), QTime(hour, 0)).toMSecsSinceEpoch()},
            {QStringLiteral("lessonState"), state}}));
    return lessons;
}

// A literal that does not parse gives an empty object and so a draft read from nothing, not an
// error here. A typo in the JSON shows up only as a failed comparison later.
AiScheduleDraftV2 aiMatchDraft(const char *json)
{
    return AiScheduleDraftV2::fromJson(QJsonDocument::fromJson(json).object());
}
} // namespace

using Choice = std::optional<AiVoiceCandidateChoice>;
// Makes the optional usable as a test data column. The macro has to stand outside any namespace,
// hence its place after the helpers. In the tables an empty Choice means the reply must select
// nothing.
Q_DECLARE_METATYPE(Choice)

class TestAiMatching : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the test functions and their data functions, so the lesson
    // times built in matching_data already use this zone.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        // The C library may have cached the zone already; without this call a changed TZ need not
        // reach its local time functions.
        tzset();
    }

    // The rows show what is removed before a reply is compared: fillers in front, punctuation, a
    // closing particle and spaces.
    void normalizing_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("filler, punctuation, particle") << QStringLiteral("嗯，第二个吧。") << QStringLiteral("第二个");
        // Spaces go from the middle of the text as well as its ends, so a name split by a thin or
        // a plain space comes out whole.
        QTest::newRow("ideographic and thin spaces") << QStringLiteral("\u3000王\u2009小 明\u3000") << QStringLiteral("王小明");
        // Fillers are stripped repeatedly, and 那个 counts as one, while the 个 that belongs to 第一个
        // must survive.
        QTest::newRow("repeated fillers") << QStringLiteral("嗯嗯那个呃第一个") << QStringLiteral("第一个");
    }
    void normalizing()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        QCOMPARE(AiVoiceCandidateChoice::normalize(input), normalized);
    }

    // Most rows pair a reply with a list where it could plausibly pick something, so an empty
    // expectation shows which rule holds it back.
    void matching_data()
    {
        QTest::addColumn<QList<AiMemberV2>>("members");
        QTest::addColumn<QList<AiLessonCandidateV2>>("lessons");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Choice>("expected");
        const auto student = [](const char *id) {
            return Choice(AiVoiceCandidateChoice{AiVoiceCandidateKind::member, QString::fromLatin1(id), std::nullopt});
        };
        const auto lesson = [](const char *id) {
            return Choice(AiVoiceCandidateChoice{AiVoiceCandidateKind::lesson, QString::fromLatin1(id), std::nullopt});
        };
        const QList<AiMemberV2> three = aiMatchMembers({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        const QList<AiLessonCandidateV2> none;
        QTest::newRow("second of three") << three << none << QStringLiteral("嗯，第二个吧。") << student("m2");
        // An ordinal past the end selects nothing; it is not clamped to the last student.
        QTest::newRow("fourth of three") << three << none << QStringLiteral("第四个") << Choice();
        QTest::newRow("digits") << three << none << QStringLiteral("选第3位") << student("m3");
        // A third student exists, so only the full-width digit keeps this from giving m3 as the
        // row above does.
        QTest::newRow("full-width digit") << three << none << QStringLiteral("第３个") << Choice();
        // Eleven students are listed so that an eleventh does exist. The reply fails because of
        // its two-character numeral, not because the position is out of range.
        QTest::newRow("eleven in two numerals") << aiMatchMembers(QStringList(11, QStringLiteral("x"))) << none
                                                << QStringLiteral("第十一个") << Choice();
        QTest::newRow("last of five lessons") << QList<AiMemberV2>() << aiMatchLessons({8, 9, 10, 11, 12}) << QStringLiteral("最后一个") << lesson("l12");
        // A plain yes names nobody, so it counts only when a single candidate is on offer; the
        // next row has two and gets nothing.
        QTest::newRow("yes with one") << aiMatchMembers({QStringLiteral("甲")}) << none << QStringLiteral("对") << student("m1");
        QTest::newRow("yes with two") << aiMatchMembers({QStringLiteral("甲"), QStringLiteral("乙")}) << none << QStringLiteral("对") << Choice();
        // Contains 下午, which alone would pick l15 as in the next row. The words around it make it
        // a fresh request, which must not be taken for a choice.
        QTest::newRow("new request") << QList<AiMemberV2>() << aiMatchLessons({9, 15}) << QStringLiteral("明天下午那节") << Choice();
        QTest::newRow("afternoon of 9 and 15") << QList<AiMemberV2>() << aiMatchLessons({9, 15}) << QStringLiteral("下午") << lesson("l15");
        // Both lessons fall in the afternoon, so the period leaves two and nothing is picked.
        QTest::newRow("afternoon of 14 and 16") << QList<AiMemberV2>() << aiMatchLessons({14, 16}) << QStringLiteral("下午的") << Choice();
        QTest::newRow("noon overlaps the morning") << QList<AiMemberV2>() << aiMatchLessons({11, 15}) << QStringLiteral("上午") << lesson("l11");
        // The lone lesson would be accepted by this yes if its state were 0; state 1 takes it out
        // of the candidates.
        QTest::newRow("completed never picked") << QList<AiMemberV2>() << aiMatchLessons({9}, 1) << QStringLiteral("对") << Choice();
        // A null state is not read as 0: a lesson whose state is unknown cannot be picked either.
        QTest::newRow("no state never picked") << QList<AiMemberV2>() << aiMatchLessons({9}, QJsonValue()) << QStringLiteral("对") << Choice();
        // The lone 15:00 lesson would fit 下午, but with students also on offer the period is not
        // applied to lessons.
        QTest::newRow("students keep periods from lessons") << three << aiMatchLessons({15}) << QStringLiteral("下午") << Choice();
        // The words around the name are peeled off the reply and the padding off the candidate's
        // name before the two are compared.
        QTest::newRow("name with wrapper")
            << aiMatchMembers({QStringLiteral("李雷"), QStringLiteral(" 王小明 ")}) << none << QStringLiteral("就是王小明这个") << student("m2");
        // The name fits m1 and m2 alike, and a tie is left open instead of going to the first.
        QTest::newRow("same name twice") << aiMatchMembers({QStringLiteral("王小明"), QStringLiteral("王小明")}) << none
                                         << QStringLiteral("王小明") << Choice();
        QTest::newRow("lesson by title") << QList<AiMemberV2>() << aiMatchLessons({9, 15}) << QStringLiteral("15点课") << lesson("l15");
        // The reply equals the only student's name exactly, yet at 21 characters it is too long to
        // be taken as a choice.
        QTest::newRow("21 characters") << aiMatchMembers({QStringLiteral("一二三四五六七八九十一二三四五六七八九十一")}) << none
                                       << QStringLiteral("一二三四五六七八九十一二三四五六七八九十一") << Choice();
    }
    void matching()
    {
        QFETCH(QList<AiMemberV2>, members);
        QFETCH(QList<AiLessonCandidateV2>, lessons);
        QFETCH(QString, text);
        QFETCH(Choice, expected);
        QCOMPARE(AiVoiceCandidateChoice::match(members, lessons, std::nullopt, text), expected);
    }

    // Members and lessons are passed empty here, so whatever is picked comes from the draft's own
    // candidates and carries the slot it belongs to.
    void matchingADraft()
    {
        const auto pick = [](const AiScheduleDraftV2 &draft, const char *text) {
            return AiVoiceCandidateChoice::match({}, {}, draft, QString::fromUtf8(text));
        };
        // Both slots are open and both offer a 李雷, under ids 1 and 3, so that name is ambiguous.
        // 韩梅梅 occurs only in s1 and settles on id 2 there. An ordinal does not say which slot it
        // counts in, so it picks nothing.
        const AiScheduleDraftV2 twoOpen = aiMatchDraft(R"({"memberSlots":[
            {"slotId":"s1","inputName":"李雷","memberCandidates":[{"id":"1","name":"李雷"},{"id":"2","name":"韩梅梅"}]},
            {"slotId":"s2","inputName":"李","memberCandidates":[{"id":"3","name":"李雷"},{"id":"4","name":"李华"}]}]})");
        QCOMPARE(pick(twoOpen, "李雷"), Choice());
        QCOMPARE(pick(twoOpen, "韩梅梅"),
                 Choice(AiVoiceCandidateChoice{AiVoiceCandidateKind::draftMember, QStringLiteral("2"), QStringLiteral("s1")}));
        QCOMPARE(pick(twoOpen, "第一个"), Choice());

        // s1 already has its member, which leaves s2 as the one open slot. The ordinal now has a
        // single list to count in, and the second entry is id 4.
        const AiScheduleDraftV2 oneOpen = aiMatchDraft(R"({"memberSlots":[
            {"slotId":"s1","member":{"id":"1","name":"李雷"}},
            {"slotId":"s2","memberCandidates":[{"id":"3","name":"李雷"},{"id":"4","name":"李华"}]}]})");
        QCOMPARE(pick(oneOpen, "第二个"),
                 Choice(AiVoiceCandidateChoice{AiVoiceCandidateKind::draftMember, QStringLiteral("4"), QStringLiteral("s2")}));

        // Candidates directly on the draft belong to no slot, so the choice has no slot id.
        // Changing nothing but the status to expired is enough to make the same yes pick nothing.
        const AiScheduleDraftV2 single = aiMatchDraft(R"({"memberCandidates":[{"id":"7","name":"王芳"}]})");
        QCOMPARE(pick(single, "对的"),
                 Choice(AiVoiceCandidateChoice{AiVoiceCandidateKind::draftMember, QStringLiteral("7"), std::nullopt}));
        QCOMPARE(pick(single.copyWith(AiScheduleDraftV2::statusExpired), "对的"), Choice());
    }

    // The label starts with the name and tag, and an id ending is added only where another student
    // would otherwise read the same.
    void studentLabels_data()
    {
        QTest::addColumn<QByteArray>("members"); // the first is labelled
        QTest::addColumn<QString>("label");
        // Name and tag are trimmed and the blank tag is dropped, so no empty part follows the
        // separator.
        QTest::newRow("unique name") << QByteArray(R"([{"id":"1","name":" 王芳 ","tags":[" 钢琴 ",""]},{"id":"2","name":"李雷"}])")
                                     << QStringLiteral("王芳 · 钢琴");
        QTest::newRow("told apart by tag") << QByteArray(R"([{"id":"1","name":"王芳","tags":["钢琴"]},{"id":"2","name":"王芳","tags":["小提琴"]}])")
                                           << QStringLiteral("王芳 · 钢琴");
        // Of 1000023 only the last four characters are shown, 0023; the shorter id 23 in the next
        // row appears whole, after the tag that failed to tell the two apart.
        QTest::newRow("by id without tags") << QByteArray(R"([{"id":"1000023","name":"王芳"},{"id":"1000045","name":"王芳"}])")
                                            << QStringLiteral("王芳 · #0023");
        QTest::newRow("same tags") << QByteArray(R"([{"id":"23","name":"王芳","tags":["钢琴"]},{"id":"45","name":"王芳","tags":["钢琴"]}])")
                                   << QStringLiteral("王芳 · 钢琴 · #23");
        // With no id to cut from, a question mark takes its place, so the label still differs from
        // the bare name.
        QTest::newRow("empty id") << QByteArray(R"([{"id":"","name":"王芳"},{"id":"45","name":"王芳"}])")
                                  << QStringLiteral("王芳 · #?");
    }
    void studentLabels()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, label);
        QList<AiMemberV2> list;
        for (const QJsonValue &member : QJsonDocument::fromJson(members).array())
            list.append(AiMemberV2::fromJson(member.toObject()));
        // The labelled student is itself in the list, so it must not be counted as its own
        // namesake; otherwise the unique name row would gain an id.
        QCOMPARE(aiMemberDisplayLabel(list.first(), list), label);
    }

    void suggestions_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // 张三 is passed over once a real name is present. The one real name, trimmed, then serves
        // both sentences that need a student.
        QTest::newRow("placeholder and real") << QStringList{QStringLiteral("张三"), QStringLiteral(" 王芳 ")}
                                              << QStringList{QStringLiteral("王芳还剩多少课时？"), QStringLiteral("这周还有哪些课？"),
                                                             QStringLiteral("给王芳安排周六上午 10 点的课")};
        // A blank name does not count as a real one, so the placeholder is used after all.
        QTest::newRow("placeholder alone") << QStringList{QStringLiteral("张三"), QStringLiteral(" ")}
                                           << QStringList{QStringLiteral("张三还剩多少课时？"), QStringLiteral("这周还有哪些课？"),
                                                          QStringLiteral("给张三安排周六上午 10 点的课")};
        // With two real names the first goes into the question about hours and the second into the
        // request for a lesson.
        QTest::newRow("two real") << QStringList{QStringLiteral("王芳"), QStringLiteral("李雷")}
                                  << QStringList{QStringLiteral("王芳还剩多少课时？"), QStringLiteral("这周还有哪些课？"),
                                                 QStringLiteral("给李雷安排周六上午 10 点的课")};
        // Without names the suggestions are three that mention no student, so no sentence is left
        // with a gap.
        QTest::newRow("none") << QStringList()
                              << QStringList{QStringLiteral("这周还有哪些课？"), QStringLiteral("这个月上了多少节课？"),
                                             QStringLiteral("把今天这节课标记为已完成")};
    }
    void suggestions()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        // The locale is fixed because the expected sentences are Chinese; the machine's own
        // language must not change the result.
        QCOMPARE(buildAiScheduleSuggestions(names, *lookupAppLocalizations(QLocale(QLocale::Chinese, QLocale::China))), expected);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAiMatching)
#include "tst_ai_matching.moc"
