// A change whose outcome is unknown, in the tutor's words: a time as a day and a time, each kept on
// one line, no fee where none was typed, a lesson's title told apart from its students, and each change of a
// lesson naming the lesson and what changed.
#include "test_registry.h"
#include "core/app/constants.h"
#include "core/http/unsettled_write.h"
#include "core/http/write_description.h"
#include "core/l10n/app_localizations.h"
#include "core/service/lesson_change_words.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {
// A Thursday afternoon.
const QDateTime thursday(QDate(2026, 12, 17), QTime(15, 0));

// The words as the tutor reads them, their joins taken out; empty when a day ("12月17日 周四")
// or a time ("15:00") in them holds a place where a line may break.
QString wordsRead(const QString &said)
{
    QString read;
    QList<qsizetype> readAt; // where each of the words' places falls in what is read
    for (const QChar character : said) {
        readAt.append(read.size());
        if (character != QChar(0x2060))
            read.append(character == QChar(QChar::Nbsp) ? QChar(u' ') : character);
    }
    readAt.append(read.size());
    QList<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, said);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < said.size(); at = finder.toNextBoundary())
        breaks.append(readAt.at(at));
    static const QRegularExpression piece(u"\\d+月\\d+日 周.|\\d{1,2}:\\d{2}"_s);
    for (auto match = piece.globalMatch(read); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        for (const qsizetype at : std::as_const(breaks))
            if (at > found.capturedStart() && at < found.capturedEnd())
                return QString();
    }
    return read;
}
} // namespace

class TestWriteDescription : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Named from what was sent, where the screen gave no words of its own.
    void aWriteIsNamedFromItsBody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("said");
        const QString lesson = L()->writeKindLesson();
        const QString student = L()->roleStudent();
        QTest::newRow("a time in milliseconds")
            << u"lesson/updateLessonV2"_s
            << QJsonObject{{u"title"_s, u"钢琴"_s}, {u"lessonHour"_s, 1}, {u"startTime"_s, thursday.toMSecsSinceEpoch()}}
            << lesson + u" · 钢琴 · 1 课时 · 12月17日 周四 15:00"_s;
        QTest::newRow("a time in milliseconds as text")
            << u"lesson/updateLessonV2"_s
            << QJsonObject{{u"title"_s, u"钢琴"_s}, {u"startTime"_s, QString::number(thursday.toMSecsSinceEpoch())}}
            << lesson + u" · 钢琴 · 12月17日 周四 15:00"_s;
        QTest::newRow("a time as ISO text")
            << u"lesson/updateLessonV2"_s << QJsonObject{{u"title"_s, u"钢琴"_s}, {u"startTime"_s, u"2026-12-17T15:00:00"_s}}
            << lesson + u" · 钢琴 · 12月17日 周四 15:00"_s;
        QTest::newRow("a day alone") << u"lesson/updateLessonV2"_s
                                     << QJsonObject{{u"title"_s, u"钢琴"_s}, {u"lessonDate"_s, u"2026-12-17"_s}}
                                     << lesson + u" · 钢琴 · 12月17日 周四"_s;
        QTest::newRow("a student added with no fee")
            << u"member/addMemberV2"_s
            << QJsonObject{{u"name"_s, u"Twin"_s}, {u"amount"_s, 0}, {u"total"_s, 0}, {u"addTime"_s, QJsonValue::Null}}
            << student + u" · Twin"_s;
        QTest::newRow("a fee typed") << u"paymentRecord/submit"_s
                                     << QJsonObject{{u"memberName"_s, u"小明"_s}, {u"lessonHour"_s, 5}, {u"amount"_s, 800}}
                                     << L()->writeKindPayment() + u" · 小明 · 5 课时 · "_s
                                            + L()->lessonHourDialogAmountValue(u"800"_s);
    }
    void aWriteIsNamedFromItsBody()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, said);
        UnsettledWrite write;
        write.path = path;
        write.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        QCOMPARE(wordsRead(WriteDescription::of(write)), said);
    }

    // A lesson's title, then its students in a list: a title that holds a name is never read as
    // one more student.
    void aLessonsTitleAndStudentsAreToldApart_data()
    {
        QTest::addColumn<QStringList>("students");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("said");
        QTest::newRow("a title holding a name")
            << QStringList{u"张子涵"_s, u"陈一诺"_s} << u"李华 数学"_s << u"删除 · 李华 数学 · 张子涵、陈一诺 · 12月17日 周四 15:00"_s;
        QTest::newRow("named after its student") << QStringList{u"李华"_s, u" 李华 "_s} << u"李华"_s
                                                 << u"删除 · 李华 · 12月17日 周四 15:00"_s;
        QTest::newRow("no students") << QStringList{} << u"钢琴"_s << u"删除 · 钢琴 · 12月17日 周四 15:00"_s;
        QTest::newRow("no title") << QStringList{u"小明"_s, u""_s, u"小红"_s} << QString()
                                  << u"删除 · 小明、小红 · 12月17日 周四 15:00"_s;
    }
    void aLessonsTitleAndStudentsAreToldApart()
    {
        QFETCH(QStringList, students);
        QFETCH(QString, title);
        QFETCH(QString, said);
        QCOMPARE(wordsRead(WriteDescription::words(L()->actionDelete(), WriteDescription::lessonNames(students, title)
                                                                            << WriteDescription::moment(thursday))),
                 said);
    }

    // Each change of a lesson names the lesson (its title, then its students) and what changed,
    // before and after; a time moved within its day names the new time alone.
    void eachLessonChangeNamesTheLessonAndWhatChanged_data()
    {
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("expected");
        using LessonChangeWords::Edit;
        using LessonChangeWords::Lesson;
        const QDateTime evening(QDate(2026, 12, 17), QTime(19, 0));
        const Lesson speaking{u"英语口语"_s, {}, evening};
        const Lesson piano{u"钢琴"_s, {u"小明"_s}, thursday};
        QTest::newRow("new lesson") << LessonChangeWords::added({u"乐理"_s, {}, thursday})
                                    << u"新课程 · 乐理 · 12月17日 周四 15:00"_s;
        QTest::newRow("dragged to another day") << LessonChangeWords::moved(speaking, evening.addDays(2))
                                                << u"调整 · 英语口语 · 12月17日 周四 19:00 → 12月19日 周六 19:00"_s;
        QTest::newRow("dragged within its day") << LessonChangeWords::moved(speaking, evening.addSecs(90 * 60))
                                                << u"调整 · 英语口语 · 12月17日 周四 19:00 → 20:30"_s;
        QTest::newRow("title and time edited")
            << LessonChangeWords::edited(piano, Edit{u"钢琴进阶"_s, thursday.addDays(1), std::nullopt, false, false})
            << u"修改 · 钢琴 → 钢琴进阶 · 小明 · 12月17日 周四 15:00 → 12月18日 周五 15:00"_s;
        const QColor skyBlue = Constants::paletteColors().at(5);
        const QColor red = Constants::paletteColors().at(2);
        QTest::newRow("colour and repeat edited")
            << LessonChangeWords::edited(piano, Edit{std::nullopt, std::nullopt, LessonChangeWords::Recolor{skyBlue, red},
                                                     true, false})
            << u"修改 · 钢琴 · 小明 · 12月17日 周四 15:00 · 课程颜色 天蓝色 → 红色 · 重复"_s;
        QTest::newRow("recoloured from a colour with no name")
            << LessonChangeWords::edited(piano, Edit{std::nullopt, std::nullopt,
                                                     LessonChangeWords::Recolor{QColor(0x12, 0x34, 0x56), red}, false, false})
            << u"修改 · 钢琴 · 小明 · 12月17日 周四 15:00 · 课程颜色 红色"_s;
        QTest::newRow("this and following, moved") << LessonChangeWords::edited(
            piano, Edit{u"钢琴"_s, thursday.addSecs(210 * 60), std::nullopt, false, true})
                                                    << u"修改 · 钢琴 · 小明 · 本次及以后 · 12月17日 周四 15:00 → 18:30"_s;
        QTest::newRow("nothing named changed") << LessonChangeWords::edited(piano, Edit{})
                                               << u"修改 · 钢琴 · 小明 · 12月17日 周四 15:00"_s;
        QTest::newRow("finished") << LessonChangeWords::finished({u"钢琴"_s, {u"小明"_s, u"小红"_s}, thursday})
                                  << u"完成上课 · 钢琴 · 小明、小红 · 12月17日 周四 15:00"_s;
        QTest::newRow("deleted") << LessonChangeWords::deleted({u"李华 数学"_s, {u"张子涵"_s, u"陈一诺"_s}, thursday})
                                 << u"删除 · 李华 数学 · 张子涵、陈一诺 · 12月17日 周四 15:00"_s;
    }
    void eachLessonChangeNamesTheLessonAndWhatChanged()
    {
        QFETCH(QString, said);
        QFETCH(QString, expected);
        QCOMPARE(wordsRead(said), expected);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestWriteDescription)
#include "tst_write_description.moc"
