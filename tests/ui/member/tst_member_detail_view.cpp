// The student detail over the loopback service: the hours and their badges, the contact
// rows and the call, editing through the form, deleting and leaving with the record.
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "short_answer_limit.h"
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "member_screen_fixture.h"
#include "bus_recorder.h"
#include "core/app/frame_prefs.h"
#include "core/app/link_opener.h"
#include "core/bean/member/member_hour_update.h"
#include "core/bean/member/student_event.h"
#include "ui/dialog/app_dialog.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"
#include "ui/member/add_member_page.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_hour_reconciliation_banner.h"
#include "ui/member/member_invite_button.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using TestEnv::await;

class TestMemberDetailView : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MemberScreenFixture> f;
    QPointer<MemberDetailPage> page;
    QVariant result;
    bool closed = false;

    SharedMember record(double total, double process)
    {
        f->add(u"7"_s, u"王小明"_s, total, process);
        auto member = std::make_shared<Member>(u"王小明"_s);
        member->id = u"7"_s;
        member->total = total;
        member->process = process;
        return member;
    }
    void show(SharedMember member)
    {
        page = MemberDetailPage::open(std::move(member));
        QVERIFY(page);
        connect(page, &Page::closed, this, [this](const QVariant &value) {
            result = value;
            closed = true;
        });
    }
    QString text(const QString &name) const { return page->findChild<QLabel *>(name)->text(); }
    QStringList badges() const
    {
        QStringList texts;
        for (QLabel *badge : page->findChildren<QLabel *>(u"memberDetailBadge"_s))
            texts << badge->text();
        return texts;
    }
    QStringList contactRows() const
    {
        QStringList names;
        for (const QString &name : {u"memberDetailUpcoming"_s, u"memberDetailRecords"_s, u"memberDetailPhone"_s,
                                    u"memberDetailAddress"_s})
            if (page->findChild<QAbstractButton *>(name))
                names << name;
        return names;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MemberScreenFixture>();
        await(f->storage->setString(MemberPrefs::memberTagsCache, QString()));
        AppDialog::resetForTesting();
        result = {};
        closed = false;
    }
    void cleanup()
    {
        delete page;
        f.reset();
        LinkOpener::setHandlerForTesting({});
        LinkOpener::setSchemeHandlerQueryForTesting({});
    }

    void showsTheHours_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("used");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none bought") << 0.0 << 2.0 << u"-2"_s << u"尚未充值课时，点击\"续费/退费\"添加"_s << u"课时不足"_s;
        QTest::newRow("one left") << 10.5 << 9.5 << u"1"_s << u"剩余 1 节课，使用情况正常"_s << QString();
        QTest::newRow("half left") << 1.0 << 0.5 << u"0.5"_s << u"剩余课时不足 1 节，建议及时续费"_s << u"即将用完"_s;
        QTest::newRow("overdrawn") << 1.0 << 1.5 << u"-0.5"_s << u"已超出 0.5 节课，建议尽快续费补充"_s << u"课时不足"_s;
        QTest::newRow("quarters") << 3.0 << 0.75 << u"2.25"_s << u"剩余 2.25 节课，使用情况正常"_s << QString();
        QTest::newRow("none left") << 2.0 << 2.0 << u"0"_s << u"剩余课时不足 1 节，建议及时续费"_s << u"即将用完"_s;
        QTest::newRow("0.99 left") << 1.4 << 0.41 << u"0.99"_s << u"剩余课时不足 1 节，建议及时续费"_s << u"即将用完"_s;
    }
    void showsTheHours()
    {
        QFETCH(double, total);
        QFETCH(double, used);
        QFETCH(QString, remaining);
        QFETCH(QString, status);
        QFETCH(QString, badge);
        // The record says 5 left until the server's figures arrive.
        SharedMember member = record(total, used);
        member->total = 5;
        member->process = 0;
        TestService::Reply held = TestService::envelope(QJsonObject{{u"total"_s, total}, {u"process"_s, used}});
        held.hold = true;
        f->service->script(u"member/getDetail"_s, held);
        show(member);
        QCOMPARE(text(u"memberDetailTotal"_s), u"--"_s);
        QCOMPARE(text(u"memberDetailHoursStatus"_s), u"正在加载…"_s);
        QCOMPARE(badges(), QStringList{u"学员"_s});
        QTRY_COMPARE(f->service->countOf(u"member/getDetail"_s), 1);
        f->service->releaseHeld();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(text(u"memberDetailRemaining"_s), remaining);
        QCOMPARE(text(u"memberDetailHoursStatus"_s), status);
        QStringList expected{u"学员"_s};
        if (!badge.isEmpty())
            expected << badge;
        QCOMPARE(badges(), expected);
        QCOMPARE(page->findChild<QPushButton *>(u"memberDetailDelete"_s)->toolTip(), u"删除"_s);
    }

    // A detail that fails (or answers without data) leaves the figures and the binding unknown:
    // dashes, the failure and 重试, no "邀请绑定"; the retry fills them in.
    void aFailedLoadOffersRetryAndShowsNothingUntrue_data()
    {
        QTest::addColumn<TestService::Reply>("failure");
        QTest::newRow("refused") << TestService::raw(500, "down");
        QTest::newRow("no data") << TestService::envelope(QJsonValue::Null);
    }
    void aFailedLoadOffersRetryAndShowsNothingUntrue()
    {
        QFETCH(TestService::Reply, failure);
        SharedMember member = record(10, 2);
        f->service->script(u"member/getDetail"_s, failure);
        show(member);
        auto *retry = page->findChild<QPushButton *>(u"memberDetailRetry"_s);
        QTRY_VERIFY(retry->isVisible());
        QVERIFY(page->loadFailed());
        QCOMPARE(text(u"memberDetailHoursStatus"_s), L()->commonLoadFailed());
        QCOMPARE(text(u"memberDetailTotal"_s), u"--"_s);
        if (page->inviteButton())
            QVERIFY(!page->inviteButton()->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->loadFailed());
        QVERIFY(!retry->isVisible());
        QCOMPARE(text(u"memberDetailRemaining"_s), u"8"_s);
        if (page->inviteButton())
            QVERIFY(page->inviteButton()->isVisible());
    }

    // Opened from a lesson (a record without hours) for a student the service does not serve:
    // her hours are unknown, so no hours badge and no renewal, also while 重试 is on its way; once
    // her figures load, both come.
    void unknownHoursShowNoBadgeAndNoRenewalUntilTheyLoad()
    {
        auto member = std::make_shared<Member>(u"张子涵"_s);
        member->id = u"7"_s;
        show(member);
        auto *retry = page->findChild<QPushButton *>(u"memberDetailRetry"_s);
        auto *renew = page->findChild<QPushButton *>(u"memberDetailRenew"_s);
        QVERIFY(retry && renew);
        QTRY_VERIFY(retry->isVisible());
        QVERIFY(page->loadFailed());
        QCOMPARE(badges(), QStringList{u"学员"_s});
        QVERIFY(!renew->isVisibleTo(page));
        QCOMPARE(text(u"memberDetailRemaining"_s), u"--"_s);

        f->add(u"7"_s, u"张子涵"_s, 2, 1.5);
        TestService::Reply held;
        held.hold = true;
        f->service->answerLate(u"member/getDetail"_s, held);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(f->service->heldCount(u"member/getDetail"_s), 1);
        QCOMPARE(badges(), QStringList{u"学员"_s});
        QVERIFY(!renew->isVisibleTo(page));

        f->service->releaseHeld();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(badges(), (QStringList{u"学员"_s, u"即将用完"_s}));
        QVERIFY(renew->isVisibleTo(page));
        QCOMPARE(text(u"memberDetailRemaining"_s), u"0.5"_s);
    }

    // Opened from a lesson, whose record names her without hours: nothing is shown or offered
    // from a made-up 0 / 0 while her detail loads, and the figures it brings are not told as
    // the list's being out of step.
    void aStudentNamedByALessonShowsNoHoursUntilHerDetailLoads()
    {
        f->add(u"7"_s, u"王小明"_s, 2, 1.5);
        TestService::Reply held;
        held.hold = true;
        f->service->answerLate(u"member/getDetail"_s, held);
        Member named(u"王小明"_s);
        named.id = u"7"_s;
        page = MemberDetailPage::openWithoutHours(named);
        QVERIFY(page);
        auto *renew = page->findChild<QPushButton *>(u"memberDetailRenew"_s);
        QVERIFY(renew);
        QTRY_COMPARE(f->service->heldCount(u"member/getDetail"_s), 1);
        QCOMPARE(badges(), QStringList{u"学员"_s});
        QVERIFY(!renew->isVisibleTo(page));

        f->service->releaseHeld();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(badges(), (QStringList{u"学员"_s, u"即将用完"_s}));
        QVERIFY(renew->isVisibleTo(page));
        QCOMPARE(text(u"memberDetailRemaining"_s), u"0.5"_s);
        QVERIFY(!page->hourBanner()->isVisibleTo(page));
        QCOMPARE(page->member().total, 2.0);
        QCOMPARE(page->member().process, 1.5);
    }

    // An update naming this student twice: the last one counts; others are ignored.
    void followsHourUpdates()
    {
        show(record(10, 2));
        QTRY_VERIFY(!page->isLoading());
        const QList<MemberHourUpdate> updates{{u"7"_s, 10, 3}, {u"8"_s, 1, 0}, {u"7"_s, 10, 9.5}};
        EventBus::bus().emit(u"lesson_member_hours_updated"_s, QVariant::fromValue(updates));
        QCOMPARE(text(u"memberDetailRemaining"_s), u"0.5"_s);
        QCOMPARE(page->member().process, 9.5);
    }

    void showsContactRowsAndCalls()
    {
        SharedMember bare = record(1, 0);
        show(bare);
        QCOMPARE(contactRows(), QStringList({u"memberDetailUpcoming"_s, u"memberDetailRecords"_s}));
        delete page;

        SharedMember full = record(1, 0);
        full->mobile = u"+86 (138) 0013-8000;x"_s;
        full->address = u"人民路 1 号"_s;
        show(full);
        QCOMPARE(contactRows().size(), 4);
        // No program for tel: on this desktop: a passing notice, no dialog to dismiss.
        LinkOpener::setSchemeHandlerQueryForTesting([](const QString &) { return QString(); });
        QTRY_VERIFY(page->findChild<QAbstractButton *>(u"memberDetailPhone"_s)->height() > 0);
        QTest::mouseClick(page->findChild<QAbstractButton *>(u"memberDetailPhone"_s), Qt::LeftButton);
        QTRY_COMPARE(f->overlay->events.constLast(), u"toast:无法拨打电话"_s);
        QCOMPARE(AppDialog::shownForTesting().size(), 0);
        QList<QUrl> opened;
        LinkOpener::setSchemeHandlerQueryForTesting([](const QString &scheme) {
            return scheme == u"tel"_s ? u"org.example.Dialer.desktop"_s : QString();
        });
        LinkOpener::setHandlerForTesting([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        QTest::mouseClick(page->findChild<QAbstractButton *>(u"memberDetailPhone"_s), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.constFirst().scheme(), u"tel"_s);
        QCOMPARE(opened.constFirst().path(), u"+86(138)0013-8000"_s);
    }

    // Edit saves through the form into the shared record; back hands the edited record on.
    void editsAndLeavesWithTheEditedRecord()
    {
        SharedMember member = record(3, 1);
        show(member);
        QTest::mouseClick(page->findChild<QPushButton *>(u"memberDetailEdit"_s), Qt::LeftButton);
        QPointer<AddMemberPage> form;
        QTRY_VERIFY((form = f->window->findChild<AddMemberPage *>()));
        auto *name = form->findChild<QLineEdit *>(u"addMemberName"_s);
        name->selectAll();
        QTest::keyClicks(name, u"Bob"_s);
        QTest::mouseClick(form->findChild<QPushButton *>(u"addMemberSave"_s), Qt::LeftButton);
        QTRY_COMPARE(text(u"memberDetailName"_s), u"Bob"_s);
        QCOMPARE(member->name, u"Bob"_s);
        QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(closed);
        QCOMPARE(result.value<Member>().name, u"Bob"_s);
    }

    void deletes_data()
    {
        QTest::addColumn<int>("kind"); // 0 success, 1 refused with msg, 2 refused without, 3 the service's 500
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted") << 0 << u"success:删除成功"_s;
        QTest::newRow("refused") << 1 << u"error:删除失败有未结课程"_s;
        QTest::newRow("refused, no msg") << 2 << u"error:删除失败"_s;
        QTest::newRow("500") << 3 << u"error:网络异常，请重试"_s;
    }
    void deletes()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The page's own load still on the wire when the student goes; its failure comes late.
        TestService::Reply lateFailure = TestService::failure(1, u"学员不存在"_s);
        lateFailure.hold = true;
        if (kind == 0)
            f->service->script(u"member/getDetail"_s, lateFailure);
        show(record(1, 0));
        QList<StudentEvent> deleted;
        BusRecorder<StudentEvent> bus(u"deleteStudent"_s, deleted);
        if (kind == 1)
            f->service->script(u"member/deleteMemberById"_s, TestService::failure(1, u"有未结课程"_s));
        else if (kind == 2)
            f->service->script(u"member/deleteMemberById"_s, TestService::raw(200, R"({"code":1})", "application/json"));
        else if (kind == 3)
            f->service->script(u"member/deleteMemberById"_s, TestService::raw(500, R"({"code":500,"msg":"系统繁忙"})", "application/json"));
        AppDialog::setNextAnswerForTesting(false);
        QTest::mouseClick(page->findChild<QPushButton *>(u"memberDetailDelete"_s), Qt::LeftButton);
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(f->service->countOf(u"member/deleteMemberById"_s), 0);
        AppDialog::setNextAnswerForTesting(true);
        QTest::mouseClick(page->findChild<QPushButton *>(u"memberDetailDelete"_s), Qt::LeftButton);
        QTRY_COMPARE(f->overlay->events.last(), message);
        if (kind == 0) {
            const qsizetype shown = f->overlay->events.size();
            f->service->releaseHeld();
            QTest::qWait(300);
            QCOMPARE(f->overlay->events.size(), shown);
        }
        QCOMPARE(AppDialog::shownForTesting().constLast().title, u"删除学员"_s);
        QCOMPARE(closed, kind == 0);
        QCOMPARE(deleted.size(), kind == 0 ? 1 : 0);
        QCOMPARE(f->members->student(u"7"_s) == nullptr, kind == 0);
        if (kind == 0)
            QVERIFY(!result.isValid());
    }

    // A delete whose answer is lost is read back from the service's list under a spinner: gone,
    // the student leaves the list and the page closes; still listed, the page stays and says so,
    // and deleting again is the same request. Refused then as an unknown student, it was the
    // earlier try that landed: said so, and the student goes as after a delete.
    void aDeleteWhoseAnswerIsLostIsReadBack_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::newRow("deleted") << true;
        QTest::newRow("not found yet") << false;
    }
    void aDeleteWhoseAnswerIsLostIsReadBack()
    {
        QFETCH(bool, applied);
        show(record(1, 0));
        // The page's own reads are answered before the student goes.
        QTRY_VERIFY(!page->isLoading());
        QTRY_VERIFY(f->service->countOf(u"memberSubscription/list"_s) >= 1);
        const qsizetype before = f->overlay->events.size();
        QList<StudentEvent> deleted;
        BusRecorder<StudentEvent> bus(u"deleteStudent"_s, deleted);
        const QString path = u"member/deleteMemberById"_s;
        // The app's own asking stays out of the way: the tutor's retry settles it here.
        UnsettledWrites::instance().setPauseForTesting(600000);
        QVERIFY(!page->findChild<QLabel *>(u"memberDetailConfirming"_s)->isVisibleTo(page));
        TestService::Reply lost = TestService::envelope(true);
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        if (applied)
            f->service->answerLate(path, lost);
        else
            f->service->script(path, lost);
        AppDialog::setNextAnswerForTesting(true);
        QTest::mouseClick(page->findChild<QPushButton *>(u"memberDetailDelete"_s), Qt::LeftButton);
        QTRY_VERIFY(f->overlay->events.contains(u"loading:"_s + L()->errorOutcomeChecking()));
        if (!applied) {
            QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeNotFoundYet()));
            QVERIFY(!closed);
            // Still being confirmed: the page says so.
            QVERIFY(page->findChild<QLabel *>(u"memberDetailConfirming"_s)->isVisibleTo(page));
            QCOMPARE(deleted.size(), 0);
            QVERIFY(f->members->student(u"7"_s));
            // The earlier try lands late.
            TestService::Request landed;
            landed.method = u"POST"_s;
            landed.path = path;
            landed.headers.insert(u"token"_s, f->storage->getString(FramePrefs::userToken));
            landed.body = QJsonDocument(QJsonObject{{u"memberId"_s, u"7"_s}}).toJson();
            QCOMPARE(f->service->answer(landed).status, 200);
            AppDialog::setNextAnswerForTesting(true);
            QTest::mouseClick(page->findChild<QPushButton *>(u"memberDetailDelete"_s), Qt::LeftButton);
        }
        QTRY_VERIFY(closed);
        // Found gone by the read-back or answered by the retry: nothing is left to be said later.
        QVERIFY(UnsettledWrites::instance().isEmpty());
        const QString said = applied ? L()->commonDeleteSuccess() : L()->errorOutcomeAlreadyDone();
        QTRY_VERIFY(f->overlay->events.contains(u"success:"_s + said));
        QCOMPARE(f->overlay->events.mid(before).filter(QRegularExpression(u"^error:"_s)), QStringList());
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.first().member.id, std::optional<QString>(u"7"_s));
        QVERIFY(!f->members->student(u"7"_s));
        const QList<TestService::Request> sent = f->service->requestsTo(path);
        QCOMPARE(sent.last().body, sent.first().body);
    }

    // A renewal of this student whose answer was lost (its form left meanwhile), settled by the
    // app: the page shows the service's figures, and since the list reads them again too, it
    // shows no card saying the list is out of sync.
    void aSettledChangeLeavesNoSyncCard()
    {
        show(record(10, 0));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(text(u"memberDetailTotal"_s), u"10"_s);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        const QString path = EditLessonHourLogic::submitPath;
        TestService::Reply late;
        late.hold = true;
        f->service->answerLate(path, late);
        {
            ShortAnswerLimit shortLimit(*f->service, path, 500);
            RequestClient::PostOptions post;
            post.jsonText = EditLessonHourLogic::submitBody(5, u"500"_s, u"7"_s, {});
            try {
                await(RequestClient::instance().post(path, std::move(post)));
                QFAIL("the answer was not lost");
            } catch (const ApiException &failure) {
                QVERIFY(failure.isOutcomeUnknown());
            }
        }
        QCOMPARE(f->members->student(u"7"_s)->total, 15.0);
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QTRY_COMPARE(text(u"memberDetailTotal"_s), u"15"_s);
        QCOMPARE(page->member().total, 15.0);
        QVERIFY(!page->hourBanner()->isVisibleTo(page));
    }
};

KESTROVA_TEST_MAIN(TestMemberDetailView)
#include "tst_member_detail_view.moc"
