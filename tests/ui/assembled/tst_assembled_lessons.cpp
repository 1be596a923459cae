#include "test_registry.h"
#include "assembled_app.h"
#include "core/app/app_paths.h"
#include "core/app/file_revealer.h"
#include "core/http/unsettled_writes.h"
#include "core/l10n/app_localizations.h"
#include "core/service/share_service.h"
#include "recording_share_service.h"
#include "ui/calendar/calendar_pane.h"
#include "ui/home/home_navigation.h"
#include "ui/widgets/tap_area.h"
#include "ui/export/export_lesson_page.h"
#include "ui/lesson/add_lesson/add_lesson_page.h"
#include "ui/lesson/finish_lesson/finish_lesson_page.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson_table/lesson_table_page.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/calendar/calendar_view.h"
#include "core/service/new_lesson_date_source.h"
#include "ui/member_lesson_record/member_lesson_record_page.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

// The lesson flows a tutor runs first, on the real window: pages open on top of the panel
// they come from and the spinner always ends.
class TestAssembledLessons : public QObject {
    Q_OBJECT
    // Today's 10:00 piano lesson of 王小明 (7 of 10 hours used once finished).
    QString addLessonOfOne()
    {
        const QDateTime start(QDate::currentDate(), QTime(10, 0));
        const QString lesson = app->lessons->addLesson(app->lessons->defaultScheduleId(),
                                                       FakeLessonApi::single(start, 60, u"钢琴"_s));
        app->lessons->addMemberState(lesson, FakeLessonApi::memberState(u"1"_s, u"王小明"_s, 0xFF4CAF50, false, 1));
        return lesson;
    }
    // From the timetable: the lesson's panel (into detail), then its finish page, ready.
    void openFinishPage(Page *&detail)
    {
        app->start();
        CalendarPane *pane = nullptr;
        QRect block;
        QTRY_VERIFY((pane = app->window->findChild<CalendarPane *>()) && !(block = lessonBlock(pane, u"钢琴"_s)).isEmpty());
        QTest::mouseClick(pane, Qt::LeftButton, {}, block.center());
        QTRY_VERIFY(qobject_cast<LessonDetailPage *>(app->top()));
        Page *panel = app->top();
        QTRY_VERIFY(app->onTop(u"lessonFinish"_s) && app->onTop(u"lessonFinish"_s)->isVisible());
        app->clickThroughWindow(app->onTop(u"lessonFinish"_s));
        QTRY_VERIFY(qobject_cast<FinishLessonPage *>(app->top()));
        QTRY_VERIFY(app->onTop(u"finishConfirm"_s) && app->onTop(u"finishConfirm"_s)->isEnabled());
        detail = panel;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AssembledApp>();
        app->members->addStudent({u"1"_s, u"王小明"_s, 0xFF4CAF50, 20, 6});
        FileRevealer::setHandlerForTesting([](const QString &) {});
    }
    void cleanup()
    {
        app.reset();
        FileRevealer::setHandlerForTesting({});
        UnsettledWrites::instance().resetForTesting();
    }

    // The records panel's export opens the export page over the panels, where the tutor can
    // reach it, and both exports end with the window free.
    void exportsARecordFromTheRecordsPanel()
    {
        const QString lesson = app->lessons->addLesson(
            app->lessons->defaultScheduleId(),
            FakeLessonApi::single(QDateTime(QDate::currentDate().addDays(-2), QTime(9, 0)), 60, u"钢琴"_s));
        app->lessons->addMemberState(lesson, FakeLessonApi::memberState(u"1"_s, u"王小明"_s, 0xFF4CAF50, true, 1));
        app->start();
        auto shares = std::make_shared<RecordingShareService>();
        ServiceLocator::instance().put<ShareService>(shares);
        app->openTab(AssembledApp::students);
        app->openStudent(u"1"_s);
        QTest::mouseClick(app->onTop(u"memberDetailRecords"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MemberLessonRecordPage *>(app->top()));
        auto *records = app->top();
        QTRY_VERIFY(app->takesInput());
        QTRY_VERIFY(app->onTop(u"memberLessonRecordExport"_s));
        QTest::mouseClick(app->onTop(u"memberLessonRecordExport"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ExportLessonPage *>(app->top()));
        QTRY_VERIFY(app->takesInput());

        QTRY_VERIFY(app->onTop(u"exportLessonImage"_s) && app->onTop(u"exportLessonImage"_s)->isEnabled());
        app->clickThroughWindow(app->onTop(u"exportLessonImage"_s));
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        QTest::mouseClick(ModalSheet::current(app->window.get())->findChild<QPushButton *>(u"exportLessonShareSave"_s),
                          Qt::LeftButton);
        // In the app's language: the path ends every form of the text.
        const QString savedTo = L()->fileSavedTo(QString());
        QTRY_VERIFY(app->lastToast().startsWith(savedTo));
        QVERIFY(!app->loading());
        QFile::remove(app->lastToast().mid(savedTo.size()));
        QTRY_VERIFY(app->takesInput());

        app->clickThroughWindow(app->onTop(u"exportLessonExcel"_s));
        QTRY_COMPARE(shares->calls.size(), 1);
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        // The workbook is in the documents folder under a name that says whose it is, the toast
        // says so, and its button shows the file in its folder.
        const QString book = shares->calls[0].files.value(0);
        // Documents, else the Downloads the picture was just saved into.
        QCOMPARE(QFileInfo(book).absolutePath(), AppPaths::exportDir());
        QVERIFY(!book.contains(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
        QVERIFY2(QFileInfo(book).fileName().startsWith(u"王小明_"_s) && book.endsWith(u'_' + L()->exportFileNameSuffix() + u".xlsx"_s), qPrintable(book));
        QCOMPARE(app->lastToast(), L()->fileSavedTo(book));
        QStringList revealed;
        FileRevealer::setHandlerForTesting([&revealed](const QString &path) { revealed << path; });
        auto *openFolder = app->overlay()->toastAction();
        QVERIFY(openFolder->isVisible());
        QCOMPARE(openFolder->text(), L()->fileOpenFolder());
        app->clickThroughWindow(openFolder);
        QCOMPARE(revealed, QStringList{book});
        QTRY_VERIFY(app->overlay()->toastText().isEmpty());
        FileRevealer::setHandlerForTesting([](const QString &) {});
        QFile::remove(book);

        // Back to the panel it came from.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app->top(), Qt::Key_Escape);
        QTRY_COMPARE(app->top(), records);
        QTRY_VERIFY(app->takesInput());
    }

    // The second click of a double click on a free slot stays with the timetable: the new
    // lesson page opens alone, with no sheet of its own over it.
    void aDoubleClickOnAFreeSlotOpensOnlyTheNewLessonPage()
    {
        app->start();
        auto *pane = app->window->findChild<CalendarPane *>();
        QTRY_VERIFY(pane && pane->isVisible());
        const QPoint slot = pane->mapTo(app->window.get(), QPoint(pane->width() / 2, pane->height() * 3 / 4));
        QTest::mouseDClick(app->window->windowHandle(), Qt::LeftButton, {}, slot);
        QTRY_VERIFY(qobject_cast<AddLessonPage *>(app->top()));
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        QVERIFY(!ModalSheet::current(app->window.get()));
        QTRY_VERIFY(app->takesInput());
    }

    // From the timetable: the lesson's panel, its finish page, and back to the panel with the
    // lesson finished and the window free.
    void finishesALessonFromTheTimetable()
    {
        const QString lesson = addLessonOfOne();
        Page *detail = nullptr;
        openFinishPage(detail);
        QVERIFY(detail);
        app->clickThroughWindow(app->onTop(u"finishConfirm"_s));
        QTRY_COMPARE(app->top(), detail);
        QTRY_COMPARE(app->lessons->lesson(lesson)->value(u"states"_s).toInt(), 1);
        QTRY_VERIFY(!app->onTop(u"lessonFinish"_s)->isVisible());
        QVERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(app->members->student(u"1"_s)->process, 7.0);
    }

    // A finish whose answer is lost after the service made it: the form closes, the panel reads
    // the lesson back and shows it finished, deducted once, and the window is free. The read-back
    // settles it, so the app never asks about it.
    void aFinishWhoseAnswerIsLostShowsItFinished()
    {
        const QString lesson = addLessonOfOne();
        Page *detail = nullptr;
        openFinishPage(detail);
        QVERIFY(detail);
        // The app asks about the lost finish (the same request, under its key) only when the test
        // lets it: a loaded machine may take longer than its first pause to close the form.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply lost = TestService::envelope(true);
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        app->service.answerLate(u"lessonV3/finish"_s, lost);
        app->clickThroughWindow(app->onTop(u"finishConfirm"_s));
        QTRY_COMPARE(app->top(), detail);
        QTRY_VERIFY(!app->onTop(u"lessonFinish"_s)->isVisible());
        QTRY_COMPARE(app->onTop<QLabel>(u"lessonStatusText"_s)->text(), L()->lessonStateComplete());
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QVERIFY(UnsettledWrites::instance().isEmpty());
        QCOMPARE(app->service.countOf(u"lessonV3/finish"_s), 1);
        QCOMPARE(app->lessons->lesson(lesson)->value(u"states"_s).toInt(), 1);
        QCOMPARE(app->members->student(u"1"_s)->process, 7.0);
    }

    // With the keys only: from the rail, Tab runs along the timetable's bar in reading order,
    // every stop showing where the focus is, on into the week's lessons, and Enter opens one.
    void reachesAndOpensALessonWithTheKeys()
    {
        const QDateTime start(QDate::currentDate(), QTime(10, 0));
        app->lessons->addLesson(app->lessons->defaultScheduleId(), FakeLessonApi::single(start, 60, u"钢琴"_s));
        app->start();
        CalendarPane *pane = nullptr;
        QTRY_VERIFY((pane = app->window->findChild<CalendarPane *>()) && !lessonBlock(pane, u"钢琴"_s).isEmpty());
        auto *rail = app->window->findChild<HomeNavigation *>();
        rail->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rail->hasFocus());
        for (int i = 0; i < 10 && rail->hasFocus(); ++i)
            QTest::keyClick(rail, Qt::Key_Tab);
        QList<int> lefts;
        while (QApplication::focusWidget() != pane && lefts.size() < 12) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            auto *area = qobject_cast<TapArea *>(focused);
            QVERIFY2(area ? area->showsFocusRing() : focused->property("focusVisible").toBool(),
                     qPrintable(focused->objectName()));
            if (focused->parentWidget() && focused->window() == app->window.get())
                lefts << focused->mapTo(app->window.get(), QPoint()).x();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), pane);
        QVERIFY(lefts.size() >= 4);
        // The bar's stops (all but a banner under it) go from left to right.
        QList<int> bar = lefts.mid(0, 4);
        QVERIFY2(std::is_sorted(bar.begin(), bar.end()), qPrintable(QDebug::toString(lefts)));
        QCOMPARE(pane->keyStopShown(), 0);
        QTest::keyClick(pane, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<LessonDetailPage *>(app->top()));
    }

    // Behind the timetable's error the week waits: the keys do not move it, and 重试 shows
    // the week the load failed on, with its lesson.
    void aRetryShowsTheWeekTheTimetableFailedOn()
    {
        const QDate nextWeek = QDate::currentDate().addDays(7);
        app->lessons->addLesson(app->lessons->defaultScheduleId(),
                                FakeLessonApi::single(QDateTime(nextWeek, QTime(10, 0)), 60, u"钢琴"_s));
        app->start();
        auto *page = app->window->findChild<LessonTablePage *>();
        QTRY_VERIFY(page && page->calendar()->isVisible() && !page->calendar()->isLoading());
        app->service.script(NewLessonDateSource::rangeLoadPath, TestService::raw(502, "<html>bad gateway</html>"));
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Right);
        QTRY_COMPARE(page->calendarBody()->state(), LoadState::State_Error);
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_T})
            QTest::keyClick(page, key);

        app->clickThroughWindow(page->calendarBody()->findChild<QPushButton *>(u"loadStateRetry"_s));
        QTRY_COMPARE(page->calendarBody()->state(), LoadState::State_Success);
        QVERIFY(page->calendar()->visibleDates().contains(nextWeek));
        auto *pane = app->window->findChild<CalendarPane *>();
        QTRY_VERIFY(!lessonBlock(pane, u"钢琴"_s).isEmpty());
    }

private:
    static QRect lessonBlock(const CalendarPane *pane, const QString &title)
    {
        for (const CalendarPane::AccessibleItem &item : pane->accessibleItems()) {
            if (item.role != QAccessible::StaticText && item.name.contains(title))
                return item.rect;
        }
        return {};
    }

    std::unique_ptr<AssembledApp> app;
};

KESTROVA_TEST_MAIN(TestAssembledLessons)
#include "tst_assembled_lessons.moc"
