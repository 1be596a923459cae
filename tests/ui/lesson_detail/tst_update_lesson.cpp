// The lesson edit page and its controller against the loopback service, through an open
// lesson detail: the start of each scope, the repeat rows, and every save path.
#include "test_registry.h"
#include "core/service/new_lesson_date_source.h"
#include "core/http/write_description.h"
#include "core/http/write_keys.h"
#include "core/http/unsettled_writes.h"
#include "test_env.h"
#include "short_answer_limit.h"
#include "core/app/frame_prefs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/util/lesson_tag_utils.h"
#include "core/util/recurrence_rule_utils.h"
#include "lesson_detail_fixture.h"
#include "ui/dialog/calendar_color_picker.h"
#include "ui/dialog/lesson_tag_picker.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson/lesson_detail/lesson_tag_badge.h"
#include "core/util/date_time_util.h"
#include "ui/lesson/update_lesson/update_lesson_logic.h"
#include "ui/lesson/update_lesson/update_lesson_widget.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {
const QString updateLessonWeekly = u"FREQ=WEEKLY;INTERVAL=1;BYDAY=WE"_s;
// Wednesday 1 May 2024 15:00, the first of a weekly series.
QDateTime seriesStart()
{
    return LessonDetailFixture::afternoon().addDays(-14);
}
} // namespace

// A window with the application's routes, for driving the detail and the edit page.
struct Screens {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator *navigator = nullptr;
    std::unique_ptr<QCoro::Task<QVariant>> pending;

    Screens()
    {
        window->resize(1280, 800);
        navigator = LessonService::navigatorIn(*window);
        window->show();
    }
    ~Screens()
    {
        window.reset();
        pending.reset();
    }
    LessonDetailPage *openDetail(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        const QVariantMap arguments = LessonService::detailArguments(lessonId, selected);
        pending = std::make_unique<QCoro::Task<QVariant>>(navigator->push(RouteGet::lessonDetailPage, arguments));
        auto *page = top<LessonDetailPage>();
        if (page && !QTest::qWaitFor([page] { return page->logic()->loadState() == LoadState::State_Success; },
                                     TestEnv::stateWaitMs))
            return nullptr;
        return page;
    }
    // The newest open side panel's page, when it is a T.
    template <class T>
    T *top()
    {
        const auto panels = window->findChildren<DesktopSidePanel *>(QString(), Qt::FindDirectChildrenOnly);
        for (auto it = panels.crbegin(); it != panels.crend(); ++it)
            if ((*it)->page() && !(*it)->page()->isClosed())
                return qobject_cast<T *>((*it)->page());
        return nullptr;
    }
    bool shows(QWidget *widget) const { return widget && widget->isVisibleTo(window.get()); }
    // The detail's edit action; the edit page it opens.
    UpdateLessonWidget *edit(LessonDetailPage *detail)
    {
        QTest::mouseClick(detail->findChild<QPushButton *>(u"lessonEdit"_s), Qt::LeftButton);
        return top<UpdateLessonWidget>();
    }
};

class TestUpdateLesson : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonDetailFixture> f;
    std::shared_ptr<LessonDetailLogic> detail;

    // Opens the lesson detail as the edit page finds it.
    void openDetail(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        const QVariantMap arguments = LessonService::detailArguments(lessonId, selected);
        detail = std::make_shared<LessonDetailLogic>();
        ServiceLocator::instance().put(detail);
        TestEnv::await(detail->init(arguments));
        QCOMPARE(detail->loadState(), LoadState::State_Success);
    }
    // The edit page's controller as the detail's edit action starts it.
    std::unique_ptr<UpdateLessonLogic> edit()
    {
        auto logic = std::make_unique<UpdateLessonLogic>();
        const bool series = detail->curLesson()->isPatternLesson();
        logic->onInit({{u"lesson"_s, QVariant::fromValue(*detail->curLesson())},
                       {u"scope"_s, QVariant::fromValue(series ? Scope::current : Scope::single)},
                       {u"selectedDateTime"_s, *detail->selectedDateTime()}});
        return logic;
    }
    static inline const QString followingPath = u"lessonV3/updateLoopLessonTodayAfter"_s;
    // 本次及以后 with the time moved to 18:30, saved once, its answer later than the app waits:
    // applied at once by the service or not at all. Returns once the app reads it back.
    void saveFollowingLate(UpdateLessonWidget *page, bool applied)
    {
        auto *following = page->findChild<QWidget *>(u"lessonScopeChip1"_s);
        QTest::mouseClick(following, Qt::LeftButton, {}, following->rect().center());
        page->logic()->changeTime(QTime(18, 30));
        TestService::Reply late = TestService::envelope(QJsonObject{{u"newLessonId"_s, u"stale"_s}});
        late.hold = true;
        if (applied)
            f->service->answerLate(followingPath, late);
        else
            f->service->script(followingPath, late);
        ShortAnswerLimit shortLimit(*f->service, followingPath);
        QTest::mouseClick(page->findChild<QPushButton *>(u"updateLessonSave"_s), Qt::LeftButton);
        QTRY_COMPARE(f->service->countOf(followingPath), 1);
        QTRY_VERIFY(f->overlay->events.contains(u"loading:"_s + L()->errorOutcomeChecking()));
    }
    QString addSeries(const QString &rule = updateLessonWeekly, std::optional<QDate> until = std::nullopt)
    {
        return f->add(FakeLessonApi::series(seriesStart(), 90, rule, u"英语"_s, until));
    }
    // The series' detail on the afternoon's occurrence and its edit page, 本次及以后 chosen and the
    // time moved to 18:30, nothing in flight; none when either did not open.
    std::pair<LessonDetailPage *, QPointer<UpdateLessonWidget>> editFollowing(Screens &screens, const QString &seriesId)
    {
        LessonDetailPage *detailPage = screens.openDetail(seriesId, LessonDetailFixture::afternoon());
        QPointer<UpdateLessonWidget> page = detailPage ? screens.edit(detailPage) : nullptr;
        if (!page)
            return {nullptr, nullptr};
        auto *following = page->findChild<QWidget *>(u"lessonScopeChip1"_s);
        QTest::mouseClick(following, Qt::LeftButton, {}, following->rect().center());
        page->logic()->changeTime(QTime(18, 30));
        if (!QTest::qWaitFor([] { return RequestClient::instance().tutorRequestsInFlight() == 0; }, TestEnv::stateWaitMs))
            return {nullptr, nullptr};
        return {detailPage, page};
    }
    // 本次及以后 saved while the day's read before it fails, the split made and its answer cut
    // off. Returns once the app has said the result is not confirmed.
    void saveFollowingLostWhileItsDayFails(UpdateLessonWidget *page)
    {
        f->service->interpose(NewLessonDateSource::firstLoadPath, TestService::raw(502, "Bad Gateway"));
        TestService::Reply cut;
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        f->service->answerLate(followingPath, cut);
        QTest::mouseClick(page->findChild<QPushButton *>(u"updateLessonSave"_s), Qt::LeftButton);
        QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeUnconfirmed()));
    }
    // The app's next asking about the split finds it made, its answer naming no part.
    void askingFindsTheSplitMadeNamingNoPart()
    {
        TestService::Reply bare = TestService::envelope(QJsonValue::Null);
        bare.writeKey = TestService::Reply::ownWriteKey;
        f->service->relay(followingPath, bare);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void init() { f = std::make_unique<LessonDetailFixture>(); }
    void cleanup()
    {
        detail.reset();
        // What the closing screens asked for is answered by this test's service, not refused
        // by a gone one into the next test's notices.
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        f.reset();
    }

    void startOfASingleLesson_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("label");
        QTest::newRow("50 minutes") << 50 << u"50分钟(自定义)"_s;
        QTest::newRow("an hour") << 60 << L()->duration60();
    }
    void startOfASingleLesson()
    {
        QFETCH(int, minutes);
        QFETCH(QString, label);
        openDetail(f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), minutes, u"钢琴课"_s)));
        const auto logic = edit();
        QCOMPARE(logic->scope(), Scope::single);
        QVERIFY(!logic->isRecurringLesson());
        QVERIFY(!logic->showRepeatCard());
        QCOMPARE(logic->durationBean().label, label);
        QCOMPARE(logic->durationBean().minutes, minutes);
        QCOMPARE(logic->titleText(), u"钢琴课"_s);
        QCOMPARE(logic->newStart(), LessonDetailFixture::afternoon());
        QCOMPARE(logic->pageTitle(), u"修改课程"_s);
    }

    void scopesMoveTheDateAndReadTheStoredRule()
    {
        openDetail(addSeries(), LessonDetailFixture::afternoon());
        const auto logic = edit();
        QVERIFY(logic->isRecurringLesson());
        QCOMPARE(logic->scope(), Scope::current);
        QCOMPARE(logic->startDate(), LessonDetailFixture::afternoon().date());
        QVERIFY(!logic->showRepeatCard());

        logic->changeScope(Scope::series);
        QCOMPARE(logic->startDate(), seriesStart().date());
        QVERIFY(logic->showRepeatCard() && logic->isRepeat());
        QCOMPARE(logic->chosenPreset(), UpdateLessonLogic::customPreset);
        QVERIFY(logic->recurrenceProperties());
        QCOMPARE(logic->recurrenceProperties()->recurrenceType, RecurrenceType::weekly);
        QCOMPARE(logic->getRecurrenceRule(), RecurrenceRuleUtils::getRecurrenceRule(*logic->recurrenceProperties()));

        logic->changeScope(Scope::current_after);
        QCOMPARE(logic->startDate(), LessonDetailFixture::afternoon().date());

        // A new date makes the rule weekly on its weekday, offered through the presets.
        logic->changeDate(QDate(2024, 5, 20));
        QCOMPARE(logic->chosenPreset(), 2);
        QCOMPARE(logic->recurrenceProperties()->weekDays, QList<CalendarWeekDay>{CalendarWeekDay::monday});
        QCOMPARE(logic->recurrenceProperties()->recurrenceRange, RecurrenceRange::noEndDate);

        // The same time again changes nothing.
        QSignalSpy changes(logic.get(), &UpdateLessonLogic::changed);
        logic->changeTime(QTime(15, 0, 30));
        QCOMPARE(changes.size(), 0);
        logic->changeTime(QTime(16, 0));
        QCOMPARE(changes.size(), 1);
    }

    void aSingleLessonSendsOnlyWhatChanged()
    {
        openDetail(f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴课"_s)));
        f->service->clearLog();
        auto unchanged = edit();
        QSignalSpy closes(unchanged.get(), &UpdateLessonLogic::closeRequested);
        QVERIFY(TestEnv::await(unchanged->saveLesson()));
        QCOMPARE(keysOf(f->service->lastBody(u"lesson/updateLessonV2"_s)), QStringList{u"id"_s});
        QCOMPARE(closes.size(), 1);
        QCOMPARE(closes.at(0).at(0), QVariant(true));
        QVERIFY(f->overlay->events.contains(u"success:修改成功"_s));

        auto renamed = edit();
        renamed->setTitleText(u"钢琴提高"_s);
        QVERIFY(TestEnv::await(renamed->saveLesson()));
        const QJsonObject body = f->service->lastBody(u"lesson/updateLessonV2"_s);
        QCOMPARE(keysOf(body), (QStringList{u"id"_s, u"title"_s}));
        QCOMPARE(detail->getLessonTitle(), u"钢琴提高"_s);
    }

    void anOccurrenceBecomesALessonOfItsOwn()
    {
        const QString seriesId = addSeries();
        openDetail(seriesId, LessonDetailFixture::afternoon());
        f->service->clearLog();
        auto logic = edit();
        logic->changeTime(QTime(17, 0));
        QVERIFY(TestEnv::await(logic->saveLesson()));
        const QJsonObject body = f->service->lastBody(u"lesson/exceptDatetimeCreateNewLesson"_s);
        QCOMPARE(body.value(u"needExceptDatetime"_s).toInteger(), LessonDetailFixture::afternoon().toMSecsSinceEpoch());
        QCOMPARE(body.value(u"newLesson"_s).toObject().value(u"startTime"_s).toInteger(),
                 QDateTime(LessonDetailFixture::afternoon().date(), QTime(17, 0)).toMSecsSinceEpoch());
        QVERIFY(detail->curLesson()->id != seriesId);
        QCOMPARE(f->lessons->exclusions(seriesId), QList<qint64>{LessonDetailFixture::afternoon().toMSecsSinceEpoch()});
    }

    void thisAndFollowingEndsTheOldSeriesTheDayBefore()
    {
        // Weekly on Mondays from 6 May 10:00; the occurrence of Monday 20 May.
        const QDateTime first(QDate(2024, 5, 6), QTime(10, 0));
        const QDateTime third = first.addDays(14);
        const QString seriesId = f->add(FakeLessonApi::series(first, 60, u"FREQ=WEEKLY;INTERVAL=1;BYDAY=MO"_s, u"英语"_s));
        openDetail(seriesId, third);
        f->service->clearLog();
        auto logic = edit();
        logic->changeScope(Scope::current_after);
        logic->changeTime(QTime(11, 0));
        QVERIFY(TestEnv::await(logic->saveLesson()));
        QCOMPARE(f->service->countOf(u"lesson/updateLessonV2"_s), 0);
        const QJsonObject body = f->service->lastBody(u"lessonV3/updateLoopLessonTodayAfter"_s);
        QCOMPARE(body.value(u"updateLessonLessonId"_s).toString(), seriesId);
        QCOMPARE(body.value(u"recurrenceEndDate"_s).toInteger(), QDateTime(QDate(2024, 5, 19), QTime(10, 0)).toMSecsSinceEpoch());
        QVERIFY(body.value(u"updateLessonRule"_s).toString().contains(u"UNTIL="_s));
        const QJsonObject series = body.value(u"lesson"_s).toObject();
        QCOMPARE(series.value(u"startTime"_s).toInteger(), QDateTime(third.date(), QTime(11, 0)).toMSecsSinceEpoch());
        QVERIFY(series.value(u"recurrenceRule"_s).toString().contains(u"BYDAY=MO"_s));
        QCOMPARE(series.value(u"title"_s).toString(), u"英语"_s);
        QVERIFY(detail->curLesson()->id != seriesId);
        QCOMPARE(detail->selectedDateTime(), QDateTime(third.date(), QTime(11, 0)));
    }

    // Moving the 3rd of 16 and all after it: the two parts still hold 16 lessons, read back
    // from the service, unless the tutor changed the count.
    void thisAndFollowingOfACountedSeriesKeepsItsCount_data()
    {
        QTest::addColumn<int>("countChosen"); // 0: left as it was
        QTest::addColumn<int>("lessons");
        QTest::newRow("count left") << 0 << 16;
        QTest::newRow("count changed") << 5 << 7;
    }
    void thisAndFollowingOfACountedSeriesKeepsItsCount()
    {
        QFETCH(int, countChosen);
        QFETCH(int, lessons);
        const QDateTime first(QDate(2024, 5, 6), QTime(10, 0));
        const QDateTime third = first.addDays(14);
        const QString seriesId =
            f->add(FakeLessonApi::series(first, 60, u"FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;COUNT=16"_s, u"英语"_s));
        openDetail(seriesId, third);
        auto logic = edit();
        logic->changeScope(Scope::current_after);
        logic->changeTime(QTime(19, 0));
        if (countChosen) {
            std::shared_ptr<RecurrenceProperties> properties = logic->editableRecurrenceProperties();
            properties->recurrenceCount = countChosen;
            logic->applyProperties(properties);
        }
        QVERIFY(TestEnv::await(logic->saveLesson()));
        // Right away, not after a reload, the detail repeats the new part's own count.
        QCOMPARE(detail->getLessonRecurrentRuleStr(), u"每 1 周 的 周一 重复 %1 次后结束"_s.arg(lessons - 2));

        NewLessonDateSource fresh;
        QSignalSpy announced(&fresh, &CalendarDataSource::changed);
        fresh.handleLoadMore(first.date(), first.date().addDays(20 * 7));
        QTRY_VERIFY(!announced.isEmpty());
        const QList<Appointment> shown = fresh.visibleAppointments(first.date(), first.date().addDays(20 * 7));
        QCOMPARE(shown.size(), lessons);
        QCOMPARE(shown.last().start, QDateTime(first.date().addDays(7 * (lessons - 1)), QTime(19, 0)));
    }

    // The same for a series split by the server (the students or tags of this and following).
    void aSplitByTheServerKeepsTheCountToo()
    {
        const QDateTime first(QDate(2024, 5, 6), QTime(10, 0));
        const QString seriesId =
            f->add(FakeLessonApi::series(first, 60, u"FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;COUNT=16"_s, u"英语"_s));
        openDetail(seriesId, first.addDays(14));
        const std::optional<UpdateLessonEntity> reply = TestEnv::await(detail->updateLessonV2(Scope::current_after));
        QVERIFY(reply && reply->result == true);
        const QString newId = detail->curLesson()->id.value_or(QString());
        QVERIFY(f->lessons->lesson(newId)->value(u"recurrenceRule"_s).toString().endsWith(u"COUNT=14"_s));

        NewLessonDateSource fresh;
        QSignalSpy announced(&fresh, &CalendarDataSource::changed);
        fresh.handleLoadMore(first.date(), first.date().addDays(20 * 7));
        QTRY_VERIFY(!announced.isEmpty());
        QCOMPARE(fresh.visibleAppointments(first.date(), first.date().addDays(20 * 7)).size(), 16);
    }

    void thisAndFollowingOnTheFirstOccurrenceSavesTheWholeSeries()
    {
        const QString seriesId = addSeries();
        openDetail(seriesId, seriesStart());
        f->service->clearLog();
        auto logic = edit();
        logic->changeScope(Scope::current_after);
        logic->changeTime(QTime(16, 0));
        QVERIFY(TestEnv::await(logic->saveLesson()));
        QCOMPARE(f->service->countOf(u"lessonV3/updateLoopLessonTodayAfter"_s), 0);
        const QJsonObject body = f->service->lastBody(u"lesson/updateLessonV2"_s);
        QCOMPARE(body.value(u"id"_s).toString(), seriesId);
        QCOMPARE(body.value(u"startTime"_s).toInteger(), QDateTime(seriesStart().date(), QTime(16, 0)).toMSecsSinceEpoch());
        QCOMPARE(detail->selectedDateTime(), QDateTime(seriesStart().date(), QTime(16, 0)));
    }

    void aSeriesWhoseEndIsTakenAwaySendsNull()
    {
        const QString seriesId = addSeries(updateLessonWeekly + u";UNTIL=20240626T155959Z"_s, QDate(2024, 6, 26));
        openDetail(seriesId, LessonDetailFixture::afternoon());
        f->service->clearLog();
        auto logic = edit();
        logic->changeScope(Scope::series);
        QCOMPARE(logic->recurrenceProperties()->recurrenceRange, RecurrenceRange::endDate);
        logic->recurrenceProperties()->recurrenceRange = RecurrenceRange::noEndDate;
        QVERIFY(TestEnv::await(logic->saveLesson()));
        const QJsonObject body = f->service->lastBody(u"lesson/updateLessonV2"_s);
        QVERIFY(body.contains(u"recurrenceEndDate"_s));
        QVERIFY(body.value(u"recurrenceEndDate"_s).isNull());
        QVERIFY(!body.value(u"recurrenceRule"_s).toString().contains(u"UNTIL"_s));
        QVERIFY(!f->lessons->lesson(seriesId)->contains(u"recurrenceEndData"_s));
    }

    void refusedRulesSendNothingAndKeepThePage_data()
    {
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<QString>("storedRule");
        QTest::addColumn<bool>("breakTheEditedRule");
        // An edited rule that cannot be written, for the whole series and for a split.
        QTest::newRow("series, edited") << Scope::series << updateLessonWeekly << true;
        QTest::newRow("split, edited") << Scope::current_after << updateLessonWeekly << true;
        // A stored rule that cannot be read: the old series cannot be ended.
        QTest::newRow("split, unreadable") << Scope::current_after << u"FREQ=HOURLY"_s << false;
    }
    void refusedRulesSendNothingAndKeepThePage()
    {
        QFETCH(Scope, scope);
        QFETCH(QString, storedRule);
        QFETCH(bool, breakTheEditedRule);
        openDetail(addSeries(storedRule), LessonDetailFixture::afternoon());
        f->service->clearLog();
        f->overlay->events.clear();
        auto logic = edit();
        logic->changeScope(scope);
        logic->setTitleText(u"改名"_s);
        if (breakTheEditedRule)
            logic->recurrenceProperties()->weekDays.clear();
        QSignalSpy closes(logic.get(), &UpdateLessonLogic::closeRequested);
        QVERIFY(!TestEnv::await(logic->saveLesson()));
        QCOMPARE(f->overlay->errors(), QStringList{u"循环规则生成失败!请检查时间安排是否正确"_s});
        QCOMPARE(f->service->requests().size(), 0);
        QCOMPARE(closes.size(), 0);
        QCOMPARE(logic->titleText(), u"改名"_s);
    }

    void anUntouchedRuleThatCannotBeRewrittenIsLeftOut()
    {
        const QString seriesId = addSeries(u"FREQ=HOURLY"_s);
        openDetail(seriesId, LessonDetailFixture::afternoon());
        f->service->clearLog();
        auto logic = edit();
        logic->changeScope(Scope::series);
        logic->setTitleText(u"改名"_s);
        QVERIFY(TestEnv::await(logic->saveLesson()));
        QCOMPARE(keysOf(f->service->lastBody(u"lesson/updateLessonV2"_s)), (QStringList{u"id"_s, u"title"_s}));
    }

    void aFailedSaveKeepsThePageOpenWithItsValues()
    {
        openDetail(addSeries(), LessonDetailFixture::afternoon());
        auto logic = edit();
        logic->changeScope(Scope::current_after);
        logic->changeTime(QTime(18, 30));
        // The split is answered without the new series' id.
        f->service->script(u"lessonV3/updateLoopLessonTodayAfter"_s, TestService::envelope(QJsonObject()));
        QSignalSpy closes(logic.get(), &UpdateLessonLogic::closeRequested);
        QVERIFY(!TestEnv::await(logic->saveLesson()));
        QCOMPARE(closes.size(), 0);
        QCOMPARE(logic->startTime(), QTime(18, 30));
        QCOMPARE(logic->scope(), Scope::current_after);
        // The server refusing a field change keeps it too.
        logic->changeScope(Scope::series);
        f->service->script(u"lesson/updateLessonV2"_s, TestService::failure(500, u"服务器繁忙"_s));
        QVERIFY(!TestEnv::await(logic->saveLesson()));
        QCOMPARE(closes.size(), 0);
        QVERIFY(!logic->isSaving());
    }

    // A split whose answer is lost is read back under a spinner, the page open: made, it goes on
    // as a confirmed split; not found yet, the page keeps its values, and saving again looks
    // once more and then sends the very same request. The service holds one split either way.
    void aSplitWhoseAnswerIsLostIsReadBack_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("landsLater");
        QTest::newRow("made") << true << false;
        QTest::newRow("not found yet") << false << false;
        QTest::newRow("not found yet, lands before the retry") << false << true;
    }
    void aSplitWhoseAnswerIsLostIsReadBack()
    {
        QFETCH(bool, applied);
        QFETCH(bool, landsLater);
        Screens screens;
        const QString seriesId = addSeries();
        LessonDetailPage *detailPage = screens.openDetail(seriesId, LessonDetailFixture::afternoon());
        QVERIFY(detailPage);
        QPointer<UpdateLessonWidget> page = screens.edit(detailPage);
        QVERIFY(page);
        saveFollowingLate(page, applied);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(page->logic()->scope(), Scope::current_after);
        const QString path = followingPath;
        auto *save = page->findChild<QPushButton *>(u"updateLessonSave"_s);
        if (!applied) {
            QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeNotFoundYet()));
            QVERIFY(!page.isNull() && !page->isClosed());
            QCOMPARE(page->logic()->startTime(), QTime(18, 30));
            QCOMPARE(page->logic()->scope(), Scope::current_after);
            if (landsLater)
                QCOMPARE(f->service->answer(f->service->requestsTo(path).first()).status, 200);
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QTRY_VERIFY(page.isNull() || page->isClosed());
        QVERIFY(f->overlay->events.contains(u"success:"_s + L()->lessonUpdateSuccess()));
        QCOMPARE(f->overlay->errors(), QStringList());
        const QList<TestService::Request> sent = f->service->requestsTo(path);
        QCOMPARE(sent.size(), applied ? 1 : 2);
        QCOMPARE(sent.last().body, sent.first().body);
        // One new part from the occurrence on, and the detail shows it.
        const QDateTime newStart(LessonDetailFixture::afternoon().date(), QTime(18, 30));
        int parts = 0;
        for (const QJsonObject &lesson : f->lessons->lessonsIn(f->lessons->defaultScheduleId()))
            parts += lesson.value(u"startTime"_s).toInteger() == newStart.toMSecsSinceEpoch() ? 1 : 0;
        QCOMPARE(parts, 1);
        QTRY_COMPARE(detailPage->logic()->curLesson()->startTime, newStart);
        QVERIFY(detailPage->logic()->curLesson()->id != seriesId);
    }

    // A lost split that the app's asking lands is settled by that, over the page's own
    // read-back: saved again while a read-back taken before the landing is out, it is not sent
    // again; left open, the detail shows the new part, not the old one's end. One new part.
    void aLostSplitLandedByTheAppIsOneSplit_data()
    {
        QTest::addColumn<bool>("savedAgain");
        QTest::newRow("saved again meanwhile") << true;
        QTest::newRow("left open") << false;
    }
    void aLostSplitLandedByTheAppIsOneSplit()
    {
        QFETCH(bool, savedAgain);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        Screens screens;
        const QString seriesId = addSeries();
        LessonDetailPage *detailPage = screens.openDetail(seriesId, LessonDetailFixture::afternoon());
        QVERIFY(detailPage);
        QPointer<UpdateLessonWidget> page = screens.edit(detailPage);
        QVERIFY(page);
        auto *following = page->findChild<QWidget *>(u"lessonScopeChip1"_s);
        QTest::mouseClick(following, Qt::LeftButton, {}, following->rect().center());
        page->logic()->changeTime(QTime(18, 30));
        const QString path = u"lessonV3/updateLoopLessonTodayAfter"_s;
        // Past the app's wait, and never reaching the service.
        TestService::Reply late = TestService::envelope(QJsonObject{{u"newLessonId"_s, u"stale"_s}});
        late.hold = true;
        f->service->script(path, late);
        auto *save = page->findChild<QPushButton *>(u"updateLessonSave"_s);
        {
            ShortAnswerLimit shortLimit(*f->service, path);
            QTest::mouseClick(save, Qt::LeftButton);
            QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeNotFoundYet()));
        }
        QVERIFY(!page.isNull() && !page->isClosed());
        if (savedAgain) {
            // The read-back is answered as the service holds it now, and held.
            TestService::Reply held;
            held.hold = true;
            f->service->answerLate(NewLessonDateSource::firstLoadPath, held);
            QTest::mouseClick(save, Qt::LeftButton);
            QTRY_COMPARE(f->service->heldCount(NewLessonDateSource::firstLoadPath), 1);
        }
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_COMPARE_WITH_TIMEOUT(f->service->countOf(path), 2, 10000);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        if (savedAgain)
            f->service->releaseHeld();
        const QDateTime newStart(LessonDetailFixture::afternoon().date(), QTime(18, 30));
        QTRY_COMPARE(detailPage->logic()->curLesson()->startTime, newStart);
        QVERIFY(detailPage->logic()->curLesson()->id != seriesId);
        if (savedAgain)
            QTRY_VERIFY(page.isNull() || page->isClosed());
        QTRY_VERIFY(!f->overlay->isLoading());
        QCOMPARE(f->service->countOf(path), 2);
        const QStringList keys = f->service->keysSentTo(path);
        QCOMPARE(keys.first(), keys.last());
        int parts = 0;
        for (const QJsonObject &lesson : f->lessons->lessonsIn(f->lessons->defaultScheduleId()))
            parts += lesson.value(u"startTime"_s).toInteger() == newStart.toMSecsSinceEpoch() ? 1 : 0;
        QCOMPARE(parts, 1);
    }

    // Beside an older series identical to the new part (same start and repeat on its day), a
    // lost split's read-back takes only a series that was not there before it was sent: never
    // reached, it is not found, and saving again sends it with its key; made, the detail goes
    // on with the new part, not the older one. The service holds both.
    void aLostSplitBesideAnOlderIdenticalSeriesTakesOnlyItsOwn_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::newRow("never reached") << false;
        QTest::newRow("made") << true;
    }
    void aLostSplitBesideAnOlderIdenticalSeriesTakesOnlyItsOwn()
    {
        QFETCH(bool, applied);
        Screens screens;
        const QString seriesId = addSeries();
        const QDateTime newStart(LessonDetailFixture::afternoon().date(), QTime(18, 30));
        const QString twin = f->add(FakeLessonApi::series(newStart, 90, updateLessonWeekly, u"英语"_s));
        LessonDetailPage *detailPage = screens.openDetail(seriesId, LessonDetailFixture::afternoon());
        QVERIFY(detailPage);
        QPointer<UpdateLessonWidget> page = screens.edit(detailPage);
        QVERIFY(page);
        saveFollowingLate(page, applied);
        if (QTest::currentTestFailed())
            return;
        const QString path = followingPath;
        auto *save = page->findChild<QPushButton *>(u"updateLessonSave"_s);
        // The older series is what the new part would be: same start, same repeat.
        const QJsonObject sent = f->service->lastBody(path).value(u"lesson"_s).toObject();
        QCOMPARE(sent.value(u"startTime"_s).toInteger(), newStart.toMSecsSinceEpoch());
        QCOMPARE(sent.value(u"recurrenceRule"_s).toString(), f->lessons->lesson(twin)->value(u"recurrenceRule"_s).toString());
        if (!applied) {
            QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeNotFoundYet()));
            QVERIFY(!page.isNull() && !page->isClosed());
            QVERIFY(!f->overlay->events.contains(u"success:"_s + L()->lessonUpdateSuccess()));
            QCOMPARE(detailPage->logic()->curLesson()->id, seriesId);
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QTRY_VERIFY(page.isNull() || page->isClosed());
        QVERIFY(f->overlay->events.contains(u"success:"_s + L()->lessonUpdateSuccess()));
        QCOMPARE(f->service->countOf(path), applied ? 1 : 2);
        QStringList parts;
        for (const QJsonObject &lesson : f->lessons->lessonsIn(f->lessons->defaultScheduleId()))
            if (lesson.value(u"startTime"_s).toInteger() == newStart.toMSecsSinceEpoch())
                parts << lesson.value(u"id"_s).toString();
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts.contains(twin));
        parts.removeOne(twin);
        QTRY_COMPARE(detailPage->logic()->curLesson()->id, parts.first());
    }

    // The same beside an older identical series, the ids the service held on the new part's day
    // not read before the split was sent: a read-back finding a series like the new part cannot
    // tell it from the older one, so it takes neither, says the result is not confirmed and the
    // form stays 确认中…; the app's asking with the key settles it, the form closes, and the
    // service holds the one new part beside the older one.
    void aLostSplitWhoseHeldIdsWereNotReadIsAskedAbout_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::newRow("never reached") << false;
        QTest::newRow("made") << true;
    }
    void aLostSplitWhoseHeldIdsWereNotReadIsAskedAbout()
    {
        QFETCH(bool, applied);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        Screens screens;
        const QString seriesId = addSeries();
        const QDateTime newStart(LessonDetailFixture::afternoon().date(), QTime(18, 30));
        const QString twin = f->add(FakeLessonApi::series(newStart, 90, updateLessonWeekly, u"英语"_s));
        LessonDetailPage *detailPage = screens.openDetail(seriesId, LessonDetailFixture::afternoon());
        QVERIFY(detailPage);
        QPointer<UpdateLessonWidget> page = screens.edit(detailPage);
        QVERIFY(page);
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        const int reads = f->service->countOf(NewLessonDateSource::firstLoadPath);
        f->service->interpose(NewLessonDateSource::firstLoadPath, TestService::raw(502, "Bad Gateway"));
        saveFollowingLate(page, applied);
        if (QTest::currentTestFailed())
            return;
        const QString path = followingPath;
        // The read that failed was of the new part's day, before the split was sent.
        const QList<TestService::Request> log = f->service->requests();
        const auto firstOf = [&log](const QString &sent, int skipping) {
            for (qsizetype at = 0; at < log.size(); ++at)
                if (log.at(at).path == sent && skipping-- == 0)
                    return at;
            return qsizetype(-1);
        };
        const qsizetype failedRead = firstOf(NewLessonDateSource::firstLoadPath, reads);
        QVERIFY(failedRead >= 0 && failedRead < firstOf(path, 0));
        QCOMPARE(log.at(failedRead).json().toObject().value(u"startTime"_s).toInteger(),
                 newStart.date().startOfDay().toMSecsSinceEpoch());
        QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeUnconfirmed()));
        QTRY_VERIFY(!f->overlay->isLoading());
        QVERIFY(!page.isNull() && !page->isClosed());
        QVERIFY(page->findChild<QLabel *>(u"updateLessonConfirming"_s)->isVisibleTo(page));
        QVERIFY(!f->overlay->events.contains(u"success:"_s + L()->lessonUpdateSuccess()));
        QCOMPARE(detailPage->logic()->curLesson()->id, seriesId);
        QVERIFY(!UnsettledWrites::instance().isEmpty());

        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QTRY_VERIFY(page.isNull() || page->isClosed());
        QTRY_VERIFY(!f->overlay->isLoading());
        QCOMPARE(f->service->countOf(path), 2);
        const QStringList keys = f->service->keysSentTo(path);
        QCOMPARE(keys.first(), keys.last());
        QStringList parts;
        for (const QJsonObject &lesson : f->lessons->lessonsIn(f->lessons->defaultScheduleId()))
            if (lesson.value(u"startTime"_s).toInteger() == newStart.toMSecsSinceEpoch())
                parts << lesson.value(u"id"_s).toString();
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts.contains(twin));
        // The detail never takes the older series for the new part.
        QVERIFY(detailPage->logic()->curLesson()->id != twin);
    }

    // Saved again after a lost split, the page reads back first; the app's asking settles the
    // split while that read is still out. The settlement decides at once: made, the edit goes
    // with no word of its own after the app's notice, which names the change, and the detail shows
    // the new part; refused, the edit stays with its values. The read, answered later, does
    // nothing, and the split is sent twice in all, with one key.
    void aSplitsReadBackAnsweredAfterItSettledDoesNothing_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::newRow("made") << true;
        QTest::newRow("refused") << false;
    }
    void aSplitsReadBackAnsweredAfterItSettledDoesNothing()
    {
        QFETCH(bool, applied);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        Screens screens;
        const QString seriesId = addSeries();
        auto [detailPage, page] = editFollowing(screens, seriesId);
        QVERIFY(page);
        // Never reaching the service, its answer cut off.
        TestService::Reply cut = TestService::envelope(QJsonObject{{u"newLessonId"_s, u"stale"_s}});
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        f->service->script(followingPath, cut);
        auto *save = page->findChild<QPushButton *>(u"updateLessonSave"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeNotFoundYet()));
        QVERIFY(!page.isNull() && !page->isClosed());

        // Saved again: its read-back held.
        TestService::Reply held;
        held.hold = true;
        f->service->answerLate(NewLessonDateSource::firstLoadPath, held);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(f->service->heldCount(), 1);
        QCOMPARE(f->service->countOf(followingPath), 1);
        if (!applied)
            f->service->script(followingPath, TestService::failure(5000, u"服务繁忙"_s));
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY_WITH_TIMEOUT(UnsettledWrites::instance().isEmpty(), 10000);
        // "修改 · 英语 · 本次及以后 · 5月15日 周三 15:00 → 18:30"
        const QString words = u"修改 · 英语 · 本次及以后 · "_s + WriteDescription::moment(LessonDetailFixture::afternoon())
                              + u" → "_s + WriteDescription::time(QDateTime(LessonDetailFixture::afternoon().date(), QTime(18, 30)));
        const QDateTime newStart(LessonDetailFixture::afternoon().date(), QTime(18, 30));
        if (applied) {
            QTRY_VERIFY(f->overlay->events.contains(u"success:"_s + L()->writeSettledAppliedNamed(words)));
            QTRY_VERIFY(page.isNull() || page->isClosed());
            QTRY_COMPARE(detailPage->logic()->curLesson()->startTime, newStart);
            QVERIFY(detailPage->logic()->curLesson()->id != seriesId);
        } else {
            QTRY_VERIFY(f->overlay->errors().contains(
                L()->writeSettledRefusedNamed(L()->writeSettledWhy(words, u"服务繁忙"_s))));
            QTRY_VERIFY(!page->logic()->isSaving());
            QVERIFY(!page->isClosed());
            QCOMPARE(page->logic()->startTime(), QTime(18, 30));
            QCOMPARE(page->logic()->scope(), Scope::current_after);
            QCOMPARE(detailPage->logic()->curLesson()->id, seriesId);
        }
        // The spinner went with the settlement, the read still held.
        QTRY_VERIFY(!f->overlay->isLoading());
        QCOMPARE(f->service->heldCount(), 1);

        f->service->releaseHeld();
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        QVERIFY(!f->overlay->events.contains(u"success:"_s + L()->lessonUpdateSuccess()));
        QCOMPARE(f->overlay->events.filter(L()->errorOutcomeNotFoundYet()).size(), 1);
        QCOMPARE(f->service->countOf(followingPath), 2);
        const QStringList keys = f->service->keysSentTo(followingPath);
        QCOMPARE(keys.first(), keys.last());
        int parts = 0;
        for (const QJsonObject &lesson : f->lessons->lessonsIn(f->lessons->defaultScheduleId()))
            parts += lesson.value(u"startTime"_s).toInteger() == newStart.toMSecsSinceEpoch() ? 1 : 0;
        QCOMPARE(parts, applied ? 1 : 0);
        QCOMPARE(detailPage->logic()->curLesson()->id == seriesId, !applied);
    }

    // A split made whose answer is lost, and whose day could not be read before it was sent: the
    // page cannot tell it from an older alike series, so it says the result is not confirmed.
    // The app's asking then finds it made: the edit goes, and the open detail shows the new
    // part as the service holds it, on the occurrence's day, never the old series past its end;
    // also when the answer to the asking does not name the new part, which is then read.
    void theDetailAfterASplitShowsALessonThatExists_data()
    {
        QTest::addColumn<bool>("answerNamesIt");
        QTest::newRow("the answer names the new part") << true;
        QTest::newRow("the answer names nothing") << false;
    }
    void theDetailAfterASplitShowsALessonThatExists()
    {
        QFETCH(bool, answerNamesIt);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        Screens screens;
        const QString seriesId = addSeries();
        auto [detailPage, page] = editFollowing(screens, seriesId);
        QVERIFY(page);
        saveFollowingLostWhileItsDayFails(page);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!page.isNull() && !page->isClosed());
        QCOMPARE(detailPage->logic()->curLesson()->id, seriesId);

        if (!answerNamesIt)
            askingFindsTheSplitMadeNamingNoPart();
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY_WITH_TIMEOUT(UnsettledWrites::instance().isEmpty(), 10000);
        QTRY_VERIFY(page.isNull() || page->isClosed());
        const QDateTime newStart(LessonDetailFixture::afternoon().date(), QTime(18, 30));
        QStringList parts;
        for (const QJsonObject &lesson : f->lessons->lessonsIn(f->lessons->defaultScheduleId()))
            if (lesson.value(u"startTime"_s).toInteger() == newStart.toMSecsSinceEpoch())
                parts << lesson.value(u"id"_s).toString();
        QCOMPARE(parts.size(), 1);
        LessonDetailLogic *shown = detailPage->logic();
        QTRY_COMPARE(shown->curLesson()->id, parts.first());
        QTRY_VERIFY(!f->overlay->isLoading());
        QTRY_COMPARE(shown->loadState(), LoadState::State_Success);
        QCOMPARE(shown->curLesson()->id, parts.first());
        QCOMPARE(shown->curLesson()->startTime, newStart);
        QCOMPARE(shown->selectedDateTime()->date(), LessonDetailFixture::afternoon().date());
        QCOMPARE(f->service->countOf(followingPath), 2);
    }

    // 本次及以后 saved while its new part's students cannot be read: the page says it was saved
    // and goes; the read's failure is the detail's own, its error view with 重试, not a toast
    // over the saved words. 重试 reads the new part.
    void aSplitSavedWhoseNewPartCannotBeReadSaysItWasSaved()
    {
        Screens screens;
        const QString seriesId = addSeries();
        auto [detailPage, page] = editFollowing(screens, seriesId);
        QVERIFY(page);
        const QString busy = u"服务器繁忙，请稍后重试"_s;
        bool readsFail = true;
        QObject::connect(f->service.get(), &TestService::requestReceived, f->service.get(), [&](const QString &path) {
            if (readsFail && path == LessonDetailLogic::memberStatePath)
                f->service->script(path, TestService::failure(500, busy));
        });
        QTest::mouseClick(page->findChild<QPushButton *>(u"updateLessonSave"_s), Qt::LeftButton);
        QTRY_VERIFY(page.isNull() || page->isClosed());
        QVERIFY(f->overlay->events.contains(u"success:"_s + L()->lessonUpdateSuccess()));
        LessonDetailLogic *shown = detailPage->logic();
        QTRY_COMPARE(shown->loadState(), LoadState::State_Error);
        QVERIFY(f->service->countOf(LessonDetailLogic::memberStatePath) > 0);
        QVERIFY(f->overlay->errors().isEmpty());
        QCOMPARE(f->overlay->events.last(), u"success:"_s + L()->lessonUpdateSuccess());
        auto *retry = detailPage->findChild<QPushButton *>(u"loadStateRetry"_s);
        QVERIFY(screens.shows(retry));
        const QString part = *shown->curLesson()->id;
        QVERIFY(part != seriesId);

        readsFail = false;
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(shown->loadState(), LoadState::State_Success);
        QCOMPARE(*shown->curLesson()->id, part);
        QCOMPARE(shown->curLesson()->startTime, QDateTime(LessonDetailFixture::afternoon().date(), QTime(18, 30)));
        QVERIFY(shown->memberStates().has_value());
        QVERIFY(f->overlay->errors().isEmpty());
    }

    // A split known made whose new part the day's read cannot single out (an older alike series
    // beside it, its day unread before the split; or no such series in the read at all) shows
    // the detail's error view with 重试, never a part taken for it; 重试 reads the day again.
    void aSplitWithNoSingleNewPartShowsTheErrorView_data()
    {
        QTest::addColumn<bool>("twin");
        QTest::newRow("two alike") << true;
        QTest::newRow("none") << false;
    }
    void aSplitWithNoSingleNewPartShowsTheErrorView()
    {
        QFETCH(bool, twin);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        Screens screens;
        const QString seriesId = addSeries();
        const QDateTime newStart(LessonDetailFixture::afternoon().date(), QTime(18, 30));
        const QString older = twin ? f->add(FakeLessonApi::series(newStart, 90, updateLessonWeekly, u"英语"_s)) : QString();
        auto [detailPage, page] = editFollowing(screens, seriesId);
        QVERIFY(page);
        saveFollowingLostWhileItsDayFails(page);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!f->overlay->isLoading());
        // The day's read then finds the new part beside the older one, or nothing.
        askingFindsTheSplitMadeNamingNoPart();
        if (!twin)
            f->service->script(NewLessonDateSource::firstLoadPath,
                               TestService::envelope(QJsonObject{{u"loopLessonList"_s, QJsonArray()},
                                                                 {u"normalLessonList"_s, QJsonArray()}}));
        const int reads = f->service->countOf(NewLessonDateSource::firstLoadPath);
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY_WITH_TIMEOUT(UnsettledWrites::instance().isEmpty(), 10000);
        LessonDetailLogic *shown = detailPage->logic();
        QTRY_COMPARE(shown->loadState(), LoadState::State_Error);
        QVERIFY(f->service->countOf(NewLessonDateSource::firstLoadPath) > reads);
        auto *retry = detailPage->findChild<QPushButton *>(u"loadStateRetry"_s);
        QVERIFY(screens.shows(retry));
        QVERIFY(!f->overlay->events.contains(u"success:"_s + L()->lessonUpdateSuccess()));
        QVERIFY(shown->curLesson()->id != older || older.isEmpty());
        QStringList parts;
        for (const QJsonObject &lesson : f->lessons->lessonsIn(f->lessons->defaultScheduleId()))
            if (lesson.value(u"startTime"_s).toInteger() == newStart.toMSecsSinceEpoch() && lesson.value(u"id"_s).toString() != older)
                parts << lesson.value(u"id"_s).toString();
        QCOMPARE(parts.size(), 1);

        // 重试 reads the day again: the one new part shows; beside its twin it still cannot.
        QTest::mouseClick(retry, Qt::LeftButton);
        if (twin) {
            QTRY_COMPARE(f->service->countOf(NewLessonDateSource::firstLoadPath), reads + 2);
            QTRY_COMPARE(shown->loadState(), LoadState::State_Error);
            QVERIFY(shown->curLesson()->id != older);
        } else {
            QTRY_COMPARE(shown->loadState(), LoadState::State_Success);
            QTRY_COMPARE(shown->curLesson()->id, parts.first());
            QCOMPARE(shown->curLesson()->startTime, newStart);
        }
    }

    // A split asked about while its first read-back is out, refused by the app's asking: the
    // refusal ends the read-back there. The page stays with what was typed, and nothing more is
    // said or spun for that split, also once the read answers.
    void aRefusedSplitEndsItsReadBack()
    {
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        Screens screens;
        const QString seriesId = addSeries();
        auto [detailPage, page] = editFollowing(screens, seriesId);
        QVERIFY(page);
        // Never reaching the service, its answer cut off; the day read before it answered, the
        // read-back held.
        TestService::Reply cut = TestService::envelope(QJsonObject{{u"newLessonId"_s, u"stale"_s}});
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        f->service->script(followingPath, cut);
        f->service->answerLate(NewLessonDateSource::firstLoadPath, TestService::Reply());
        TestService::Reply held;
        held.hold = true;
        f->service->answerLate(NewLessonDateSource::firstLoadPath, held);
        QTest::mouseClick(page->findChild<QPushButton *>(u"updateLessonSave"_s), Qt::LeftButton);
        QTRY_COMPARE(f->service->heldCount(NewLessonDateSource::firstLoadPath), 1);
        QVERIFY(f->overlay->isLoading());
        QVERIFY(page->logic()->isSaving());

        f->service->script(followingPath, TestService::failure(5000, u"服务繁忙"_s));
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY_WITH_TIMEOUT(UnsettledWrites::instance().isEmpty(), 10000);
        QTRY_VERIFY(!page->logic()->isSaving());
        QVERIFY(!f->overlay->isLoading());
        QCOMPARE(f->service->heldCount(NewLessonDateSource::firstLoadPath), 1);
        QVERIFY(!page.isNull() && !page->isClosed());
        QCOMPARE(page->logic()->startTime(), QTime(18, 30));
        QCOMPARE(page->logic()->scope(), Scope::current_after);
        const QStringList said = f->overlay->events;
        QCOMPARE(said.filter(L()->writeSettledRefusedNamed(QString())).size(), 1);

        f->service->releaseHeld();
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        QTest::qWait(100);
        QCOMPARE(f->overlay->events, said);
        QVERIFY(!f->overlay->isLoading());
        for (const QString &words : {L()->errorOutcomeNotFoundYet(), L()->errorOutcomeUnconfirmed(), L()->lessonUpdateSuccess()})
            QVERIFY2(said.filter(words).isEmpty(), qPrintable(words));
        QCOMPARE(f->service->countOf(followingPath), 2);
        QCOMPARE(detailPage->logic()->curLesson()->id, seriesId);
    }

    // "This and following" with only the title changed: the new part keeps the series' tags,
    // on the service, in the timetable and in the open detail, and still after it is reopened.
    void thisAndFollowingKeepsTheSeriesTags()
    {
        Screens screens;
        QJsonObject stored = FakeLessonApi::series(seriesStart(), 90, updateLessonWeekly, u"英语口语"_s);
        const QString tags = u"🎤:#2563EB:#FFFFFF:"_s;
        stored.insert(u"tags"_s, tags);
        const QString seriesId = f->add(stored);
        LessonDetailPage *detailPage = screens.openDetail(seriesId, LessonDetailFixture::afternoon());
        QVERIFY(detailPage);
        QCOMPARE(detailPage->findChildren<LessonTagBadge *>().size(), 1);
        QPointer<UpdateLessonWidget> page = screens.edit(detailPage);
        QVERIFY(page);
        auto *following = page->findChild<QWidget *>(u"lessonScopeChip1"_s);
        QTest::mouseClick(following, Qt::LeftButton, {}, following->rect().center());
        auto *title = page->findChild<QLineEdit *>(u"updateLessonTitle"_s);
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, u"Speaking"_s);
        QTest::mouseClick(page->findChild<QPushButton *>(u"updateLessonSave"_s), Qt::LeftButton);
        QTRY_VERIFY(page.isNull() || page->isClosed());

        const QString path = u"lessonV3/updateLoopLessonTodayAfter"_s;
        QCOMPARE(f->service->lastBody(path).value(u"lesson"_s).toObject().value(u"tags"_s).toString(), tags);
        const QString newId = detailPage->logic()->curLesson()->id.value_or(QString());
        QVERIFY(!newId.isEmpty() && newId != seriesId);
        QCOMPARE(f->lessons->lesson(newId)->value(u"title"_s).toString(), u"Speaking"_s);
        QCOMPARE(f->lessons->lesson(newId)->value(u"tags"_s).toString(), tags);
        const LessonRef cached = f->cache->getRecurrenceLessonById(newId);
        QVERIFY(cached);
        QCOMPARE(cached->tags, tags);
        QTRY_COMPARE(detailPage->findChildren<LessonTagBadge *>().size(), 1);
        QCOMPARE(detailPage->logic()->lessonTags().size(), 1);

        // Opened again, as the service has it.
        openDetail(newId, LessonDetailFixture::afternoon());
        QCOMPARE(detail->lessonTags().size(), 1);
        QCOMPARE(detail->lessonTags().first().label.value_or(QString()), u"🎤"_s);
    }

    // Shown an occurrence on the series' first day but at another time (a timetable older than
    // the service), "this and following" would end the old part the day before it starts: the
    // app says so and sends nothing; the service, sent one anyway, refuses it and stores nothing.
    void aSplitThatWouldEndASeriesBeforeItStartsIsNeverSent()
    {
        const QString seriesId = addSeries();
        openDetail(seriesId, QDateTime(seriesStart().date(), QTime(18, 0)));
        auto logic = edit();
        logic->changeScope(Scope::current_after);
        QSignalSpy closes(logic.get(), &UpdateLessonLogic::closeRequested);
        QVERIFY(!TestEnv::await(logic->saveLesson()));
        QCOMPARE(closes.size(), 0);
        QCOMPARE(f->service->countOf(u"lessonV3/updateLoopLessonTodayAfter"_s), 0);
        QCOMPARE(f->service->countOf(u"lessonV3/update"_s), 0);
        QCOMPARE(f->overlay->errors(), QStringList{L()->lessonRecurrenceGenFailed()});

        const QJsonObject series = *f->lessons->lesson(seriesId);
        TestService::Request split;
        split.method = u"POST"_s;
        split.path = u"lessonV3/updateLoopLessonTodayAfter"_s;
        split.headers.insert(u"token"_s, f->storage->getString(FramePrefs::userToken));
        const QJsonObject newPart{{u"startTime"_s, seriesStart().addSecs(3 * 3600).toMSecsSinceEpoch()},
                                  {u"endTime"_s, seriesStart().addSecs(4 * 3600).toMSecsSinceEpoch()},
                                  {u"recurrenceRule"_s, updateLessonWeekly}};
        const QJsonObject body{{u"updateLessonLessonId"_s, seriesId},
                               {u"updateLessonRule"_s, QString(updateLessonWeekly + u";UNTIL=20240430T155959Z"_s)},
                               {u"recurrenceEndDate"_s, seriesStart().addDays(-1).toMSecsSinceEpoch()},
                               {u"lesson"_s, newPart}};
        split.body = QJsonDocument(body).toJson();
        const QJsonObject refused = QJsonDocument::fromJson(f->service->answer(split).body).object();
        QVERIFY(refused.value(u"code"_s).toInt() != 0);
        QCOMPARE(*f->lessons->lesson(seriesId), series);
        QCOMPARE(f->lessons->lessonsIn(f->lessons->defaultScheduleId()).size(), 1);
    }

    // --- through the screens: the detail's entries and the page ---

    void theEditPageOpensFromTheDetailAndShowsItsRows()
    {
        Screens screens;
        const QString seriesId = addSeries();
        LessonDetailPage *detailPage = screens.openDetail(seriesId, LessonDetailFixture::afternoon());
        QVERIFY(detailPage);
        QPointer<UpdateLessonWidget> page = screens.edit(detailPage);
        QVERIFY(page);
        QCOMPARE(page->logic()->scope(), Scope::current);
        QVERIFY(screens.shows(page->findChild<QWidget *>(u"updateLessonBanner"_s)));
        QVERIFY(screens.shows(page->findChild<QWidget *>(u"lessonScopeChips"_s)));
        QVERIFY(!screens.shows(page->findChild<QWidget *>(u"updateLessonRepeatCard"_s)));
        auto *dateRow = page->findChild<LessonFormRow *>(u"lessonDateRow"_s);
        QCOMPARE(dateRow->value(), DateTimeUtil::formatLessonDate(LessonDetailFixture::afternoon()));

        // "All" moves the date to the series' first day and shows the repeat rows.
        auto *all = page->findChild<QWidget *>(u"lessonScopeChip2"_s);
        QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
        QCOMPARE(dateRow->value(), DateTimeUtil::formatLessonDate(seriesStart()));
        QVERIFY(screens.shows(page->findChild<QWidget *>(u"updateLessonRepeatCard"_s)));
        auto *rule = page->findChild<LessonFormRow *>(u"lessonRuleRow"_s);
        QVERIFY(screens.shows(rule));
        QVERIFY(!rule->value().isEmpty());
        // The switch only shows and hides the rule and end rows.
        QTest::mouseClick(page->findChild<QWidget *>(u"lessonRepeatSwitch"_s), Qt::LeftButton);
        QVERIFY(!screens.shows(rule));
        QVERIFY(page->logic()->recurrenceProperties());

        // Nothing of the list hides under the save bar, also at the small size.
        screens.window->resize(960, 640);
        QApplication::processEvents();
        auto *scroll = page->findChild<QScrollArea *>(u"updateLessonScroll"_s);
        auto *save = page->findChild<QPushButton *>(u"updateLessonSave"_s);
        QVERIFY(scroll->mapTo(page, QPoint(0, scroll->height())).y() <= save->mapTo(page, QPoint(0, 0)).y());

        // Saving closes the page with true; the detail then tells the statistics.
        int statistics = 0;
        const auto listener = EventBus::bus().on(Events::refreshStatistics, [&statistics](const QVariant &) { ++statistics; });
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(page.isNull() || page->isClosed());
        QTRY_COMPARE(statistics, 1);
        EventBus::bus().off(Events::refreshStatistics, listener);
        QVERIFY(f->service->countOf(u"lesson/updateLessonV2"_s) >= 1);
    }

    // A window closed with the edit page still open takes the page with it.
    void theEditPageGoesWithItsWindow()
    {
        auto screens = std::make_unique<Screens>();
        LessonDetailPage *detailPage = screens->openDetail(addSeries(), LessonDetailFixture::afternoon());
        QVERIFY(detailPage);
        QTest::mouseClick(detailPage->findChild<QPushButton *>(u"lessonEdit"_s), Qt::LeftButton);
        QVERIFY(screens->top<UpdateLessonWidget>());
        screens.reset();
        QVERIFY(!locate<UpdateLessonLogic>());
    }

    void aSingleLessonsPageHasNoRepeatingParts()
    {
        Screens screens;
        LessonDetailPage *detailPage = screens.openDetail(
            f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 50, u"钢琴课"_s)));
        QTest::mouseClick(detailPage->findChild<QPushButton *>(u"lessonEdit"_s), Qt::LeftButton);
        auto *page = screens.top<UpdateLessonWidget>();
        QVERIFY(page);
        QCOMPARE(page->logic()->scope(), Scope::single);
        QVERIFY(!page->findChild<QWidget *>(u"updateLessonBanner"_s));
        QVERIFY(!page->findChild<QWidget *>(u"lessonScopeChips"_s));
        QVERIFY(!screens.shows(page->findChild<QWidget *>(u"updateLessonRepeatCard"_s)));
        QCOMPARE(page->findChild<LessonFormRow *>(u"lessonDurationRow"_s)->value(), u"50分钟(自定义)"_s);
        QCOMPARE(page->findChild<QLineEdit *>(u"updateLessonTitle"_s)->text(), u"钢琴课"_s);
        // Back leaves without a save.
        QTest::mouseClick(page->findChild<QWidget *>(u"appBarBack"_s), Qt::LeftButton);
        QTRY_VERIFY(!screens.top<UpdateLessonWidget>());
        QCOMPARE(f->service->countOf(u"lesson/updateLessonV2"_s), 0);
    }

    void tagsFromTheSheetAreSavedOnTheLessonOrItsOccurrence_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<int>("scope");
        QTest::newRow("single lesson") << false << 2;
        QTest::newRow("occurrence of a series") << true << 0;
    }
    void tagsFromTheSheetAreSavedOnTheLessonOrItsOccurrence()
    {
        QFETCH(bool, series);
        QFETCH(int, scope);
        const QString id = series ? addSeries()
                                  : f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴课"_s));
        openDetail(id, LessonDetailFixture::afternoon());
        f->service->clearLog();
        const QList<LessonTag> chosen = LessonTagUtils::defaultTags().mid(3, 1);
        LessonTagPicker::setNextAnswerForTesting(chosen);
        TestEnv::await(detail->showLessonTagPicker());
        LessonTagPicker::resetForTesting();
        const QJsonObject body = f->service->lastBody(u"lessonV3/update"_s);
        QCOMPARE(body.value(u"scope"_s).toInt(), scope);
        QCOMPARE(body.value(u"tags"_s).toString(), LessonTagUtils::toTagString(chosen));
        QCOMPARE(detail->lessonTags().size(), 1);
        QCOMPARE(detail->lessonTags().first().id, u"safe"_s);
        QCOMPARE(detail->curLesson()->isPatternLesson(), false);
        QCOMPARE(series, detail->curLesson()->id != id);
        const LessonRef cached = f->cache->getRecurrenceLessonById(*detail->curLesson()->id);
        if (cached)
            QCOMPARE(cached->tags, LessonTagUtils::toTagString(chosen));
    }

    void aRefusedTagSaveSaysSo()
    {
        openDetail(f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴课"_s)));
        f->service->script(u"lessonV3/update"_s, TestService::envelope(QJsonObject{{u"result"_s, false}}));
        LessonTagPicker::setNextAnswerForTesting(QList<LessonTag>{});
        TestEnv::await(detail->showLessonTagPicker());
        LessonTagPicker::resetForTesting();
        QVERIFY(f->overlay->errors().contains(u"设置标签失败，请重试"_s));
        QCOMPARE(detail->lessonTags().size(), 0);
    }

    void theColourSheetRecoloursTheLesson()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴课"_s));
        openDetail(id);
        f->service->clearLog();
        CalendarColorPicker::setNextAnswerForTesting(2);
        TestEnv::await(detail->pickLessonColor());
        CalendarColorPicker::resetForTesting();
        QCOMPARE(keysOf(f->service->lastBody(u"lesson/updateLessonV2"_s)), (QStringList{u"color"_s, u"id"_s}));
        QCOMPARE(detail->curLesson()->color, QColor::fromRgba(0xFFD20100));
    }
};

KESTROVA_TEST_MAIN(TestUpdateLesson)
#include "tst_update_lesson.moc"
