/*
 * Drives the statistics tab through one finished lesson that three students were enrolled in, two
 * signed and one excused. The fake services are filled first, then the app starts and the tab
 * opens, and from there each step clicks a card, checks the page that comes up and leaves it with
 * Escape. Exports go to a recording share service instead of the system, so the path of each
 * workbook can be read back and its cells compared with the page. The steps share one window and
 * run in order, each relying on the one before to have closed its page.
 */
#include "test_registry.h"
#include "test_env.h"
#include "assembled_app.h"
#include "core/app/flavor.h"
#include "core/service/share_service.h"
#include "recording_share_service.h"
#include "ui/statistics/statistics_lesson_list_page_widget.h"
#include "ui/statistics/statistics_tile.h"
#include "ui/statistics/statistics_widget.h"
#include "ui/statistics/student_sign_data_page.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/segmented_control.h"
#include "xlsx_reader.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// The month's attendance on the real window: what the cards count opens the attendance list,
// the lesson list and both workbooks with the same students. The practice's records have the
// shapes the local service gives them: lessons named by number, each finished lesson's
// students as its attendance.
class TestAssembledStatistics : public QObject {
    Q_OBJECT

    std::unique_ptr<AssembledApp> app;
    // Also held by the service locator; kept here so that exported() can read the recorded calls.
    // It is set inside the test, after start(), and exported() dereferences it, so no export may
    // come before that.
    std::shared_ptr<RecordingShareService> shares;

    // The named widget of the statistics tab that shows, of the views that made one.
    template <typename T>
    T *shown(const QString &name) const
    {
        for (T *widget : app->window->findChildren<T *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    QStringList texts(const QString &name) const
    {
        QStringList found;
        // Looks in the top page only, and takes the full text, so a label cut short by a narrow
        // window still compares equal.
        for (const ElidedLabel *label : app->top()->findChildren<ElidedLabel *>(name))
            found << label->fullText();
        return found;
    }
    void back()
    {
        // Remembered before the key is sent, as a change of the top page is what tells that it
        // closed. The key goes to the focused widget, or to the page when nothing has focus.
        Page *page = app->top();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
        QTRY_VERIFY(app->top() != page);
        QTRY_VERIFY(app->takesInput());
    }
    // The workbook the page's export shared; empty when none came.
    QString exported(const QString &button)
    {
        // Counted before the click, so an earlier export is not taken for this one: for the second
        // workbook the wait ends at two calls, not at the one already there.
        const qsizetype before = shares->calls.size();
        app->clickThroughWindow(app->onTop(button));
        if (!QTest::qWaitFor([&] { return shares->calls.size() > before; }, TestEnv::stateWaitMs))
            return {};
        return shares->calls.constLast().files.value(0);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AssembledApp>();
        // The ids and names here are repeated in the test's attendance table and must stay the
        // same in both.
        app->members->addStudent({u"1"_s, u"王小明"_s, 0xFF4CAF50, 20, 6});
        app->members->addStudent({u"2"_s, u"李思琪"_s, 0xFFE47C73, 10, 2});
        app->members->addStudent({u"3"_s, u"张子涵"_s, 0xFF3D4FB5, 12, 3});
    }
    void cleanup() { app.reset(); }

    void theMonthsAttendanceOpensWithItsStudents()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        // Today, so that the records fall in the current month whatever day the test runs.
        const QDateTime start(QDate::currentDate(), QTime(7, 0));
        QJsonObject finished = FakeLessonApi::single(start, 60, u"钢琴小组课"_s);
        finished.insert(u"states"_s, 1);
        const QString lesson = app->lessons->addLesson(app->lessons->defaultScheduleId(), finished);
        struct Attended {
            QString id;
            QString name;
            int state;
            QString reason;
        };
        const Attended attended[] = {{u"1"_s, u"王小明"_s, 1, {}}, {u"2"_s, u"李思琪"_s, 1, {}}, {u"3"_s, u"张子涵"_s, 0, u"请假"_s}};
        for (const Attended &student : attended) {
            // Each student's attendance is written twice, as a member state of the lesson and as a
            // row of the practice's attendances. The two must agree, since the pages and workbooks
            // are expected to show the same students.
            QJsonObject state = FakeLessonApi::memberState(student.id, student.name, 0xFF4CAF50, student.state == 1);
            QJsonObject row = FakePracticeApi::attendanceAt(start, student.id, student.name, 1, student.state, student.reason);
            if (!student.reason.isEmpty())
                state.insert(u"reason"_s, student.reason);
            app->lessons->addMemberState(lesson, state);
            row.insert(u"lessonId"_s, lesson);
            row.insert(u"title"_s, u"钢琴小组课"_s);
            app->practice->data().attendances.append(row);
        }
        app->start();
        shares = std::make_shared<RecordingShareService>();
        ServiceLocator::instance().put<ShareService>(shares);
        app->openTab(AssembledApp::statistics);
        QTRY_VERIFY(app->window->findChild<StatisticsWidget *>());
        app->clickThroughWindow(app->window->findChild<StatisticsWidget *>()->tabBar()->segment(1));

        // 已出勤 2: the list of the two who came.
        QTRY_VERIFY(shown<StatisticsTile>(u"attendanceAttended"_s) && shown<StatisticsTile>(u"attendanceAttended"_s)->value() == u"2"_s);
        app->clickThroughWindow(shown<StatisticsTile>(u"attendanceAttended"_s));
        QTRY_VERIFY(qobject_cast<StudentSignDataPage *>(app->top()));
        // The comparison is ordered, and 张子涵, whose state is 0, must be missing.
        QTRY_COMPARE(texts(u"studentSignName"_s), (QStringList{u"学员: 王小明"_s, u"学员: 李思琪"_s}));
        QTRY_VERIFY(app->takesInput());
        const QString signs = exported(u"studentSignExport"_s);
        QVERIFY(!signs.isEmpty());
        const XlsxReader signBook(signs);
        QCOMPARE(signBook.text(u"B6"_s) + u' ' + signBook.text(u"B7"_s), u"王小明 李思琪"_s);
        // Only the start of the summary is fixed; on failure the whole cell is printed.
        QVERIFY2(signBook.text(u"A3"_s).startsWith(u"记录数 2｜已出勤 2｜"_s), qPrintable(signBook.text(u"A3"_s)));
        QFile::remove(signs);
        back();

        // The finished lesson counts its signed students, not 无学员.
        app->clickThroughWindow(shown<StatisticsTile>(u"lessonProgressDone"_s));
        QTRY_VERIFY(qobject_cast<StatisticsLessonListPageWidget *>(app->top()));
        QTRY_COMPARE(texts(u"lessonListAttendance"_s), QStringList{u"已签到 2 人"_s});
        back();

        // The workbook of all lessons: the three students, and their attendance counted.
        app->clickThroughWindow(shown<QWidget>(u"lessonProgressAll"_s));
        QTRY_VERIFY(qobject_cast<StatisticsLessonListPageWidget *>(app->top()));
        QTRY_VERIFY(app->takesInput());
        const QString lessons = exported(u"lessonListExport"_s);
        QVERIFY(!lessons.isEmpty());
        const XlsxReader lessonBook(lessons);
        QCOMPARE(QStringList({lessonBook.text(u"E5"_s), lessonBook.text(u"E6"_s), lessonBook.text(u"E7"_s)}),
                 (QStringList{u"王小明"_s, u"李思琪"_s, u"张子涵"_s}));
        QCOMPARE(QStringList({lessonBook.text(u"F5"_s), lessonBook.text(u"F7"_s)}), (QStringList{u"已出勤"_s, u"请假"_s}));
        // Traced from the table: three rows, two with state 1, one with the reason 请假, and nothing
        // left for the last two counts.
        QCOMPARE(lessonBook.text(u"A3"_s, 1), u"共 3 人次｜已出勤 2｜请假 1｜旷课 0｜其他未出勤 0"_s);
        QFile::remove(lessons);
    }
};

KESTROVA_TEST_MAIN(TestAssembledStatistics)
#include "tst_assembled_statistics.moc"
