// The tutor's words settled before sending: the leave rewrite and the follow-up about the one
// offered lesson.
#include "test_registry.h"
#include "ui/ai_schedule/ai_schedule_intents.h"

#include <QJsonObject>
#include <QTest>

#include <time.h>

namespace {
// Builds the one offered lesson. The state is optional so that a lesson whose JSON carries no
// lessonState can be told from one with state 0.
AiLessonCandidateV2 aiIntentTestLesson(std::optional<qint64> state)
{
    // The start carries its own +08:00 offset, so the moment is fixed, and the hour that appears
    // in a prompt depends on the local time zone of the process.
    QJsonObject json{{QStringLiteral("lessonId"), QStringLiteral("31")},
                     {QStringLiteral("title"), QStringLiteral("钢琴课")},
                     {QStringLiteral("startTime"), QStringLiteral("2026-03-05T10:00:00+08:00")}};
    if (state)
        json.insert(QStringLiteral("lessonState"), *state);
    return AiLessonCandidateV2::fromJson(json);
}
} // namespace

// Two pure text functions are tested from tables, without widgets. In both tables an empty
// expected text means that no prompt is produced.
class TestAiScheduleIntents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all rows. In Shanghai time the lesson reads 10:00 as the prompts expect;
    // under UTC it would read 02:00. tzset() makes the C library take up the changed variable.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void leaveRewrite_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // Despite its name this is an empty string, not a copy of the typed text: it marks rows
        // where the function gives no rewrite.
        const QString same;
        QTest::newRow("name") << QStringLiteral("张三请假了。") << QStringLiteral("张三的课设置为已完成，学员请假");
        QTest::newRow("ideographic space") << QStringLiteral("张三请假了\u3000") << QStringLiteral("张三的课设置为已完成，学员请假");
        QTest::newRow("this lesson") << QStringLiteral("张三这节课请假") << QStringLiteral("张三这节课设置为已完成，学员请假");
        QTest::newRow("their lesson") << QStringLiteral("李四的课请假") << QStringLiteral("李四的课设置为已完成，学员请假");
        QTest::newRow("list mark") << QStringLiteral("王五，请假了") << QStringLiteral("王五的课设置为已完成，学员请假");
        // Where the words before the leave phrase are no plain name or lesson, the sentence is
        // kept whole and the instruction is appended, as in this row and the next two.
        QTest::newRow("on behalf") << QStringLiteral("帮张三请个假") << QStringLiteral("帮张三请个假，请将该课设置为已完成，学员请假");
        QTest::newRow("bare") << QStringLiteral("请假") << QStringLiteral("请假，请将该课设置为已完成，学员请假");
        QTest::newRow("today") << QStringLiteral("张三今天请假了吗") << QStringLiteral("张三今天请假了吗，请将该课设置为已完成，学员请假");
        QTest::newRow("question") << QStringLiteral("张三请了几次假？") << same;
        QTest::newRow("negated") << QStringLiteral("不用给张三请假") << same;
        QTest::newRow("explicit") << QStringLiteral("把张三这节课标记为已完成，学员请假") << same;
    }
    // value_or() folds "no rewrite" into the empty string so that one column covers both outcomes.
    void leaveRewrite()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(aiNaturalLessonLeaveWritePrompt(typed).value_or(QString()), sent);
    }

    void singleLessonFollowUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("sent");
        // A follow-up names no lesson by itself, so the prompt spells out the start of the offered
        // one.
        const QString leave = QStringLiteral("请将 2026-03-05 10:00 的课程标记为已完成，学员请假");
        const QString done = QStringLiteral("请将 2026-03-05 10:00 的课程标记为已完成");
        QTest::newRow("she is on leave") << QStringLiteral("她请假了") << 1 << 0 << leave;
        QTest::newRow("this lesson leave") << QStringLiteral("这节课请假") << 1 << 0 << leave;
        QTest::newRow("finished") << QStringLiteral("这节课已经上完了") << 1 << 0 << done;
        QTest::newRow("just now") << QStringLiteral("刚才那节完成了") << 1 << 0 << done;
        QTest::newRow("no reference") << QStringLiteral("标记完成") << 1 << 0 << QString();
        QTest::newRow("day word") << QStringLiteral("明天那节完成了") << 1 << 0 << QString();
        QTest::newRow("negation") << QStringLiteral("不用完成") << 1 << 0 << QString();
        QTest::newRow("two offered") << QStringLiteral("她请假了") << 2 << 0 << QString();
        QTest::newRow("completed") << QStringLiteral("她请假了") << 1 << 1 << QString();
    }
    void singleLessonFollowUp()
    {
        QFETCH(QString, typed);
        QFETCH(int, count);
        QFETCH(int, state);
        QFETCH(QString, sent);
        QCOMPARE(aiLessonCompletionPrompt(typed, aiIntentTestLesson(state), count).value_or(QString()), sent);
        // Repeats each row with a lesson of unknown state: even wording that yields a prompt at
        // state 0 must then yield none. The comparison is with nullopt itself, so an empty string
        // would not pass.
        QCOMPARE(aiLessonCompletionPrompt(typed, aiIntentTestLesson(std::nullopt), count), std::nullopt);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAiScheduleIntents)
#include "tst_ai_schedule_intents.moc"
