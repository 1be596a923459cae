// The student form over the loopback service: adding, editing a shared record, the checks,
// the tag chips and the tag manager round trip, the colours and each outcome's toast.
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "member_screen_fixture.h"
#include "bus_recorder.h"
#include "core/app/constants.h"
#include "core/bean/member/student_event.h"
#include "core/util/member_tag_utils.h"
#include "ui/member/add_member_page.h"
#include "ui/member/member_list_page.h"
#include "ui/member/member_tag_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using TestEnv::await;

// Drives the student form through its real widgets against a loopback service and checks an
// outcome where it leaves a trace: the posted body, the student the fake keeps, the event bus and
// the overlay's record. The usual path is a tag library and perhaps a scripted reply first, then
// show(), typing and clicking, then a wait on the closing or on the overlay before the rest is
// compared. The lookup helpers go through page, so a form has to be set before they are called.
// init() and cleanup() rebuild the fixture around every test and data row.
class TestAddMemberPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MemberScreenFixture> f;
    // Turns null when the form is destroyed elsewhere, so the delete in cleanup() then does
    // nothing instead of freeing it twice.
    QPointer<AddMemberPage> page;
    QVariant result;
    // Kept apart from result, since a page may also close with an invalid value, which would look
    // like no closing at all.
    bool closed = false;

    // The signal is connected before the page is pushed, so no closing can be missed. The wait for
    // exposure makes the later focus, key and mouse events reach a window that is on screen.
    void show(AddMemberPage *form)
    {
        page = form;
        connect(page, &Page::closed, this, [this](const QVariant &value) {
            result = value;
            closed = true;
        });
        f->navigator->pushPage(page);
        QVERIFY(QTest::qWaitForWindowExposed(page));
    }
    // Searches the whole page by object name and gives null when nothing matches. Tests use that
    // null on purpose, to wait for a chip or to prove that a field is absent.
    template<typename T = QLineEdit>
    T *child(const QString &name) const
    {
        return page->findChild<T *>(name);
    }
    // Selecting everything first makes the keys replace the old text. With an empty text no key is
    // sent, so the field keeps what it had.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *edit = child(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void clickSave() { QTest::mouseClick(child<QPushButton>(u"addMemberSave"_s), Qt::LeftButton); }
    void clickTag(const QString &id) { QTest::mouseClick(child<QPushButton>(u"addMemberTag_"_s + id), Qt::LeftButton); }
    // isVisibleTo(page) asks whether the label is hidden within the form, whatever the state of
    // the window around it. A label that does not exist counts as no error.
    bool errorShown(const QString &field) const
    {
        auto *label = child<QLabel>(field + u"Error"_s);
        return label && label->isVisibleTo(page);
    }
    // constLast() needs a non-empty list, so call this once a request to the path has arrived, for
    // instance after waiting for closed.
    QJsonObject lastBody(const QString &path) const
    {
        return f->service->requestsTo(path).constLast().json().toObject();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MemberScreenFixture>();
        await(f->storage->setString(MemberPrefs::memberTagsCache, QString()));
        // Qt Test runs all test functions and data rows on one object, so values left by the
        // previous run would otherwise pass for this one's.
        result = {};
        closed = false;
    }
    void cleanup()
    {
        // The form goes before the fixture, while its window, storage and service still exist. A
        // deleted widget leaves its parent, so the window does not delete it again.
        delete page;
        f.reset();
    }

    // A new student: trimmed texts, the hours, the amount, the colour, the tags in library
    // order, the index letter; the list hears of it and the form closes with the server's copy.
    void addsAStudent()
    {
        const QString trial = f->members->addTag({{}, u"试听"_s, u"green"_s});
        const QString single = f->members->addTag({{}, u"一对一"_s, u"blue"_s});
        QList<StudentEvent> added;
        // Declared after the list it fills, so it is destroyed first.
        BusRecorder<StudentEvent> bus(u"addStudent"_s, added);
        show(new AddMemberPage(u"  张三 "_s, u" 13800138000 "_s));
        // The form shows the text as it was given; the spaces are gone in the posted body checked
        // below.
        QCOMPARE(child(u"addMemberName"_s)->text(), u"  张三 "_s);
        QTRY_VERIFY(child<QPushButton>(u"addMemberTag_"_s + single));
        // Clicked in the reverse of the order in which the tags were added, so the check on the
        // body can tell library order from click order.
        clickTag(single);
        clickTag(trial);
        type(u"addMemberHours"_s, u"1.5"_s);
        type(u"addMemberAmount"_s, u"300"_s);
        child<QPlainTextEdit>(u"addMemberAddress"_s)->setPlainText(u" 人民路 1 号 "_s);
        QTest::mouseClick(child<QWidget>(u"addMemberColor_3"_s), Qt::LeftButton);
        QVERIFY(child<QLabel>(u"addMemberColorName"_s)->text().startsWith(u"当前已选："_s));
        clickSave();
        QTRY_VERIFY(closed);
        const QJsonObject body = lastBody(u"member/addMemberV2"_s);
        QCOMPARE(body.value(u"name").toString(), u"张三"_s);
        QCOMPARE(body.value(u"mobile").toString(), u"13800138000"_s);
        QCOMPARE(body.value(u"address").toString(), u"人民路 1 号"_s);
        QCOMPARE(body.value(u"total").toDouble(), 1.5);
        QCOMPARE(body.value(u"amount").toDouble(), 300.0);
        // The letter follows the trimmed name's reading: 张 is zhang, so Z.
        QCOMPARE(body.value(u"tagIndex").toString(), u"Z"_s);
        // The swatch number is a zero-based palette index. The colour travels as an unsigned value
        // with alpha in the top byte, which does not fit a signed 32-bit integer: 0xFF4CAF50, for
        // example, is 4283215696. Hence the comparison in 64 bits.
        QCOMPARE(body.value(u"color").toInteger(), qint64(Constants::paletteColors().at(3).rgba()));
        QCOMPARE(body.value(u"tags").toArray(), QJsonArray({trial, single}));
        // A missing key would read as undefined, for which isNull() is false, so the body has to
        // carry an explicit null id.
        QVERIFY(body.value(u"id").isNull());
        const Member created = result.value<Member>();
        QVERIFY(created.id.has_value());
        QCOMPARE(f->members->student(*created.id)->name, u"张三"_s);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.constFirst().member.id, created.id);
        QCOMPARE(f->overlay->events,
                 QStringList({u"loading:添加中..."_s, u"success:添加成功"_s}));
    }

    // Every faulty field is marked at once and nothing is sent.
    void refusesFaultyInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("faulty");
        // Spaces alone do not make a name. The three other fields are blank and stay unmarked, so
        // they are optional.
        QTest::newRow("name of spaces") << u"   "_s << u""_s << u""_s << u""_s << QStringList{u"addMemberName"_s};
        // Eleven digits, so the length is right and the second digit is what fails.
        QTest::newRow("mobile 12") << u"A"_s << u"12800138000"_s << u""_s << u""_s
                                   << QStringList{u"addMemberMobile"_s};
        QTest::newRow("ten digits") << u"A"_s << u"1380013800"_s << u""_s << u""_s
                                    << QStringList{u"addMemberMobile"_s};
        // Left blank the hours would pass, so this row also shows that the point really gets into
        // the field.
        QTest::newRow("lone point") << u"A"_s << u""_s << u"."_s << u""_s << QStringList{u"addMemberHours"_s};
        QTest::newRow("two points") << u"A"_s << u""_s << u"1.2.3"_s << u"1.2.3"_s
                                    << QStringList{u"addMemberHours"_s, u"addMemberAmount"_s};
        // The blank amount must stay unmarked beside three marked fields.
        QTest::newRow("all at once") << u""_s << u"123"_s << u"."_s << u""_s
                                     << QStringList{u"addMemberName"_s, u"addMemberMobile"_s, u"addMemberHours"_s};
    }
    void refusesFaultyInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(QString, hours);
        QFETCH(QString, amount);
        QFETCH(QStringList, faulty);
        show(new AddMemberPage(name, mobile));
        type(u"addMemberHours"_s, hours);
        type(u"addMemberAmount"_s, amount);
        clickSave();
        // All four fields are compared in both directions, so an error on a sound field fails the
        // row just as a missing one does.
        for (const QString &field :
             {u"addMemberName"_s, u"addMemberMobile"_s, u"addMemberHours"_s, u"addMemberAmount"_s})
            QVERIFY2(errorShown(field) == faulty.contains(field), qPrintable(field));
        // One toast, however many fields are marked. Nothing waits here: the checks have to run
        // within the click itself.
        QCOMPARE(f->overlay->events, QStringList{u"toast:请检查输入信息"_s});
        QCOMPARE(f->service->countOf(u"member/addMemberV2"_s), 0);
        QVERIFY(!closed);
        if (faulty.contains(u"addMemberName"_s)) {
            QCOMPARE(child<QLabel>(u"addMemberNameError"_s)->text(), u"请输入学员姓名"_s);
            // Typing a valid name takes the mark away at once, without a second save.
            type(u"addMemberName"_s, u"B"_s);
            QVERIFY(!errorShown(u"addMemberName"_s));
        }
    }

    // An empty mobile and 13… pass; the index letter of a Latin name is its own letter.
    void acceptsAPlainStudent()
    {
        show(new AddMemberPage(u"anna"_s, u"13912345678"_s));
        clickSave();
        QTRY_VERIFY(closed);
        const QJsonObject body = lastBody(u"member/addMemberV2"_s);
        // A lower-case initial is turned into a capital, so anna is filed under A.
        QCOMPARE(body.value(u"tagIndex").toString(), u"A"_s);
        QCOMPARE(body.value(u"total").toDouble(), 0.0);
        QCOMPARE(body.value(u"color").toInteger(), qint64(Member::defaultColor));
    }

    // Of six tags the first five are taken. The sixth click changes nothing but brings one toast,
    // and taking one away afterwards still works.
    void tagsStopAtFive()
    {
        QStringList ids;
        for (int i = 0; i < 6; ++i)
            ids << f->members->addTag({{}, u"T%1"_s.arg(i), u"blue"_s});
        show(new AddMemberPage(u"A"_s));
        QTRY_VERIFY(child<QPushButton>(u"addMemberTag_"_s + ids.last()));
        for (const QString &id : ids)
            clickTag(id);
        QCOMPARE(page->orderedSelectedTagIds(), ids.mid(0, 5));
        QCOMPARE(f->overlay->events, QStringList{u"toast:每位学员最多设置5个标签"_s});
        // The chip has to agree with the selection, so a refused tag may not stay checked.
        QVERIFY(!child<QPushButton>(u"addMemberTag_"_s + ids.last())->isChecked());
        clickTag(ids.first());
        // T0 was taken off, which leaves T1 to T4 in library order.
        QCOMPARE(page->orderedSelectedTagIds(), ids.mid(1, 4));
    }

    // Two tags made in the manager with four chosen: only the first is added.
    void takesTheManagersNewTags()
    {
        QStringList ids;
        for (int i = 0; i < 4; ++i)
            ids << f->members->addTag({{}, u"T%1"_s.arg(i), u"blue"_s});
        show(new AddMemberPage(u"A"_s));
        QTRY_VERIFY(child<QPushButton>(u"addMemberTag_"_s + ids.last()));
        for (const QString &id : ids)
            clickTag(id);
        QTest::mouseClick(child<QPushButton>(u"addMemberManageTags"_s), Qt::LeftButton);
        QPointer<MemberTagManager> manager;
        QTRY_VERIFY((manager = f->window->findChild<MemberTagManager *>()));
        // Saved through the manager's logic and awaited one after the other, which fixes their
        // places in the library: 新一 at index 4, 新二 at index 5.
        await(manager->logic()->saveTag(std::nullopt, {u"新一"_s, u"green"_s}));
        await(manager->logic()->saveTag(std::nullopt, {u"新二"_s, u"green"_s}));
        QTest::mouseClick(manager->findChild<QPushButton *>(u"memberTagDone"_s), Qt::LeftButton);
        // Four chosen and two new would make six; the limit of five leaves room for one.
        QTRY_COMPARE(page->orderedSelectedTagIds().size(), 5);
        const QList<FakeMemberApi::Tag> tags = f->members->tags();
        QCOMPARE(page->orderedSelectedTagIds().last(), tags.at(4).id);
        // The second new tag still gets its chip, so it can be chosen later in place of another.
        QVERIFY(child<QPushButton>(u"addMemberTag_"_s + tags.at(5).id));
    }

    // The edit posts a copy; only a success writes into the shared record, keeping its hours,
    // and a tag gone from the library is dropped.
    void editsTheSharedRecordOnlyAfterSuccess()
    {
        const QString kept = f->members->addTag({{}, u"试听"_s, u"green"_s});
        f->add(u"7"_s, u"李四"_s, 10, 2, {u"gone"_s, kept});
        auto shared = std::make_shared<Member>(u"李四"_s);
        shared->id = u"7"_s;
        shared->total = 10;
        shared->process = 2;
        shared->tagIds = {u"gone"_s, kept};
        QList<StudentEvent> updated;
        BusRecorder<StudentEvent> bus(u"updateStudent"_s, updated);
        show(new AddMemberPage(shared));
        // An edit offers no hours field, so hours cannot be changed from here.
        QVERIFY(!child(u"addMemberHours"_s));
        QTRY_VERIFY(child<QPushButton>(u"addMemberTag_"_s + kept));

        // The scripted refusal serves the first save; the second one reaches the fake and
        // succeeds.
        f->service->script(u"member/updateMember"_s, TestService::failure(1, u"学员已存在"_s));
        type(u"addMemberName"_s, u"Bob"_s);
        clickSave();
        QTRY_COMPARE(f->overlay->errors(), QStringList{u"学员已存在"_s});
        QCOMPARE(shared->name, u"李四"_s);
        QVERIFY(!closed);
        // The same form must be able to try again, so a refusal has to release the button.
        QVERIFY(child<QPushButton>(u"addMemberSave"_s)->isEnabled());

        shared->process = 3; // a lesson finished meanwhile
        clickSave();
        QTRY_VERIFY(closed);
        QCOMPARE(shared->name, u"Bob"_s);
        QCOMPARE(shared->tagIndex, u"B"_s);
        QCOMPARE(shared->tagIds, QStringList{kept});
        // The form was opened when this was 2. Writing its whole copy back would undo the lesson
        // counted since then.
        QCOMPARE(shared->process, 3.0);
        QCOMPARE(result.value<Member>().name, u"Bob"_s);
        QCOMPARE(f->members->student(u"7"_s)->name, u"Bob"_s);
        QCOMPARE(f->members->student(u"7"_s)->tags, QStringList{kept});
        // One event for two saves: the refused one announces nothing.
        QCOMPARE(updated.size(), 1);
        QCOMPARE(updated.constFirst().member.name, u"Bob"_s);
        QCOMPARE(f->overlay->events.last(), u"success:保存成功"_s);
    }

    // Each way a save can fail, with its message; the page stays and keeps its input.
    void showsEachFailure_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("kind"); // 0 refusal without msg, 1 a gateway's 500, 2 unreadable, 3 no student
        QTest::addColumn<QString>("message");
        QTest::newRow("add refused") << false << 0 << u"添加失败，请检查网络连接"_s;
        QTest::newRow("edit refused") << true << 0 << u"保存失败，请检查网络连接"_s;
        // An answer not the service's (a gateway's status, a body that passes for a success): not
        // confirmed, never an error nor saved.
        QTest::newRow("add, a gateway's 500") << false << 1 << u"toast:"_s + L()->errorOutcomeUnconfirmed();
        QTest::newRow("edit unreadable") << true << 2 << u"toast:"_s + L()->errorOutcomeUnconfirmed();
        // The service reports success but sends no student, so there is nothing to close with and
        // the add counts as failed.
        QTest::newRow("add without data") << false << 3 << u"添加失败，请检查网络连接"_s;
    }
    void showsEachFailure()
    {
        QFETCH(bool, edit);
        QFETCH(int, kind);
        QFETCH(QString, message);
        f->add(u"7"_s, u"李四"_s, 1, 0);
        auto shared = std::make_shared<Member>(u"李四"_s);
        shared->id = u"7"_s;
        const QString path = edit ? u"member/updateMember"_s : u"member/addMemberV2"_s;
        TestService::Reply reply;
        if (kind == 0)
            reply = TestService::raw(200, R"({"code":5})", "application/json");
        else if (kind == 1)
            reply = TestService::raw(500, "oops");
        else if (kind == 2)
            reply = TestService::raw(200, "{not json", "application/json");
        else
            reply = TestService::envelope(QJsonValue::Null);
        f->service->script(path, reply);
        show(edit ? new AddMemberPage(shared) : new AddMemberPage(u"王五"_s));
        clickSave();
        // Unconfirmed outcomes arrive as toasts, and their rows carry the "toast:" prefix of the
        // event list. Refusals are read from errors(), which holds the bare message.
        if (kind == 1 || kind == 2)
            QTRY_VERIFY(f->overlay->events.contains(message));
        else
            QTRY_COMPARE(f->overlay->errors(), QStringList{message});
        QVERIFY(!closed);
        QCOMPARE(shared->name, u"李四"_s);
        QCOMPARE(child(u"addMemberName"_s)->text(), edit ? u"李四"_s : u"王五"_s);
        QVERIFY(child<QPushButton>(u"addMemberSave"_s)->isEnabled());
    }

    // The student list's "+" opens the form.
    void theListOpensTheForm()
    {
        auto *list = new MemberListPage(MemberListLogic::Mode::manage);
        f->navigator->pushPage(list);
        QTest::mouseClick(list->findChild<QPushButton *>(u"memberAddButton"_s), Qt::LeftButton);
        // Stored in page so that cleanup() deletes this form too, though show() did not open it.
        QTRY_VERIFY((page = f->window->findChild<AddMemberPage *>()));
        QVERIFY(!page->isEdit());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file.
KESTROVA_TEST_MAIN(TestAddMemberPage)
#include "tst_add_member_page.moc"
