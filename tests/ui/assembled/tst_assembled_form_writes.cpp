#include "test_registry.h"
#include "assembled_app.h"
#include "core/app/constants.h"
#include "core/http/direct_client.h"
#include "core/http/pending_replies.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_description.h"
#include "core/http/write_keys.h"
#include "core/l10n/app_localizations.h"
#include "core/service/new_lesson_date_source.h"
#include "short_answer_limit.h"
#include "ui/lesson/add_lesson/add_lesson_page.h"
#include "ui/lesson/add_lesson/base_add_lesson_page.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson/update_lesson/update_lesson_widget.h"
#include "ui/lesson_table/lesson_table_page.h"
#include "ui/member/add_member_page.h"
#include "ui/recruit/recruit_lead_card.h"
#include "ui/recruit/recruit_lead_editor.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_lead_list_page.h"
#include "ui/routers/app_routes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// A series' occurrence two weeks after its start, at 15:00.
QDateTime assembledFormOccurrence()
{
    return QDateTime(QDate::currentDate().addDays(1), QTime(15, 0));
}
} // namespace

// Each form that writes, on the real window, when its answer is lost: saved again unchanged it
// repeats its write (the service makes one change however often it arrives), changed it is
// not sent while the first may still land, and it follows what the service is found to have
// done: closed as saved, or open with what was typed and the service's reason.
class TestAssembledFormWrites : public QObject {
    Q_OBJECT

    struct Form {
        QPointer<QWidget> page; // a page, or the lead editor in its sheet
        QString path;
        QPointer<QLineEdit> typed; // a field the tutor typed in
        QString text; // what it holds
        QString save;
        QString confirming;
    };

    std::unique_ptr<AssembledApp> app;
    std::unique_ptr<QCoro::Task<QVariant>> detail;
    QString single;
    QString series;
    int lessonsBefore = 0;
    QString lead;
    int leadsBefore = 0;
    // Where the new lesson's form opens.
    QDateTime newLessonAt;

    // The row's form, open and filled in, on the window started.
    Form open(const QString &row)
    {
        app->start();
        if (row == u"add lead" || row == u"edit lead")
            return openLeadEditor(row == u"edit lead");
        if (row == u"add student") {
            // Over the timetable: the student list, which reads the students on its own, stays shut.
            app->navigator->pushPage(new AddMemberPage);
            Form form{app->top(), u"member/addMemberV2"_s, app->onTop<QLineEdit>(u"addMemberName"_s), u"李雷"_s,
                      u"addMemberSave"_s, u"addMemberConfirming"_s};
            AssembledApp::type(form.typed, form.text);
            return form;
        }
        if (row == u"new lesson" || row == u"new series") {
            auto *page = AddLessonPage::open(newLessonAt, false, app->lessons->defaultScheduleId());
            page->setCurrentTab(2);
            Form form{page, u"lessonV3/addLesson"_s, page->tab(2)->findChild<QLineEdit *>(u"lessonTitleField"_s),
                      u"乐理"_s, u"addLessonSave"_s, u"addLessonConfirming"_s};
            form.typed->setFocus();
            AssembledApp::type(form.typed, form.text);
            if (row == u"new series")
                QTest::mouseClick(page->tab(2)->findChild<QWidget *>(u"lessonRepeatSwitch"_s), Qt::LeftButton);
            return form;
        }
        const bool one = row == u"edit one";
        detail = std::make_unique<QCoro::Task<QVariant>>(app->navigator->push(
            RouteGet::lessonDetailPage,
            one ? QVariantMap{{u"lessonId"_s, single}}
                : QVariantMap{{u"lessonId"_s, series}, {u"selectedDateTime"_s, assembledFormOccurrence()}}));
        auto *panel = qobject_cast<LessonDetailPage *>(app->top());
        if (!panel || !QTest::qWaitFor([panel] { return panel->logic()->loadState() == LoadState::State_Success; },
                                       TestEnv::stateWaitMs))
            return {};
        app->clickThroughWindow(panel->findChild<QPushButton *>(u"lessonEdit"_s));
        if (!QTest::qWaitFor([this] { return qobject_cast<UpdateLessonWidget *>(app->top()); }, TestEnv::stateWaitMs))
            return {};
        auto *page = qobject_cast<UpdateLessonWidget *>(app->top());
        const QString path = one ? u"lesson/updateLessonV2"_s
                           : row == u"edit an occurrence" ? u"lesson/exceptDatetimeCreateNewLesson"_s
                                                          : u"lessonV3/updateLoopLessonTodayAfter"_s;
        if (row == u"this and later") {
            auto *following = page->findChild<QWidget *>(u"lessonScopeChip1"_s);
            QTest::mouseClick(following, Qt::LeftButton, {}, following->rect().center());
        }
        Form form{page, path, page->findChild<QLineEdit *>(u"updateLessonTitle"_s), u"钢琴进阶"_s,
                  u"updateLessonSave"_s, u"updateLessonConfirming"_s};
        form.typed->setFocus();
        form.typed->selectAll();
        AssembledApp::type(form.typed, form.text);
        return form;
    }

    // From the leads list, 手动添加线索 or a lead's card, as the tutor opens the lead editor.
    Form openLeadEditor(bool edit)
    {
        auto *list = new RecruitLeadListPage;
        app->navigator->pushPage(list);
        if (!QTest::qWaitFor([list] { return !list->logic()->isLoading() && list->findChild<RecruitLeadCard *>(); },
                             TestEnv::stateWaitMs))
            return {};
        if (edit)
            app->clickThroughWindow(list->findChild<RecruitLeadCard *>()->findChild<QWidget *>(u"recruitLeadName"_s));
        else
            app->clickThroughWindow(list->findChild<QWidget *>(u"recruitLeadsAdd"_s));
        RecruitLeadEditor *editor = nullptr;
        if (!QTest::qWaitFor([&] { return (editor = app->window->findChild<RecruitLeadEditor *>()) != nullptr; },
                             TestEnv::stateWaitMs))
            return {};
        Form form{editor, edit ? u"recruit/lead/update"_s : u"recruit/lead/add"_s,
                  editor->findChild<QLineEdit *>(u"recruitLeadEditorName"_s), edit ? u"李芳芳"_s : u"陈一鸣"_s,
                  u"recruitLeadEditorSave"_s, u"recruitLeadEditorConfirming"_s};
        form.typed->setFocus();
        form.typed->selectAll();
        AssembledApp::type(form.typed, form.text);
        return form;
    }

    // What the service holds more than at the start: students added, or lessons made (an
    // occurrence changed or a series split makes one; a lesson's fields change in place), or
    // leads added and the lead renamed.
    int changes(const QString &row) const
    {
        if (row == u"add lead" || row == u"edit lead")
            return int(app->recruit->leads().size()) - leadsBefore
                + (app->recruit->lead(lead).value(u"name").toString() == u"李芳芳" ? 1 : 0);
        if (row == u"add student")
            return int(app->members->students().size()) - 1;
        return int(app->lessons->lessonsIn(app->lessons->defaultScheduleId()).size()) - lessonsBefore;
    }
    static int expectedChanges(const QString &row) { return row == u"edit one" ? 0 : 1; }

    // An older lesson like the one the new lesson form saves (its start two months on, 乐理), on
    // a day the timetable has not read: its id.
    QString addTwinOfTheNewLesson()
    {
        newLessonAt = QDateTime(QDate::currentDate().addDays(60), QTime(14, 0));
        ++lessonsBefore;
        return app->lessons->addLesson(app->lessons->defaultScheduleId(),
                                       FakeLessonApi::single(newLessonAt, Constants::durationList().at(2).minutes, u"乐理"_s));
    }
    // The lessons like the new one the service holds.
    qsizetype twins() const
    {
        const QList<QJsonObject> held = app->lessons->lessonsIn(app->lessons->defaultScheduleId());
        return std::count_if(held.cbegin(), held.cend(), [this](const QJsonObject &lesson) {
            return lesson.value(u"startTime"_s).toInteger() == newLessonAt.toMSecsSinceEpoch()
                && lesson.value(u"title"_s).toString() == u"乐理"_s;
        });
    }
    // The timetable has read its week, and not the new lesson's day.
    void verifyTheNewLessonsDayUnread()
    {
        NewLessonDateSource *timetable = NewLessonDateSource::to();
        QVERIFY(timetable);
        QTRY_VERIFY(!timetable->needFirstLoad());
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        QVERIFY(!timetable->isLoaded(newLessonAt.date().startOfDay(), newLessonAt));
    }

    void clickSave(const Form &form)
    {
        auto *save = form.page->findChild<QWidget *>(form.save);
        if (qobject_cast<Page *>(form.page.data())) {
            app->clickThroughWindow(save);
            return;
        }
        // The lead editor's sheet covers the page below: the click goes where the sheet shows it.
        QTRY_VERIFY(!app->loading());
        const auto at = [&] { return save->mapTo(app->window.get(), save->rect().center()); };
        QTRY_VERIFY(app->window->childAt(at()) == save || save->isAncestorOf(app->window->childAt(at())));
        QTest::mouseClick(app->window->windowHandle(), Qt::LeftButton, {}, at());
    }
    // The title of the question shown over the window, if one is.
    QString asked() const
    {
        ModalSheet *sheet = ModalSheet::current(app->window.get());
        auto *title = sheet ? sheet->findChild<QLabel *>(u"appDialogTitle"_s) : nullptr;
        return title ? title->text() : QString();
    }
    bool showsConfirming(const Form &form) const
    {
        auto *label = form.page ? form.page->findChild<QLabel *>(form.confirming) : nullptr;
        return label && label->isVisibleTo(form.page) && label->text() == L()->writeConfirming();
    }
    bool isOpen(const Form &form) const
    {
        if (auto *page = qobject_cast<Page *>(form.page.data()))
            return !page->isClosed();
        // The lead editor: its sheet hides as it closes, then goes.
        return form.page && form.page->isVisible();
    }
    // A settlement's notice: its words, then the change it names (and the reason, if ending).
    bool saidStartingWith(const QString &words, const QString &ending = QString()) const
    {
        return std::any_of(app->toasts.cbegin(), app->toasts.cend(), [&](const QString &toast) {
            return toast.startsWith(words) && toast.size() > words.size() && toast.endsWith(ending);
        });
    }

    // The save sent with its answer lost past the app's wait, the service having made nothing.
    void saveWithAnswerLost(const Form &form)
    {
        TestService::Reply late;
        late.hold = true;
        app->service.script(form.path, late);
        DirectClient::setTimeoutForTesting(500, form.path);
        {
            const ShortAnswerLimit limit(app->service, form.path, 500);
            clickSave(form);
            QTRY_COMPARE(app->service.countOf(form.path), 1);
            QTRY_VERIFY(showsConfirming(form));
        }
        DirectClient::setTimeoutForTesting(0);
        // The student form reads the list back without a spinner: what it found is fixed once
        // the service has the read made after the add.
        if (form.path == u"member/addMemberV2")
            QTRY_VERIFY(directListReadsAfter(form.path) > 0);
        QTRY_VERIFY(!app->loading());
        QVERIFY(isOpen(form));
        QCOMPARE(form.typed->text().trimmed(), form.text);
    }
    // The student list read past the shared client (it sends no "os"), as the student form
    // does, after the last request to the path.
    int directListReadsAfter(const QString &path) const
    {
        const QList<TestService::Request> log = app->service.requests();
        int reads = 0;
        for (const TestService::Request &request : log) {
            if (request.path == path)
                reads = 0;
            else if (request.path == u"member/getMembersV2"_s && !request.hasHeader(u"os"_s))
                ++reads;
        }
        return reads;
    }
    bool sentWithOneKey(const Form &form) const
    {
        const QStringList keys = app->service.keysSentTo(form.path);
        return QSet<QString>(keys.cbegin(), keys.cend()).size() == 1;
    }
    // The write sent first lands now, as the service took it (the service logs it once more).
    void landFirst(const Form &form)
    {
        const TestService::Reply landed = app->service.answer(app->service.requestsTo(form.path).first());
        QCOMPARE(landed.status, 200);
    }
    void lessonRows()
    {
        QTest::addColumn<QString>("row");
        for (const char *row : {"add student", "new lesson", "new series", "edit one", "edit an occurrence",
                                "this and later", "add lead", "edit lead"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AssembledApp>();
        app->members->addStudent({u"1"_s, u"王小明"_s, 0xFF4CAF50, 20, 6});
        const QString schedule = app->lessons->defaultScheduleId();
        single = app->lessons->addLesson(
            schedule, FakeLessonApi::single(QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)), 60, u"钢琴"_s));
        series = app->lessons->addLesson(
            schedule, FakeLessonApi::series(assembledFormOccurrence().addDays(-14), 60, u"FREQ=WEEKLY;INTERVAL=1"_s,
                                            u"口语"_s));
        lessonsBefore = int(app->lessons->lessonsIn(schedule).size());
        lead = app->recruit->addLead({{u"name"_s, u"李芳"_s}, {u"status"_s, 0}});
        leadsBefore = int(app->recruit->leads().size());
        newLessonAt = QDateTime(QDate::currentDate().addDays(2), QTime(14, 0));
        // As learnt from any earlier answer: this service names the key it was sent.
        WriteKeys::instance().setServiceHonoursKeys(true);
        // The app asks about a lost write only when a test lets it.
        UnsettledWrites::instance().setPauseForTesting(600000);
    }
    void cleanup()
    {
        detail.reset();
        app.reset();
        DirectClient::setTimeoutForTesting(0);
    }

    // 本次及以后 lost past the limit and made, while every read of the timetable's days fails: the
    // app's asking finds it made and says so, the edit goes and the detail shows the new part;
    // the timetable's read after it fails as a read, in its own place (its error view with
    // 重试), never as a toast over the words that it was saved. 重试 then loads the week.
    void aSplitSavedWhileTheDaysCannotBeReadSaysItWasSaved()
    {
        Form form = open(u"this and later"_s);
        QVERIFY(form.page);
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        const QString busy = u"服务器繁忙，请稍后重试"_s;
        bool daysFail = true;
        QObject::connect(&app->service, &TestService::requestReceived, &app->service, [&](const QString &path) {
            if (daysFail && path == NewLessonDateSource::firstLoadPath)
                app->service.script(path, TestService::failure(500, busy));
        });
        TestService::Reply late;
        late.hold = true;
        app->service.answerLate(form.path, late);
        {
            const ShortAnswerLimit limit(app->service, form.path, 500);
            clickSave(form);
            QTRY_VERIFY(!UnsettledWrites::instance().isEmpty());
        }
        const int daysRead = app->service.countOf(NewLessonDateSource::firstLoadPath);
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY_WITH_TIMEOUT(UnsettledWrites::instance().isEmpty(), 10000);
        QTRY_VERIFY(form.page.isNull() || static_cast<Page *>(form.page.data())->isClosed());
        // The timetable read its days again after the settlement, and that failed.
        NewLessonDateSource *timetable = NewLessonDateSource::to();
        QTRY_VERIFY(timetable->loadError().has_value());
        QVERIFY(app->service.countOf(NewLessonDateSource::firstLoadPath) > daysRead);
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        const QString saved = L()->writeSettledAppliedNamed(QString());
        QVERIFY2(app->lastToast().startsWith(saved), qPrintable(app->toasts.join(u'\n')));
        QVERIFY(app->lastToast().contains(L()->recurrenceScopeAfter()));
        QVERIFY(app->toasts.filter(busy).isEmpty());
        QCOMPARE(app->service.countOf(form.path), 2);
        auto *detailPage = qobject_cast<LessonDetailPage *>(app->top());
        QVERIFY(detailPage);
        QTRY_COMPARE(detailPage->logic()->loadState(), LoadState::State_Success);
        QVERIFY(detailPage->logic()->curLesson()->id != series);
        const QString part = *detailPage->logic()->curLesson()->id;

        // The read's failure, where the week shows: its reason and 重试; closed, the detail
        // leaves it in view, and 重试 reads the week with the new part.
        QTest::keyClick(detailPage, Qt::Key_Escape);
        QTRY_VERIFY(!qobject_cast<LessonDetailPage *>(app->top()));
        auto *table = app->window->findChild<LessonTablePage *>();
        QVERIFY(table);
        QPushButton *retry = nullptr;
        QTRY_VERIFY((retry = table->findChild<QPushButton *>(u"loadStateRetry"_s)) && retry->isVisible());
        daysFail = false;
        app->clickThroughWindow(retry);
        QTRY_VERIFY(!timetable->loadError());
        QTRY_VERIFY(!retry->isVisible());
        QTRY_VERIFY(timetable->getRecurrenceLessonById(part));
        QVERIFY(app->toasts.filter(busy).isEmpty());
    }

    // Lost, then saved again unchanged: sent with its first key, so the first landing late
    // makes nothing more; the form closes as saved. Changed in between, it is not sent at all.
    void aLostSaveSavedAgainIsOneChange_data() { lessonRows(); }
    void aLostSaveSavedAgainIsOneChange()
    {
        QFETCH(QString, row);
        const Form form = open(row);
        QVERIFY(form.page && form.typed);
        saveWithAnswerLost(form);
        if (QTest::currentTestFailed())
            return;

        form.typed->setFocus();
        form.typed->end(false);
        AssembledApp::type(form.typed, u"二"_s);
        clickSave(form);
        QTRY_VERIFY(app->toasts.contains(L()->writeStillConfirming()));
        QCOMPARE(app->service.countOf(form.path), 1);
        form.typed->setFocus();
        QTest::keyClick(form.typed, Qt::Key_Backspace);

        clickSave(form);
        QTRY_VERIFY(!isOpen(form));
        QCOMPARE(app->service.countOf(form.path), 2);
        landFirst(form);
        QCOMPARE(changes(row), expectedChanges(row));
        QVERIFY(sentWithOneKey(form));
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QVERIFY(!saidStartingWith(L()->writeSettledAppliedNamed(QString())));
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
    }

    // Made, its answer lost: the form's own read-back finds it, and the form closes as after
    // its save. That settles the write, so the app never asks about it and says nothing more.
    void aLostSaveFoundMadeByTheFormIsSettled_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("saved");
        QTest::newRow("add student") << u"add student"_s << L()->memberAddSuccess();
        QTest::newRow("new series") << u"new series"_s << L()->lessonAddSuccess();
        QTest::newRow("this and later") << u"this and later"_s << L()->lessonUpdateSuccess();
    }
    void aLostSaveFoundMadeByTheFormIsSettled()
    {
        QFETCH(QString, row);
        QFETCH(QString, saved);
        const Form form = open(row);
        QVERIFY(form.page && form.typed);
        TestService::Reply cut = TestService::envelope(QJsonValue::Null);
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        app->service.answerLate(form.path, cut);
        clickSave(form);
        QTRY_VERIFY(!isOpen(form));
        QTRY_VERIFY(std::any_of(app->toasts.cbegin(), app->toasts.cend(),
                                [&saved](const QString &toast) { return toast.startsWith(saved); }));
        QVERIFY(UnsettledWrites::instance().isEmpty());
        QCOMPARE(changes(row), 1);
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(app->service.countOf(form.path), 1);
        QVERIFY(!saidStartingWith(L()->writeSettledAppliedNamed(QString())));
    }

    // Beside an older student of the same name and number (or of the same name, both without
    // a number), a lost add is told from it. Not made, the form goes on confirming and the
    // app's asking lands it; made, the form's read-back finds the new one. One new student.
    void aLostAddBesideAnOlderNamesakeIsKept_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("made");
        for (const bool made : {false, true}) {
            const char *outcome = made ? "made" : "never reached";
            QTest::addRow("same name and mobile, %s", outcome) << u"13800138000"_s << made;
            QTest::addRow("same name without mobile, %s", outcome) << QString() << made;
        }
    }
    void aLostAddBesideAnOlderNamesakeIsKept()
    {
        QFETCH(QString, mobile);
        QFETCH(bool, made);
        app->members->addStudent({u"2"_s, u"李雷"_s, 0xFF4CAF50, 0, 0, {}, mobile});
        const Form form = open(u"add student"_s);
        QVERIFY(form.page && form.typed);
        if (!mobile.isEmpty()) {
            auto *field = app->onTop<QLineEdit>(u"addMemberMobile"_s);
            field->setFocus();
            AssembledApp::type(field, mobile);
        }
        const auto namesakes = [this, &mobile] {
            const QList<FakeMemberApi::Student> students = app->members->students();
            return std::count_if(students.cbegin(), students.cend(), [&mobile](const FakeMemberApi::Student &one) {
                return one.name == u"李雷"_s && one.mobile == mobile;
            });
        };
        if (made) {
            TestService::Reply cut = TestService::envelope(QJsonValue::Null);
            cut.delivery = TestService::Reply::Delivery::cutMidBody;
            app->service.answerLate(form.path, cut);
            clickSave(form);
            QTRY_VERIFY(!isOpen(form));
            QVERIFY(app->toasts.contains(L()->memberAddSuccess()));
            QVERIFY(UnsettledWrites::instance().isEmpty());
        } else {
            saveWithAnswerLost(form);
            if (QTest::currentTestFailed())
                return;
            // The older student is not taken for it: the write stays with the app to ask about.
            QVERIFY(showsConfirming(form));
            QVERIFY(!app->toasts.contains(L()->memberAddSuccess()));
            QVERIFY(!UnsettledWrites::instance().isEmpty());
            QCOMPARE(namesakes(), 1);
            UnsettledWrites::instance().setPauseForTesting(100);
            QTRY_VERIFY(!isOpen(form));
            QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
            QVERIFY(sentWithOneKey(form));
        }
        QCOMPARE(namesakes(), 2);
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(namesakes(), 2);
    }

    // Beside an older lesson identical to it on a day the timetable has not loaded, a new
    // lesson whose answer is lost is told from it by the ids of that day read before it was
    // sent. Never reached, the form goes on confirming and the app's asking lands it; made, the
    // form's read-back finds the new one. Those ids not read, a read-back finding one like it
    // cannot tell: 确认中… until the app's asking settles it. The service holds two.
    void aLostNewLessonBesideAnOlderTwinIsKept_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("idsRead");
        for (const bool made : {false, true})
            for (const bool idsRead : {true, false})
                QTest::addRow("%s, ids %s", made ? "made" : "never reached", idsRead ? "read" : "not read")
                    << made << idsRead;
    }
    void aLostNewLessonBesideAnOlderTwinIsKept()
    {
        QFETCH(bool, made);
        QFETCH(bool, idsRead);
        const QString twin = addTwinOfTheNewLesson();
        const Form form = open(u"new lesson"_s);
        QVERIFY(form.page && form.typed);
        verifyTheNewLessonsDayUnread();
        if (QTest::currentTestFailed())
            return;
        if (!idsRead)
            app->service.interpose(NewLessonDateSource::firstLoadPath, TestService::raw(502, "Bad Gateway"));
        const auto saidSaved = [this] {
            return std::any_of(app->toasts.cbegin(), app->toasts.cend(),
                               [](const QString &toast) { return toast.startsWith(L()->lessonAddSuccess()); });
        };
        if (made && idsRead) {
            TestService::Reply cut = TestService::envelope(QJsonValue::Null);
            cut.delivery = TestService::Reply::Delivery::cutMidBody;
            app->service.answerLate(form.path, cut);
            clickSave(form);
            QTRY_VERIFY(!isOpen(form));
            QVERIFY(saidSaved());
            QVERIFY(UnsettledWrites::instance().isEmpty());
            QCOMPARE(app->service.countOf(form.path), 1);
        } else {
            if (made) {
                TestService::Reply cut = TestService::envelope(QJsonValue::Null);
                cut.delivery = TestService::Reply::Delivery::cutMidBody;
                app->service.answerLate(form.path, cut);
                clickSave(form);
                QTRY_VERIFY(showsConfirming(form));
                QTRY_VERIFY(!app->loading());
            } else {
                saveWithAnswerLost(form);
                if (QTest::currentTestFailed())
                    return;
            }
            // The older lesson is not taken for it: the write stays with the app to ask about.
            QTRY_VERIFY(app->toasts.contains(idsRead ? L()->errorOutcomeNotFoundYet() : L()->errorOutcomeUnconfirmed()));
            QVERIFY(isOpen(form));
            QVERIFY(showsConfirming(form));
            QVERIFY(!saidSaved());
            QVERIFY(!UnsettledWrites::instance().isEmpty());
            QCOMPARE(twins(), made ? 2 : 1);
            UnsettledWrites::instance().setPauseForTesting(100);
            QTRY_VERIFY(!isOpen(form));
            QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
            QCOMPARE(app->service.countOf(form.path), 2);
            QVERIFY(sentWithOneKey(form));
        }
        // What was sent is the older lesson's twin: same start, end and title.
        const QJsonObject sent = app->service.lastBody(form.path);
        QCOMPARE(sent.value(u"endTime"_s).toInteger(), app->lessons->lesson(twin)->value(u"endTime"_s).toInteger());
        QCOMPARE(twins(), 2);
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(twins(), 2);
    }

    // Beside the older twin, a new lesson whose answer is lost twice: never reached, then saved
    // again unchanged (read back first, not found, sent again under its key) and made with its
    // answer lost again. The second read-back still knows the ids held before the first send,
    // so it finds the new lesson and the form closes as saved. The service holds two.
    void aNewLessonLostTwiceBesideATwinIsFoundTheSecondTime()
    {
        addTwinOfTheNewLesson();
        const Form form = open(u"new lesson"_s);
        QVERIFY(form.page && form.typed);
        verifyTheNewLessonsDayUnread();
        if (QTest::currentTestFailed())
            return;
        saveWithAnswerLost(form);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(app->toasts.contains(L()->errorOutcomeNotFoundYet()));
        QVERIFY(showsConfirming(form));
        QCOMPARE(twins(), 1);

        TestService::Reply cut = TestService::envelope(QJsonValue::Null);
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        app->service.answerLate(form.path, cut);
        clickSave(form);
        QTRY_VERIFY(!isOpen(form));
        QVERIFY(std::any_of(app->toasts.cbegin(), app->toasts.cend(),
                            [](const QString &toast) { return toast.startsWith(L()->lessonAddSuccess()); }));
        QVERIFY(UnsettledWrites::instance().isEmpty());
        QCOMPARE(app->service.countOf(form.path), 2);
        QVERIFY(sentWithOneKey(form));
        QCOMPARE(twins(), 2);
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
    }

    // Saved again unchanged after a lost answer, a form reads back first; that read answered
    // only after the app's asking settled the write (made, or refused) acts on nothing: the
    // settlement decides (and its notice is the only word), and the read, which shows the write
    // not yet made, sends nothing more and says nothing of its own.
    // The student form, told its write was made, reads the list once more before it closes:
    // the read-back is answered meanwhile, the form still open.
    void aReadBackAnsweredAfterItsWriteSettledDoesNothing_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("applied");
        for (const char *row : {"add student", "new lesson", "this and later"})
            for (const bool applied : {true, false})
                QTest::addRow("%s, %s", row, applied ? "made" : "refused") << QString::fromLatin1(row) << applied;
    }
    void aReadBackAnsweredAfterItsWriteSettledDoesNothing()
    {
        QFETCH(QString, row);
        QFETCH(bool, applied);
        const bool student = row == u"add student";
        const Form form = open(row);
        QVERIFY(form.page && form.typed);
        saveWithAnswerLost(form);
        if (QTest::currentTestFailed())
            return;
        // The read-back is answered as the service holds it now, and held.
        const QString read = student ? u"member/getMembersV2"_s : NewLessonDateSource::firstLoadPath;
        TestService::Reply held;
        held.hold = true;
        app->service.answerLate(read, held);
        // The student form's read once told its write was made, held until the read-back ended.
        if (student && applied)
            app->service.answerLate(read, held);
        clickSave(form);
        QTRY_COMPARE(app->service.heldCount(read), 1);
        QCOMPARE(app->service.countOf(form.path), 1);
        // The form's own read (the student form's goes past the shared client, without "os").
        if (student)
            QVERIFY(!app->service.requestsTo(read).constLast().hasHeader(u"os"_s));
        if (!applied)
            app->service.script(form.path, TestService::failure(5000, u"服务繁忙"_s));
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QCOMPARE(app->service.countOf(form.path), 2);

        if (student && applied) {
            QTRY_COMPARE(app->service.heldCount(read), 2);
            app->service.releaseFirstHeld(read);
            // The read-back has ended (the form is saving no more), the form still open.
            QTRY_VERIFY(form.page->findChild<QWidget *>(form.save)->isEnabled());
            QVERIFY(isOpen(form));
        }
        app->service.releaseHeld();
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        if (applied) {
            QTRY_VERIFY(!isOpen(form));
        } else {
            // The student form saves no more once its read-back has ended.
            if (student)
                QTRY_VERIFY(!form.page || form.page->findChild<QWidget *>(form.save)->isEnabled());
            QTRY_VERIFY(!showsConfirming(form));
            QVERIFY(isOpen(form));
            QCOMPARE(form.typed->text().trimmed(), form.text);
        }
        QTRY_VERIFY(!app->loading());
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        QCOMPARE(app->service.countOf(form.path), 2);
        QVERIFY(sentWithOneKey(form));
        QCOMPARE(changes(row), applied ? 1 : 0);
        const QString saved = student ? L()->memberAddSuccess()
                              : row == u"new lesson" ? L()->lessonAddSuccess()
                                                     : L()->lessonUpdateSuccess();
        QVERIFY2(std::none_of(app->toasts.cbegin(), app->toasts.cend(),
                              [&saved](const QString &toast) { return toast.startsWith(saved); }),
                 qPrintable(app->toasts.join(u" | ")));
    }

    // A refusal is a plain answer: the form stays with what was typed, and saving it again is
    // a new write the service makes.
    void aRefusedSaveSavedAgainIsANewWrite_data() { lessonRows(); }
    void aRefusedSaveSavedAgainIsANewWrite()
    {
        QFETCH(QString, row);
        const Form form = open(row);
        QVERIFY(form.page && form.typed);
        app->service.script(form.path, TestService::failure(5000, u"服务繁忙"_s));
        clickSave(form);
        QTRY_VERIFY(app->toasts.contains(u"服务繁忙"_s));
        QTRY_VERIFY(!app->loading());
        QVERIFY(isOpen(form));
        QVERIFY(!showsConfirming(form));
        QCOMPARE(form.typed->text().trimmed(), form.text);
        QCOMPARE(changes(row), 0);

        clickSave(form);
        QTRY_VERIFY(!isOpen(form));
        const QStringList keys = app->service.keysSentTo(form.path);
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys.last() != keys.first());
        QCOMPARE(changes(row), expectedChanges(row));
    }

    // From the moment 保存 is pressed, leaving says the change is kept and being confirmed,
    // never that what was typed is thrown away, and the question goes with the save: landed,
    // the form closes under no question; refused, it stays with what was typed; lost, the
    // question stands while the app confirms it. A page's spinner keeps Escape from it until
    // something takes the spinner's place (another write's notice).
    void leavingWhileTheSaveIsOnItsWay_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("answer");
        QTest::newRow("add lead, lands") << u"add lead"_s << u"lands"_s;
        QTest::newRow("add lead, refused") << u"add lead"_s << u"refused"_s;
        QTest::newRow("add lead, lost") << u"add lead"_s << u"lost"_s;
        QTest::newRow("edit lead, lands") << u"edit lead"_s << u"lands"_s;
        QTest::newRow("add student, lands") << u"add student"_s << u"lands"_s;
    }
    void leavingWhileTheSaveIsOnItsWay()
    {
        QFETCH(QString, row);
        QFETCH(QString, answer);
        const Form form = open(row);
        QVERIFY(form.page && form.typed);
        // Lost: a gateway's time-out, which says nothing of the write.
        TestService::Reply held = answer == u"refused" ? TestService::failure(5000, u"服务繁忙"_s)
                                : answer == u"lost"    ? TestService::raw(504, "Gateway Time-out")
                                                       : TestService::Reply();
        held.hold = true;
        if (answer == u"lands")
            app->service.answerLate(form.path, held);
        else
            app->service.script(form.path, held);
        clickSave(form);
        QTRY_COMPARE(app->service.heldCount(), 1);
        if (qobject_cast<Page *>(form.page.data())) {
            QVERIFY(app->loading());
            app->overlay()->showToast(u"另一项修改已保存"_s);
            QTRY_VERIFY(!app->loading());
        }
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : app->window.get(), Qt::Key_Escape);
        QTRY_COMPARE(asked(), L()->formUnsettledTitle());

        app->service.releaseHeld();
        if (answer == u"lost") {
            QTRY_VERIFY(app->toasts.contains(L()->errorOutcomeUnconfirmed()));
            QVERIFY(showsConfirming(form));
            QCOMPARE(asked(), L()->formUnsettledTitle());
            QVERIFY(isOpen(form));
            return;
        }
        QTRY_VERIFY(asked().isEmpty());
        if (answer == u"lands") {
            QTRY_VERIFY(!isOpen(form));
            QCOMPARE(changes(row), expectedChanges(row));
        } else {
            QTRY_VERIFY(app->toasts.contains(u"服务繁忙"_s));
            QVERIFY(isOpen(form));
            QCOMPARE(form.typed->text().trimmed(), form.text);
            QCOMPARE(changes(row), 0);
        }
        QVERIFY(asked().isEmpty());
    }

    // A form that goes while its leave question stands takes the question with it, and nothing
    // the question tells as it closes reaches the form on its way out: the form alone (a sheet
    // closed by the app, a page deleted), or with its window as the app quits.
    void aFormGoneWhileItsLeaveQuestionStandsTakesTheQuestionAlong_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("withWindow");
        for (const char *row : {"add lead", "edit lead", "add student", "new lesson"})
            for (const bool withWindow : {false, true})
                QTest::addRow("%s, %s", row, withWindow ? "with its window" : "alone") << QString::fromLatin1(row) << withWindow;
    }
    void aFormGoneWhileItsLeaveQuestionStandsTakesTheQuestionAlong()
    {
        QFETCH(QString, row);
        QFETCH(bool, withWindow);
        const Form form = open(row);
        QVERIFY(form.page && form.typed);
        TestService::Reply held;
        held.hold = true;
        app->service.answerLate(form.path, held);
        clickSave(form);
        QTRY_COMPARE(app->service.heldCount(form.path), 1);
        if (qobject_cast<Page *>(form.page.data())) {
            QVERIFY(app->loading());
            app->overlay()->showToast(u"另一项修改已保存"_s);
            QTRY_VERIFY(!app->loading());
        }
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : app->window.get(), Qt::Key_Escape);
        QTRY_COMPARE(asked(), L()->formUnsettledTitle());
        const QPointer<ModalSheet> question = ModalSheet::current(app->window.get());

        if (withWindow) {
            app->window.reset();
            QVERIFY(question.isNull());
        } else {
            // A sheet closes and goes on the next turn; a page goes at once.
            ModalSheet *sheet = nullptr;
            for (QWidget *up = form.page; up && !sheet; up = up->parentWidget())
                sheet = qobject_cast<ModalSheet *>(up);
            if (sheet)
                sheet->dismiss();
            else
                delete form.page.data();
            QTRY_VERIFY(!form.page);
            QTRY_VERIFY(!question || question->isHidden());
            QTRY_VERIFY(question.isNull());
            QVERIFY(asked().isEmpty());
            QTRY_VERIFY(!app->loading());
            QTRY_VERIFY(app->takesInput());
        }
        // The write's answer arrives after all, to nothing.
        app->service.releaseHeld();
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(changes(row), expectedChanges(row));
    }

    // Lost, the form says 确认中… and leaving it says the change is kept; the app then asks the
    // service with the write's key. Made, the form closes as saved; refused, it stays with what
    // was typed, the app's notice giving the service's reason, and leaving asks about the input.
    void aFormFollowsItsSettlement_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("applied");
        for (const char *row : {"add student", "new lesson", "new series", "edit one", "edit an occurrence",
                                "this and later", "add lead", "edit lead"}) {
            QTest::addRow("%s, made", row) << QString::fromLatin1(row) << true;
            QTest::addRow("%s, refused", row) << QString::fromLatin1(row) << false;
        }
    }
    void aFormFollowsItsSettlement()
    {
        QFETCH(QString, row);
        QFETCH(bool, applied);
        const Form form = open(row);
        QVERIFY(form.page && form.typed);
        saveWithAnswerLost(form);
        if (QTest::currentTestFailed())
            return;

        QTest::keyClick(form.typed, Qt::Key_Escape);
        QTRY_VERIFY(!asked().isEmpty());
        QCOMPARE(asked(), L()->formUnsettledTitle());
        QTest::mouseClick(ModalSheet::current(app->window.get())->findChild<QPushButton *>(u"appDialogCancel"_s),
                          Qt::LeftButton);
        QVERIFY(asked().isEmpty());
        QVERIFY(isOpen(form));
        // Asked again at once, as the question went, and left standing: the question goes with
        // the settlement.
        QTest::keyClick(form.typed, Qt::Key_Escape);
        QTRY_COMPARE(asked(), L()->formUnsettledTitle());

        if (applied)
            landFirst(form);
        else
            app->service.script(form.path, TestService::failure(5000, u"服务繁忙"_s));
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QTRY_VERIFY(asked().isEmpty());
        if (applied) {
            QTRY_VERIFY(!isOpen(form));
            QVERIFY(saidStartingWith(L()->writeSettledAppliedNamed(QString())));
            // Named in the form's words, its kind once.
            if (row.startsWith(u"new "))
                QVERIFY(app->toasts.contains(L()->writeSettledAppliedNamed(
                    L()->writeKindNewLesson() + u" · 乐理 · "_s
                    + WriteDescription::moment(QDateTime(QDate::currentDate().addDays(2), QTime(14, 0))))));
            QCOMPARE(changes(row), expectedChanges(row));
        } else {
            QTRY_VERIFY(saidStartingWith(L()->writeSettledRefusedNamed(QString()), L()->writeSettledWhy(QString(), u"服务繁忙"_s)));
            QVERIFY(isOpen(form));
            QTRY_VERIFY(!showsConfirming(form));
            QCOMPARE(form.typed->text().trimmed(), form.text);
            QCOMPARE(changes(row), 0);
            QTest::keyClick(form.typed, Qt::Key_Escape);
            QTRY_VERIFY(!asked().isEmpty());
            QCOMPARE(asked(), L()->formDiscardTitle());
            app->confirmDialog();
            QTRY_VERIFY(!isOpen(form));
        }
        // The app's asking, after the first.
        QCOMPARE(app->service.countOf(form.path), applied ? 3 : 2);
        QVERIFY(sentWithOneKey(form));
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
    }
};

KESTROVA_TEST_MAIN(TestAssembledFormWrites)
#include "tst_assembled_form_writes.moc"
