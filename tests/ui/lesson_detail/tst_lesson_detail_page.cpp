// The lesson detail opened through its route in the side panel, against the loopback
// service: what the tutor sees while loading, after a failure, and for unfinished and
// finished lessons.
#include "test_registry.h"
#include "test_env.h"
#include "lesson_detail_fixture.h"
#include "look_scope.h"
#include "core/l10n/app_localizations.h"
#include "ui/dialog/calendar_color_picker.h"
#include "ui/dialog/delete_lesson_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson/lesson_detail/lesson_section_tile.h"
#include "ui/lesson/lesson_detail/lesson_student_chip.h"
#include "ui/lesson/lesson_detail/lesson_tag_badge.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Each test drives the real route: the navigator puts the page into the side panel of a shown
// window, and the test finds the widgets by object name. Renaming a widget in the page therefore
// breaks these lookups.
class TestLessonDetailPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonDetailFixture> f;
    std::unique_ptr<QWidget> window;
    // Belongs to the current window's setup and is not deleted here; init() fetches it again for
    // each new window.
    Navigator *navigator = nullptr;

    // Returns as soon as the route is pushed, normally with the lesson still loading. The result
    // is nullptr when no panel appeared or when it holds another kind of page.
    LessonDetailPage *open(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        const QVariantMap arguments = LessonService::detailArguments(lessonId, selected);
        // The push finishes only when the route closes, and then carries the page's result, so the
        // task is kept instead of awaited here.
        pending = std::make_unique<QCoro::Task<QVariant>>(navigator->push(RouteGet::lessonDetailPage, arguments));
        auto *panel = window->findChild<DesktopSidePanel *>();
        return panel ? qobject_cast<LessonDetailPage *>(panel->page()) : nullptr;
    }
    // Opens the lesson and waits until its content or error view shows.
    LessonDetailPage *openLoaded(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        LessonDetailPage *page = open(lessonId, selected);
        // Success and error both end the wait, so a returned page may be showing either. A timeout
        // gives nullptr, which is why callers verify the page before using it.
        if (page && !QTest::qWaitFor([page] { return page->logic()->loadState() != LoadState::State_Loading; },
                                     TestEnv::stateWaitMs))
            return nullptr;
        return page;
    }
    // A missing label yields a marker text, so the comparison fails with a readable message
    // instead of a null pointer being followed.
    static QString text(QWidget *root, const QString &name)
    {
        auto *label = root->findChild<QLabel *>(name);
        return label ? label->text() : u"<absent>"_s;
    }
    // Asks whether the widget or a parent below the window is hidden, whatever the state of the
    // window itself. Null counts as not shown, so a negated check also passes when the widget does
    // not exist.
    static bool shows(QWidget *widget) { return widget && widget->isVisibleTo(widget->window()); }

    // Can be awaited once: tests that close the page move the task out of it, and the others leave
    // it to cleanup().
    std::unique_ptr<QCoro::Task<QVariant>> pending;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<LessonDetailFixture>();
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        navigator = LessonService::navigatorIn(*window);
        window->show();
    }
    // The prepared dialog answer is cleared so it cannot reach the next test. The window and its
    // page go before the task that waits for the page's result, and the fixture they were loaded
    // against goes last.
    void cleanup()
    {
        DeleteLessonDialog::resetForTesting();
        window.reset();
        pending.reset();
        f.reset();
    }

    // Uses open(), as openLoaded() would wait for a state that cannot come while the reply is
    // held.
    void whileLoadingTheBarShowsAndOnlyCloseActs()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s));
        // The reply has no lesson in it, so once released it ends the loading in the error state.
        TestService::Reply held = TestService::envelope(QJsonValue());
        held.hold = true;
        f->service->script(LessonDetailLogic::detailPath, held);
        LessonDetailPage *page = open(id);
        QVERIFY(page);
        // The controller can be located for as long as its page is open; after the close below the
        // same lookup gives null.
        QCOMPARE(locate<LessonDetailLogic>(), page->logic());
        QVERIFY(shows(page->findChild<QWidget *>(u"loadStateLoading"_s)));
        QVERIFY(!shows(page->findChild<QPushButton *>(u"lessonFinish"_s)));
        QSignalSpy deletes(page, &LessonDetailPage::deleteRequested);
        QSignalSpy edits(page, &LessonDetailPage::editRequested);
        QTest::mouseClick(page->findChild<QPushButton *>(u"lessonDelete"_s), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(u"lessonEdit"_s), Qt::LeftButton);
        QCOMPARE(deletes.size() + edits.size(), 0);

        // Loading starts on its own time. Releasing before the request has arrived would release
        // nothing, and the page would go on waiting.
        QTRY_COMPARE(f->service->heldCount(), 1);
        f->service->releaseHeld();
        QTRY_COMPARE(page->logic()->loadState(), LoadState::State_Error);

        QTest::mouseClick(page->findChild<QPushButton *>(u"lessonDetailClose"_s), Qt::LeftButton);
        // Closing without a change gives an invalid QVariant, unlike a deletion, which returns a
        // LessonDetailResult.
        QVERIFY(!TestEnv::await(std::move(*pending)).isValid());
        QVERIFY(!locate<LessonDetailLogic>());
        // The panel may still be there when the result arrives, so its removal is waited for.
        QTRY_VERIFY(!window->findChild<DesktopSidePanel *>());
    }

    void aFailedLoadShowsTheErrorViewAndStillCloses()
    {
        LessonDetailPage *page = openLoaded(u"lesson-missing"_s);
        QVERIFY(page);
        QVERIFY(shows(page->findChild<QWidget *>(u"loadStateError"_s)));
        QCOMPARE(f->overlay->errors(), QStringList{u"课程不存在"_s});
        QVERIFY(!shows(page->findChild<QPushButton *>(u"lessonFinish"_s)));
        QSignalSpy deletes(page, &LessonDetailPage::deleteRequested);
        QTest::mouseClick(page->findChild<QPushButton *>(u"lessonDelete"_s), Qt::LeftButton);
        QCOMPARE(deletes.size(), 0);
        // Escape has to close the page just as the close button does, also with no lesson loaded,
        // and again without a result.
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(!TestEnv::await(std::move(*pending)).isValid());
    }

    // The error view offers its retry; meanwhile there is nothing to edit or delete.
    void aFailedLoadIsRetriedFromTheErrorView()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s));
        // Scripted for one request only: the lesson exists in the fake service, so the retry gets
        // the normal answer. The HTML body also covers a failure that is not in the service's own
        // JSON form.
        f->service->script(LessonDetailLogic::detailPath, TestService::raw(502, "<html>bad gateway</html>"));
        LessonDetailPage *page = openLoaded(id);
        QVERIFY(page);
        QVERIFY(shows(page->findChild<QWidget *>(u"loadStateError"_s)));
        QVERIFY(!page->findChild<QPushButton *>(u"lessonDelete"_s)->isEnabled());
        QVERIFY(!page->findChild<QPushButton *>(u"lessonEdit"_s)->isEnabled());
        auto *retry = page->findChild<QPushButton *>(u"loadStateRetry"_s);
        QVERIFY(shows(retry));

        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(page->logic()->loadState(), LoadState::State_Success);
        QCOMPARE(text(page, u"lessonTitle"_s), u"钢琴课"_s);
        QVERIFY(page->findChild<QPushButton *>(u"lessonDelete"_s)->isEnabled());
        QVERIFY(page->findChild<QPushButton *>(u"lessonEdit"_s)->isEnabled());
        // The failed load and one retry; a third would mean that the tap, or the page itself, had
        // asked twice.
        QCOMPARE(f->service->countOf(LessonDetailLogic::detailPath), 2);
    }

    // With no lesson loaded the pencil and the bin look disabled, and alike: the same
    // disabled colour whatever their own ink, in either look.
    void theDisabledPencilAndBinLookAlike_data() { addLightAndDarkRows(); }
    void theDisabledPencilAndBinLookAlike()
    {
        QFETCH(bool, dark);
        const auto look = lookForScope(dark);
        LessonDetailPage *page = openLoaded(u"lesson-missing"_s);
        QVERIFY(page);
        auto *panel = window->findChild<DesktopSidePanel *>();
        // The colours are read from the painted window, so the panel has to be fully in place
        // first.
        QTRY_COMPARE(panel->progress(), 1.0);
        const QColor disabled = AppTheme::disabledIcon(dark);
        // The distance between two colours is the sum of the differences in red, green and blue,
        // from 0 to 765; alpha is left out.
        auto channels = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        for (const QString &name : {u"lessonEdit"_s, u"lessonDelete"_s}) {
            auto *button = page->findChild<QPushButton *>(name);
            QVERIFY(button && !button->isEnabled());
            // Grabbed from the window, not from the button, so the picture includes the bar behind
            // the icon. The button's corner is first mapped into window coordinates.
            const QImage shown =
                window->grab(QRect(button->mapTo(window.get(), QPoint()), button->size())).toImage();
            // The icon's fullest pixel: the one farthest from the bar's ground.
            const QColor ground = shown.pixelColor(1, 1);
            // Starting at the ground colour means a distance of 0, so the first differing pixel
            // takes over. If no icon was painted the ink stays equal to the ground, and the first
            // check below fails.
            QColor ink = ground;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (channels(shown.pixelColor(x, y), ground) > channels(ink, ground))
                        ink = shown.pixelColor(x, y);
            QVERIFY2(channels(ink, ground) > 60, qPrintable(name + u": no icon pixel"_s));
            // Leaves room for slight blending: 8 off in each channel adds up to 24 and passes, 9
            // in one of them makes 25 and fails.
            QVERIFY2(channels(ink, disabled) <= 24,
                     qPrintable(u"%1 painted %2, not %3"_s.arg(name, ink.name(), disabled.name())));
        }
    }

    // The redraw replaces the rows while the tapped one is still delivering its click. Deleting
    // that row at once would let its event handler run on in a destroyed widget, so it has to live
    // until the tap is over.
    void aRedrawAskedForByATapKeepsTheTappedRowUntilTheTapIsHandled()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s));
        LessonDetailPage *page = openLoaded(id);
        QVERIFY(page);
        // Turns null by itself when the row is destroyed, which is how the test sees the moment it
        // goes.
        QPointer<QWidget> row = page->findChild<QWidget *>(u"lessonColorRow"_s);
        QVERIFY(row);
        // An answer without a colour, set beforehand so that the tap does not leave a picker
        // waiting for input.
        CalendarColorPicker::setNextAnswerForTesting(std::optional<int>());
        bool rowOutlivedRedraw = false;
        // Runs inside the click, because the signal is delivered directly. The row has to be
        // looked at here; after mouseClick() returns it may rightly be gone.
        connect(page, &LessonDetailPage::colorRequested, page, [&] {
            Q_EMIT page->logic()->refreshRequested(LessonDetailLogic::pageId);
            rowOutlivedRedraw = !row.isNull();
        });
        QTest::mouseClick(row, Qt::LeftButton);
        CalendarColorPicker::resetForTesting();
        QVERIFY(rowOutlivedRedraw);
        QWidget *fresh = page->findChild<QWidget *>(u"lessonColorRow"_s);
        // A lookup by name must already find the new row, even if the old one has not been
        // destroyed yet.
        QVERIFY(fresh && fresh != row);
        QVERIFY(shows(fresh));
        QTRY_VERIFY(row.isNull());
    }

    void anUnfinishedLessonShowsEverythingItHas()
    {
        QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s);
        // One tag with only a label, one with only an icon and one with both. The badges show 假, a
        // glyph and 数, the first character of 数学.
        lesson.insert(u"tags"_s, u"假:#94B8D4:#2C5F7A:,:#DC3030::fire,数学:#16A34A::rocket"_s);
        // The value is too large for an int, and as an unsigned literal it would fit several
        // QJsonValue constructors equally well, so the cast picks one.
        lesson.insert(u"color"_s, qint64(0xFFD20100));
        const QString id = f->add(lesson);
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50));
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m2"_s, u"小红"_s, 0xFF3D4FB5));
        LessonDetailPage *page = openLoaded(id);
        QVERIFY(page);

        QCOMPARE(text(page, u"lessonTitle"_s), u"钢琴课"_s);
        QCOMPARE(text(page, u"lessonTime"_s), u"2024年5月15日周三 · 下午 03:00 ～ 04:30"_s);
        QCOMPARE(text(page, u"lessonStatusText"_s), u"未完成"_s);
        // For a lesson that does not repeat, the label is not created at all, so null is expected
        // here and not a hidden widget.
        QVERIFY(!page->findChild<QLabel *>(u"lessonRepeat"_s));

        const auto badges = page->findChildren<LessonTagBadge *>();
        QCOMPARE(badges.size(), 3);
        QVERIFY(!badges.at(0)->showsGlyph());
        QCOMPARE(badges.at(0)->shownText(), u"假"_s);
        QVERIFY(badges.at(1)->showsGlyph());
        QCOMPARE(badges.at(2)->shownText(), u"数"_s);
        // The badges take the place of the hint, which appears only when no tags are set.
        QVERIFY(!page->findChild<LessonSectionTile *>(u"lessonTagsRow"_s)->hasSubtitle());
        QCOMPARE(page->findChild<LessonSectionTile *>(u"lessonColorRow"_s)->subtitle(), u"当前为红色"_s);

        QCOMPARE(text(page, u"lessonStudentCount"_s), u"共 2 位"_s);
        const auto chips = page->findChildren<LessonStudentChip *>();
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips.at(0)->name(), u"小明"_s);
        // Before the lesson is finished a chip offers removal; afterwards the same place shows
        // attendance.
        QCOMPARE(chips.at(0)->mark(), LessonStudentChip::Mark::remove);
        QCOMPARE(chips.at(1)->ink(), LessonStudentChip::darken(QColor(0xFF3D4FB5)));
        QVERIFY(shows(page->findChild<QPushButton *>(u"lessonAddStudent"_s)));
        QVERIFY(shows(page->findChild<QPushButton *>(u"lessonFinish"_s)));
        // No ad: the slot takes no room.
        QVERIFY(!page->findChild<QWidget *>(u"lessonDetailAd"_s));

        // Taps go on to whoever handles them; the bar acts now that a lesson is shown.
        QSignalSpy removes(page, &LessonDetailPage::studentRemoveRequested);
        QSignalSpy deletes(page, &LessonDetailPage::deleteRequested);
        QSignalSpy finishes(page, &LessonDetailPage::finishRequested);
        // Tapping the bin also opens the confirmation. The prepared refusal keeps the lesson and
        // the page, so the finish button can still be tapped afterwards.
        DeleteLessonDialog::setNextAnswerForTesting(false);
        QTest::mouseClick(chips.at(1)->findChild<QToolButton *>(u"studentRemove"_s), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(u"lessonDelete"_s), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(u"lessonFinish"_s), Qt::LeftButton);
        QCOMPARE(removes.size(), 1);
        // The signal carries the chip's position counted from 0, so the second student is 1.
        QCOMPARE(removes.at(0).at(0).toInt(), 1);
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(finishes.size(), 1);
    }

    // A lesson shown with its tags, read again without any (taken off elsewhere: the tags empty,
    // null or left out): the tags row says none are set, with no badge of the lesson before.
    void aLessonReadAgainWithoutTagsShowsNone_data()
    {
        QTest::addColumn<QJsonValue>("tags");
        QTest::newRow("empty") << QJsonValue(QString());
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        // Undefined is only a marker for the test, which then leaves the key out of the lesson
        // altogether.
        QTest::newRow("left out") << QJsonValue(QJsonValue::Undefined);
    }
    void aLessonReadAgainWithoutTagsShowsNone()
    {
        QFETCH(QJsonValue, tags);
        QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s);
        lesson.insert(u"tags"_s, u"假:#94B8D4:#2C5F7A:,:#DC3030::fire"_s);
        const QString id = f->add(lesson);
        LessonDetailPage *page = openLoaded(id);
        QVERIFY(page);
        // Makes sure there are badges to lose; without this the later count of 0 would prove
        // nothing.
        QCOMPARE(page->findChildren<LessonTagBadge *>().size(), 2);

        // A copy of the stored lesson, with the id it was given. Only the scripted reply lacks the
        // tags; the service's own record keeps them.
        QJsonObject bare = *f->lessons->lesson(id);
        bare.remove(u"tags"_s);
        if (!tags.isUndefined())
            bare.insert(u"tags"_s, tags);
        f->service->script(LessonDetailLogic::detailPath,
                           TestService::envelope(QJsonObject{{u"lesson"_s, bare}, {u"lessonMemberStateEntities"_s, QJsonArray()}}));
        TestEnv::await(page->logic()->reload());
        QCOMPARE(page->logic()->loadState(), LoadState::State_Success);
        QVERIFY(page->logic()->lessonTags().isEmpty());
        // Replaced widgets can outlive the redraw for a moment, so the old badges are given time
        // to go. The row is looked up only after that, to get the one now shown.
        QTRY_COMPARE(page->findChildren<LessonTagBadge *>().size(), 0);
        auto *row = page->findChild<LessonSectionTile *>(u"lessonTagsRow"_s);
        QVERIFY(row && shows(row));
        QCOMPARE(row->subtitle(), L()->lessonTagTapToSet());
    }

    void aFinishedLessonShowsTheAttendanceAndNoFinishButton()
    {
        QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"书法"_s);
        lesson.insert(u"states"_s, 1);
        lesson.insert(u"color"_s, qint64(0xFF123456));
        const QString id = f->add(lesson);
        // The last argument is the attendance: true gives the signedIn mark and false notSignedIn.
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50, true));
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m2"_s, u"小红"_s, 0xFF3D4FB5, false));
        LessonDetailPage *page = openLoaded(id);
        QVERIFY(page);
        QCOMPARE(text(page, u"lessonStatusText"_s), u"已完成"_s);
        QVERIFY(!shows(page->findChild<QPushButton *>(u"lessonFinish"_s)));
        const auto chips = page->findChildren<LessonStudentChip *>();
        QCOMPARE(chips.at(0)->mark(), LessonStudentChip::Mark::signedIn);
        QCOMPARE(chips.at(1)->mark(), LessonStudentChip::Mark::notSignedIn);
        // A finished lesson keeps its students, so no chip has a remove button, yet adding one is
        // still offered.
        QVERIFY(!page->findChild<QToolButton *>(u"studentRemove"_s));
        QVERIFY(shows(page->findChild<QPushButton *>(u"lessonAddStudent"_s)));
        // A colour outside the palette has no name.
        QVERIFY(!page->findChild<LessonSectionTile *>(u"lessonColorRow"_s)->hasSubtitle());
        QCOMPARE(page->findChild<LessonSectionTile *>(u"lessonTagsRow"_s)->subtitle(), u"点击设置课程标签"_s);
    }

    // The series starts on 8 May and is opened for 15 May, so the page must show the chosen day
    // and not the first one. With no students the count still reads 0 and no chip is made.
    void aSeriesShowsItsOccurrenceWithTheRepeatRow()
    {
        const QString id = f->add(FakeLessonApi::series(LessonDetailFixture::afternoon().addDays(-7), 90,
                                                        u"FREQ=WEEKLY;INTERVAL=1;BYDAY=WE"_s, u"英语"_s));
        LessonDetailPage *page = openLoaded(id, LessonDetailFixture::afternoon());
        QVERIFY(page);
        QCOMPARE(text(page, u"lessonTime"_s), u"2024年5月15日周三 · 下午 03:00 ～ 04:30"_s);
        QCOMPARE(text(page, u"lessonRepeat"_s), u"每 1 周 的 周三 重复"_s);
        QCOMPARE(text(page, u"lessonStudentCount"_s), u"共 0 位"_s);
        QVERIFY(!page->findChild<LessonStudentChip *>());
    }

    // Follows a deletion through to the end: bin, confirmation sheet, request to the service, then
    // the page closing with its result. No answer is prepared, so the real sheet opens and has to
    // be tapped.
    void theBarsDeleteAsksFirstAndClosesWithTheResult()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s));
        LessonDetailPage *page = openLoaded(id);
        QVERIFY(page);
        QTest::mouseClick(page->findChild<QPushButton *>(u"lessonDelete"_s), Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(window.get()));
        ModalSheet *sheet = ModalSheet::current(window.get());
        QCOMPARE(sheet->findChild<QLabel *>(u"deleteLessonTitle"_s)->text(), u"删除该课程?"_s);
        // Opening the sheet must not delete anything; the lesson goes only after the confirm
        // button.
        QVERIFY(f->lessons->lesson(id));
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"deleteLessonConfirm"_s), Qt::LeftButton);
        // Returns when the page has closed itself. The result tells whoever opened the page that
        // the lesson is gone, and by then the service must no longer have it.
        const QVariant result = TestEnv::await(std::move(*pending));
        QCOMPARE(result.value<LessonDetailResult>(), LessonDetailResult::deleted);
        QVERIFY(!f->lessons->lesson(id));
        QTRY_VERIFY(!window->findChild<DesktopSidePanel *>());
    }
};

// The class is declared in this source file with Q_OBJECT, so moc's output has to be included
// after it, where the class is complete.
KESTROVA_TEST_MAIN(TestLessonDetailPage)
#include "tst_lesson_detail_page.moc"
