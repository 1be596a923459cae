// Every write path applied exactly once, whatever happens to its answer: lost after the
// service applied it (the network layer sends it again by itself), or so late that the call
// gave up and the same action is tried again. The service's records afterwards are those of
// one clean write.
#include "test_registry.h"
#include "write_once_table.h"

namespace WriteOnceTests {
using namespace WriteOnceTable;

class TestWriteOnce : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { WriteOnceTable::writeOnceCleanup(); }

    void everyWriteIsAppliedOnce_data()
    {
        WriteOnceTable::writeOnceRows({{QStringLiteral("closed"), QStringLiteral("answer lost after it was applied")},
                                       {QStringLiteral("retried"), QStringLiteral("answer too late, then the same action again")}});
    }
    void everyWriteIsAppliedOnce()
    {
        QFETCH(QString, write);
        QFETCH(QString, fault);
        WriteOnceTable::writeOnceCheck(write, fault);
    }

    // A series whose last day is before its first is refused whole, however it would come to
    // be: new, split (either half), or edited; one that ends on its first day is a series.
    void aSeriesNeverEndsBeforeItStarts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("stored");
        const QString add = QStringLiteral("lessonV3/addLesson");
        const QString split = QStringLiteral("lessonV3/updateLoopLessonTodayAfter");
        QTest::newRow("new, ending the day before") << add << QStringLiteral("new") << false;
        QTest::newRow("new, ending on its first day") << add << QStringLiteral("new same day") << true;
        QTest::newRow("split at the first lesson") << split << QStringLiteral("old half") << false;
        QTest::newRow("split, the new half ending first") << split << QStringLiteral("new half") << false;
        QTest::newRow("tags from the first lesson on") << QStringLiteral("lessonV3/update") << QStringLiteral("tags") << false;
        QTest::newRow("edited to end before") << QStringLiteral("lesson/updateLessonV2") << QStringLiteral("edit") << false;
    }
    void aSeriesNeverEndsBeforeItStarts()
    {
        QFETCH(QString, path);
        QFETCH(QString, shape);
        QFETCH(bool, stored);
        WriteOncePractice practice;
        QVERIFY(practice.start());
        // The series' first lesson is on the 8th.
        const qint64 dayBefore = writeOnceMs(7, 23);
        QJsonObject body;
        if (shape == u"new" || shape == u"new same day") {
            body = writeOnceLesson(9, 16, QStringLiteral("视唱"), QStringLiteral("FREQ=WEEKLY"));
            body.insert(QStringLiteral("recurrenceEndDate"), shape == u"new" ? writeOnceMs(8, 23) : writeOnceMs(9, 0));
        } else if (shape.endsWith(u"half")) {
            QJsonObject lesson = writeOnceLesson(22, 17, QStringLiteral("口语提高"), QStringLiteral("FREQ=WEEKLY"));
            lesson.insert(QStringLiteral("recurrenceEndDate"), writeOnceMs(shape == u"old half" ? 29 : 21, 0));
            body = {{QStringLiteral("updateLessonRule"), QStringLiteral("FREQ=WEEKLY")},
                    {QStringLiteral("updateLessonLessonId"), practice.series},
                    {QStringLiteral("recurrenceEndDate"), shape == u"old half" ? dayBefore : writeOnceMs(21, 23)},
                    {QStringLiteral("lesson"), lesson}};
        } else if (shape == u"tags") {
            body = {{QStringLiteral("id"), practice.series}, {QStringLiteral("scope"), 1},
                    {QStringLiteral("selectedTime"), writeOnceMs(8, 15)}, {QStringLiteral("tags"), QStringLiteral("1")},
                    {QStringLiteral("originLessonRecurrenceRule"), QStringLiteral("FREQ=WEEKLY")},
                    {QStringLiteral("originLessonRecurrenceEndDate"), dayBefore}};
        } else {
            body = {{QStringLiteral("id"), practice.series}, {QStringLiteral("recurrenceEndDate"), dayBefore}};
        }
        const QJsonObject before = practice.records();
        const WriteOnceEnd end = writeOnceSend({path, WriteOnceVia::shared, {}}, body);
        QCOMPARE(end, stored ? WriteOnceEnd::applied : WriteOnceEnd::refused);
        QCOMPARE(practice.records() == before, !stored);
        if (!stored)
            QCOMPARE(practice.service.requestsTo(path).size(), 1);
    }
};

} // namespace WriteOnceTests
using WriteOnceTests::TestWriteOnce;

KESTROVA_TEST_GUILESS_MAIN(TestWriteOnce)
#include "tst_write_once.moc"
