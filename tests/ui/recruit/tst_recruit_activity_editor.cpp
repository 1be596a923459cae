// The activity editor against the test service: its titles, the form and what reaches the
// saved record, the checks in order, saving, publishing into the poster, the cover, the
// deadline pickers, the highlight items and the two layouts.
#include "test_registry.h"
#include "core/http/page_request.h"
#include "core/service/recruit_api_service.h"
#include "recruit_fixture.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/media_picker.h"
#include "ui/recruit/recruit_activity_cover.h"
#include "ui/recruit/recruit_activity_editor_form.h"
#include "ui/recruit/recruit_activity_editor_logic.h"
#include "ui/recruit/recruit_activity_editor_page.h"
#include "ui/recruit/recruit_activity_list_page.h"
#include "ui/recruit/recruit_activity_poster_page.h"
#include "ui/recruit/recruit_highlight_list.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/widgets/wheel_picker.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QQueue>
#include <QTemporaryDir>

namespace {
// Drives the editor through its widgets and checks the outcome in four places: the widgets
// themselves, the overlay's event strings, the bodies the test service received and the activities
// the fake has stored. init() gives each test a new fixture and a scripted picker, and open() puts
// an editor with a fixed clock on the navigator. Replies can be scripted or held back, which is
// how failures and the time during a save are reached. Whatever passes through the event loop is
// awaited with the QTRY macros, and what must not happen is checked after a short wait.
const QString editorSavePath = QStringLiteral("recruit/activity/save");
const QString editorPublishPath = QStringLiteral("recruit/activity/publish");

// Answers the picker with the queued paths (an empty one: cancelled).
class EditorScriptedPicker : public MediaPicker {
public:
    // Taken from the front, one for each pick. An empty queue also answers as cancelled, so a test
    // cancels simply by queueing nothing.
    QQueue<QString> paths;
    // The requests in the order they came, kept so that a test can check the size and quality
    // limits the page asked for.
    QList<Request> asked;

protected:
    QCoro::Task<std::optional<QString>> choose(Request request) override
    {
        asked.append(request);
        const QString path = paths.isEmpty() ? QString() : paths.dequeue();
        co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
};

RecruitActivity editorActivity(const QJsonObject &json)
{
    return RecruitActivity::fromJson(json);
}
} // namespace

class TestRecruitActivityEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitFixture> fx;
    // Shared with the service locator. The test keeps its own pointer to queue paths and to read
    // the requests.
    std::shared_ptr<EditorScriptedPicker> picker;
    // Becomes null when the page is destroyed, which cleanup() relies on.
    QPointer<RecruitActivityEditorPage> page;
    // 2026-03-01 10:00 local.
    FixedClock clock{QDateTime(QDate(2026, 3, 1), QTime(10, 0)).toMSecsSinceEpoch()};
    // The value of the last closed signal. It counts only while resultSeen is true, as open()
    // resets the flag and leaves the old value here.
    QVariant result;
    bool resultSeen = false;

    // Without an activity the editor starts a new record. The closed signal is connected before
    // the push, and the page is visible on return, which the checks of focus and visibility need.
    void open(const std::optional<RecruitActivity> &activity = std::nullopt)
    {
        page = new RecruitActivityEditorPage(activity, clock);
        resultSeen = false;
        connect(page, &Page::closed, this, [this](const QVariant &value) {
            result = value;
            resultSeen = true;
        });
        fx->navigator->pushPage(page);
        QTRY_VERIFY(page->isVisible());
    }
    template <class T = QWidget>
    T *find(const QString &name) const
    {
        // Returns null for a missing widget after naming it in a warning, so that the log shows
        // which lookup a failing test stopped at.
        T *found = page->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    QLineEdit *edit(const char *name) const { return find<QLineEdit>(QString::fromLatin1(name)); }
    // Replaces the whole text. The new text arrives as a single input method commit, so the
    // field's filter meets the entire string at once and not one key after another.
    void type(const char *name, const QString &text)
    {
        QLineEdit *field = edit(name);
        field->setFocus();
        field->clear();
        recruitType(field, text);
    }
    void click(const QString &name) { recruitClick(find(name)); }
    QString barTitle() const { return page->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(); }
    QString publishText() const { return find<QPushButton>(QStringLiteral("recruit_publish_button"))->text(); }
    int saves() const { return fx->f->service->countOf(editorSavePath); }
    QJsonObject savedBody() const { return fx->f->service->lastBody(editorSavePath); }
    // The entries the tests look for are a kind, a colon and the text, such as "success:" before a
    // message, so they can be filtered by prefix.
    QStringList events() const { return fx->f->overlay->events; }
    RecruitHighlightList *highlights() const { return page->form()->highlights(); }
    // The texts as the fields hold them, with the spaces around them, unlike joined(), which
    // trims.
    QStringList itemTexts() const
    {
        QStringList texts;
        for (int i = 0; i < highlights()->count(); ++i)
            texts << highlights()->field(i)->text();
        return texts;
    }
    // The search starts from the layout in use and not from the page, so that a cover of the same
    // name in the other layout is never taken for the shown one.
    RecruitActivityCover *preview() const
    {
        const QString layout = page->isWideLayout() ? QStringLiteral("recruit_activity_editor_wide_layout")
                                                    : QStringLiteral("recruit_activity_editor_narrow_layout");
        return find(layout)->findChild<RecruitActivityCover *>(QStringLiteral("recruit_editor_preview"));
    }
    // Writes a real PNG, since the page decodes the file the picker names. The same name
    // overwrites the earlier picture.
    QString writePicture(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // One directory for all the tests of this object. It is removed along with the object and not
    // between tests.
    QTemporaryDir dir;

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<RecruitFixture>();
        picker = std::make_shared<EditorScriptedPicker>();
        // Registered before a test opens its page, so that a pick on the page finds the scripted
        // answers and not a file dialog.
        ServiceLocator::instance().put<MediaPicker>(picker);
    }
    void cleanup()
    {
        ServiceLocator::instance().remove<MediaPicker>();
        fx.reset();
        // Destroying the window must have destroyed the page too. A pointer that is still set
        // means that a page outlived its window.
        QVERIFY(!page);
    }

    // Status -1 marks opening without a record, and 0 to 3 are set on an existing one. Only status
    // 1 changes the publish text to saving and updating the poster; the ended and offline rows
    // expect the same text as a draft. The title depends on whether there is a record, not on its
    // status.
    void titleAndPublishTextFollowTheRecord_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("publish");
        QTest::newRow("new") << "" << -1 << "创建招生活动" << "发布并生成海报";
        QTest::newRow("draft") << "a1" << 0 << "编辑招生活动" << "发布并生成海报";
        QTest::newRow("recruiting") << "a1" << 1 << "编辑招生活动" << "保存并更新海报";
        QTest::newRow("ended") << "a1" << 2 << "编辑招生活动" << "发布并生成海报";
        QTest::newRow("offline") << "a1" << 3 << "编辑招生活动" << "发布并生成海报";
    }
    void titleAndPublishTextFollowTheRecord()
    {
        QFETCH(QString, id);
        QFETCH(int, status);
        if (status < 0) {
            open();
        } else {
            RecruitActivity activity = editorActivity({{QStringLiteral("id"), id}, {QStringLiteral("title"), QStringLiteral("钢琴")}});
            // Set on the parsed record, so that the row's number reaches the page exactly as
            // given.
            activity.status = status;
            open(activity);
        }
        QFETCH(QString, title);
        QFETCH(QString, publish);
        QCOMPARE(barTitle(), title);
        QCOMPARE(publishText(), publish);
    }

    void anEditedActivityFillsTheForm()
    {
        RecruitActivity activity = editorActivity({{QStringLiteral("id"), QStringLiteral("a1")},
                                                   {QStringLiteral("title"), QStringLiteral("暑期钢琴体验营")},
                                                   {QStringLiteral("priceType"), 1},
                                                   {QStringLiteral("activityPrice"), 99},
                                                   {QStringLiteral("originalPrice"), 120.5},
                                                   {QStringLiteral("quota"), 12},
                                                   {QStringLiteral("classMode"), 1},
                                                   {QStringLiteral("highlights"), QStringLiteral("小班\n\n  一对一  \n赠教材")}});
        activity.status = 1;
        open(activity);
        QCOMPARE(edit("recruit_title_field")->text(), QStringLiteral("暑期钢琴体验营"));
        // A whole amount is shown with one decimal, so 99 becomes "99.0", while 120.5 stays as it
        // is.
        QCOMPARE(edit("recruit_activity_price_field")->text(), QStringLiteral("99.0"));
        QCOMPARE(edit("recruit_original_price_field")->text(), QStringLiteral("120.5"));
        QCOMPARE(edit("recruit_quota_field")->text(), QStringLiteral("12"));
        QVERIFY(find<QPushButton>(QStringLiteral("recruit_price_type_1"))->property("selected").toBool());
        QVERIFY(find<QPushButton>(QStringLiteral("recruit_class_mode_1"))->property("selected").toBool());
        // Class mode 1 has no address, so the field must not show.
        QVERIFY(edit("recruit_address_field")->isHidden() || !edit("recruit_address_field")->isVisibleTo(page));
        // Four lines give three items: the blank line is dropped, and the spaces around the second
        // text are trimmed.
        QCOMPARE(itemTexts(), (QStringList{QStringLiteral("小班"), QStringLiteral("一对一"), QStringLiteral("赠教材")}));
    }

    // The form shows five items at most, but a loaded record may hold more. As long as no item is
    // touched, a save has to send the loaded text and not the joined fields: with seven lines,
    // joining the five shown would lose the last two.
    void highlightsAsLoadedUntilTouched()
    {
        const QString seven = QStringLiteral("一\n二\n三\n四\n五\n六\n七");
        // The record is stored in the fake first, so that the save has an existing id to update.
        open(editorActivity({{QStringLiteral("id"), fx->recruit->addActivity({{QStringLiteral("status"), 0}})},
                             {QStringLiteral("title"), QStringLiteral("钢琴")},
                             {QStringLiteral("highlights"), seven}}));
        QCOMPARE(highlights()->count(), 5);
        QCOMPARE(find<QPushButton>(QStringLiteral("recruit_highlight_add"))->text(), QStringLiteral("最多添加5条"));
        QVERIFY(!find<QPushButton>(QStringLiteral("recruit_highlight_add"))->isEnabled());
        click(QStringLiteral("recruit_save_button"));
        QTRY_COMPARE(saves(), 1);
        QCOMPARE(savedBody().value(u"highlights").toString(), seven);
    }

    // Takes one list through adding, typing, moving and deleting. Each step starts from the state
    // the one before it left, so they can't be reordered on their own.
    void highlightItems()
    {
        open();
        // One blank item and no delete button.
        QCOMPARE(itemTexts(), QStringList{QString()});
        QVERIFY(!find(QStringLiteral("recruit_highlight_delete_0"))->isVisibleTo(page));
        // Add with a blank item only focuses it.
        click(QStringLiteral("recruit_highlight_add"));
        QTRY_VERIFY(highlights()->field(0)->hasFocus());
        QCOMPARE(highlights()->count(), 1);
        // Line breaks never reach an item.
        highlights()->field(0)->insert(QStringLiteral("小班\r\n教学"));
        // Both characters of the break are dropped and no space takes their place. Items are
        // joined with line breaks, so one kept inside an item would split it in two.
        QCOMPARE(highlights()->field(0)->text(), QStringLiteral("小班教学"));
        // Enter on the last filled item adds one and moves there.
        QTest::keyClick(highlights()->field(0), Qt::Key_Return);
        QTRY_COMPARE(highlights()->count(), 2);
        QTRY_VERIFY(highlights()->field(1)->hasFocus());
        recruitType(highlights()->field(1), QStringLiteral(" 赠教材 "));
        // Only the joined text is trimmed. The field itself keeps the spaces, as the check after
        // the deletion shows.
        QCOMPARE(highlights()->joined(), QStringLiteral("小班教学\n赠教材"));
        // Enter on a middle item moves on without adding.
        QTest::keyClick(highlights()->field(0), Qt::Key_Return);
        QTRY_VERIFY(highlights()->field(1)->hasFocus());
        QCOMPARE(highlights()->count(), 2);

        // Deleting the first renumbers; the removed row goes only on the next turn.
        QPointer<QWidget> removed = find(QStringLiteral("recruit_highlight_item_0"));
        // Object names count from 0 and the tooltip counts from 1, so the button ending in 1
        // speaks of item 2.
        QCOMPARE(find(QStringLiteral("recruit_highlight_delete_1"))->toolTip(), QStringLiteral("删除第2条亮点"));
        click(QStringLiteral("recruit_highlight_delete_0"));
        QVERIFY(removed);
        QTRY_VERIFY(!removed);
        // The former second item now answers to index 0, which the lookup of its delete button
        // below depends on.
        QCOMPARE(itemTexts(), QStringList{QStringLiteral(" 赠教材 ")});
        QCOMPARE(highlights()->joined(), QStringLiteral("赠教材"));
        QVERIFY(!find(QStringLiteral("recruit_highlight_delete_0"))->isVisibleTo(page));
    }

    // The checks run in the order title, price, regular price, quota, and only the first failure
    // is told. Two rows break several rules at once to hold that order: "no title before no price"
    // also has quota 0, and "regular below" has quota 0 as well. An empty message marks a row that
    // has to be saved.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("priceType");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("regular");
        QTest::addColumn<QString>("quota");
        QTest::addColumn<QString>("message");
        QTest::newRow("spaces only") << "   " << 0 << "" << "" << "" << "请填写活动名称";
        QTest::newRow("no title before no price") << "" << 1 << "" << "" << "0" << "请填写活动名称";
        QTest::newRow("no price") << "钢琴" << 1 << "" << "" << "" << "请填写正确的活动价格";
        // A lone point is a text the field accepts but not an amount. Here it is refused, while as
        // the regular price it counts as left empty.
        QTest::newRow("a lone point") << "钢琴" << 1 << "." << "" << "" << "请填写正确的活动价格";
        QTest::newRow("regular below") << "钢琴" << 1 << "100" << "80" << "0" << "原价不能低于活动价格";
        QTest::newRow("quota 0") << "钢琴" << 1 << "80" << "80" << "0" << "招生名额至少为1";
        // Twenty digits, more than the largest signed 64-bit number, 9223372036854775807. It gets
        // the same message as a quota of 0. Price type 0 keeps the price checks out of the way.
        QTest::newRow("quota past 64 bits") << "钢琴" << 0 << "" << "" << "12345678901234567890" << "招生名额至少为1";
        QTest::newRow("equal prices pass") << "钢琴" << 1 << "80" << "80" << "" << "";
        // The leading zeros are allowed, and the quota is saved as the number 7.
        QTest::newRow("no regular price passes") << "钢琴" << 1 << "80" << "" << "007" << "";
        QTest::newRow("a lone point as regular is none") << "钢琴" << 1 << "80" << "." << "" << "";
    }
    void checksInOrder()
    {
        QFETCH(QString, title);
        QFETCH(int, priceType);
        QFETCH(QString, price);
        QFETCH(QString, regular);
        QFETCH(QString, quota);
        QFETCH(QString, message);
        open();
        type("recruit_title_field", title);
        click(QStringLiteral("recruit_price_type_") + QString::number(priceType));
        // The text is sent straight to the field, so this also works in the rows with price type
        // 0, where the amount is hidden.
        type("recruit_activity_price_field", price);
        type("recruit_original_price_field", regular);
        type("recruit_quota_field", quota);
        click(QStringLiteral("recruit_save_button"));
        if (!message.isEmpty()) {
            QTRY_VERIFY(events().contains(QStringLiteral("toast:") + message));
            // Exactly one message, even in the rows that break several rules.
            QCOMPARE(events().filter(QStringLiteral("toast:")).size(), 1);
            // A request sent by mistake would take a moment to arrive, so the count is read only
            // after a wait.
            QTest::qWait(50);
            QCOMPARE(saves(), 0);
            QVERIFY(!page->isClosed());
            QCOMPARE(edit("recruit_title_field")->text(), title);
            return;
        }
        QTRY_COMPARE(saves(), 1);
        const QJsonObject body = savedBody();
        QCOMPARE(body.value(u"activityPrice").toDouble(), 80.0);
        // In the rows that pass, the regular price is "80", empty or a lone point. The last two
        // must arrive as an explicit null: a key left out would give undefined and fail this
        // comparison.
        QCOMPARE(body.value(u"originalPrice"), regular == QLatin1String("80") ? QJsonValue(80.0) : QJsonValue(QJsonValue::Null));
        // The quota of these rows is either empty, which is sent as null, or "007", which is sent
        // as 7.
        QCOMPARE(body.value(u"quota"), quota.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(7));
        // A plain save says nothing about the status.
        QVERIFY(!body.contains(u"status"));
    }

    // A cursor of -1 means that the typed text is the whole case. Otherwise the second text goes
    // in at that position. An amount keeps up to eight digits before the point and two after it,
    // and the quota keeps digits only.
    void amountsAndQuotaKeepOnlyTheirForm_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nine digits") << "recruit_activity_price_field" << "123456789" << -1 << "" << "12345678";
        QTest::newRow("three decimals") << "recruit_original_price_field" << "1.234" << -1 << "" << "1.23";
        // An amount is cut at the first character that doesn't fit. With the "a" at position 2 the
        // text would be "12a3", so the 3 behind it goes as well and "12" is left.
        QTest::newRow("a letter inside") << "recruit_activity_price_field" << "123" << 2 << "a" << "12";
        QTest::newRow("a pasted amount") << "recruit_activity_price_field" << "" << 0 << "99.999元" << "99.99";
        // The quota drops the characters that don't fit and keeps the digits behind them: "0a0-7"
        // becomes "007", where cutting would leave "0".
        QTest::newRow("quota digits") << "recruit_quota_field" << "0a0-7" << -1 << "" << "007";
        QTest::newRow("a pasted quota") << "recruit_quota_field" << "1" << 1 << " 2 人" << "12";
    }
    void amountsAndQuotaKeepOnlyTheirForm()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(QString, inserted);
        QFETCH(QString, shown);
        open();
        click(QStringLiteral("recruit_price_type_1"));
        // The byte array is a temporary that lives until the end of the full statement, so the
        // pointer stays valid for the whole call.
        type(field.toLatin1().constData(), typed);
        if (cursor >= 0) {
            edit(field.toLatin1().constData())->setCursorPosition(cursor);
            // One character goes in as an input method commit, as if typed, and a longer text
            // through insert(), as if pasted. Both have to meet the same filter.
            if (inserted.size() == 1)
                recruitType(edit(field.toLatin1().constData()), inserted);
            else
                edit(field.toLatin1().constData())->insert(inserted);
        }
        QCOMPARE(edit(field.toLatin1().constData())->text(), shown);
    }

    // The price reaches the record only for type 1, the note for types 1 and 2, and the address
    // only for class mode 0. A hidden field still holds its text, so what is sent has to follow
    // the choices and not the fields' contents.
    void hiddenFieldsKeepTheirTextButStopReachingTheRecord_data()
    {
        QTest::addColumn<int>("priceType");
        QTest::addColumn<int>("classMode");
        QTest::addColumn<QJsonValue>("price");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("address");
        QTest::newRow("free") << 0 << 0 << QJsonValue(QJsonValue::Null) << "" << "城东琴房";
        QTest::newRow("consult, online") << 2 << 1 << QJsonValue(QJsonValue::Null) << "含材料费" << "";
        QTest::newRow("fixed") << 1 << 0 << QJsonValue(50.0) << "含材料费" << "城东琴房";
    }
    void hiddenFieldsKeepTheirTextButStopReachingTheRecord()
    {
        QFETCH(int, priceType);
        QFETCH(int, classMode);
        open();
        type("recruit_title_field", QStringLiteral("钢琴"));
        // A fixed price shows the amounts and the note, so everything is filled in before the
        // choices under test hide part of it.
        click(QStringLiteral("recruit_price_type_1"));
        type("recruit_activity_price_field", QStringLiteral("50"));
        type("recruit_original_price_field", QStringLiteral("80"));
        type("recruit_price_note_field", QStringLiteral("含材料费"));
        type("recruit_address_field", QStringLiteral("城东琴房"));
        click(QStringLiteral("recruit_price_type_") + QString::number(priceType));
        click(QStringLiteral("recruit_class_mode_") + QString::number(classMode));
        QCOMPARE(edit("recruit_activity_price_field")->isVisibleTo(page), priceType == 1);
        QCOMPARE(edit("recruit_price_note_field")->isVisibleTo(page), priceType != 0);
        QCOMPARE(edit("recruit_address_field")->isVisibleTo(page), classMode == 0);
        // Back to a fixed price: the amounts typed before show again.
        click(QStringLiteral("recruit_price_type_1"));
        QCOMPARE(edit("recruit_activity_price_field")->text(), QStringLiteral("50"));
        // Back to the choice under test, since the save has to be judged with the fields hidden
        // again.
        click(QStringLiteral("recruit_price_type_") + QString::number(priceType));
        click(QStringLiteral("recruit_save_button"));
        QTRY_COMPARE(saves(), 1);
        QFETCH(QJsonValue, price);
        QFETCH(QString, note);
        QFETCH(QString, address);
        const QJsonObject body = savedBody();
        QCOMPARE(body.value(u"priceType").toInt(), priceType);
        QCOMPARE(body.value(u"activityPrice"), price);
        // toString() gives an empty text for null and for a missing key as well, so the row
        // without a note accepts any of these.
        QCOMPARE(body.value(u"priceNote").toString(), note);
        QCOMPARE(body.value(u"classMode").toInt(), classMode);
        QCOMPARE(body.value(u"address").toString(), address);
    }

    // Goes through the list page twice, first leaving the editor with Back and then saving. The
    // number of list requests tells the two apart: it stays at 1 after Back and becomes 2 after
    // the save, because only a true result makes the list load again.
    void saveClosesWithTrueAndTheListSaysSo()
    {
        auto *list = new RecruitActivityListPage;
        fx->navigator->pushPage(list);
        const QString listPath = RecruitApiService::activityListPath;
        QTRY_COMPARE(fx->f->service->countOf(listPath), 1);
        QTRY_VERIFY(list->findChild<QWidget *>(QStringLiteral("recruitListCreate")));
        recruitClick(list->findChild<QWidget *>(QStringLiteral("recruitListCreate")));
        // The assignment is meant: each retry takes the page on top, and the cast gives null until
        // that page is an editor.
        QTRY_VERIFY(page = qobject_cast<RecruitActivityEditorPage *>(fx->navigator->currentPage()));
        // Back saves nothing and gives nothing.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("appBarBack")), Qt::LeftButton);
        QTRY_COMPARE(fx->navigator->currentPage(), list);
        QTest::qWait(50);
        QCOMPARE(saves(), 0);
        // Still the first load alone, so coming back without a result did not reload the list.
        QCOMPARE(fx->f->service->countOf(listPath), 1);

        recruitClick(list->findChild<QWidget *>(QStringLiteral("recruitListCreate")));
        QTRY_VERIFY(page = qobject_cast<RecruitActivityEditorPage *>(fx->navigator->currentPage()));
        type("recruit_title_field", QStringLiteral("暑期钢琴体验营"));
        click(QStringLiteral("recruit_save_button"));
        // Nothing closes the editor here. It has to close by itself once the save is through.
        QTRY_COMPARE(fx->navigator->currentPage(), list);
        QCOMPARE(saves(), 1);
        // A new record is sent without an id, which is what makes this save create an activity and
        // not update one.
        QVERIFY(!savedBody().contains(u"id"));
        QVERIFY(events().contains(QStringLiteral("loading:保存中...")));
        QTRY_VERIFY(events().contains(QStringLiteral("success:活动已保存")));
        QTRY_COMPARE(fx->f->service->countOf(listPath), 2);
        QCOMPARE(fx->recruit->activities().size(), 1);
        QCOMPARE(fx->recruit->activities().first().value(u"title").toString(), QStringLiteral("暑期钢琴体验营"));
    }

    void aFailedSaveKeepsEveryInput_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("the server's message") << TestService::failure(500, QStringLiteral("活动名称重复")) << "活动名称重复";
        // A failure without a text of its own falls back to the general message, so the user never
        // gets an empty one.
        QTest::newRow("an empty message") << TestService::failure(500, QString()) << "操作失败，请稍后重试";
        // This reply is no failure: it carries a record, but one whose update date can't be read.
        // The save then has to count as failed, with the general message.
        QTest::newRow("an unreadable record")
            << TestService::envelope(QJsonObject{{QStringLiteral("id"), QStringLiteral("a9")}, {QStringLiteral("updateDate"), 1e17}})
            << "操作失败，请稍后重试";
    }
    void aFailedSaveKeepsEveryInput()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, message);
        open();
        type("recruit_title_field", QStringLiteral("钢琴"));
        type("recruit_schedule_field", QStringLiteral("周六 10:00"));
        // The held reply keeps the save under way until releaseHeld(), so the state of the buttons
        // in between can be checked without a race.
        reply.hold = true;
        fx->f->service->script(editorSavePath, reply);
        click(QStringLiteral("recruit_save_button"));
        QTRY_COMPARE(fx->f->service->heldCount(), 1);
        // Both actions wait for the save.
        QVERIFY(!find<QPushButton>(QStringLiteral("recruit_save_button"))->isEnabled());
        QVERIFY(!find<QPushButton>(QStringLiteral("recruit_publish_button"))->isEnabled());
        fx->f->service->releaseHeld();
        QTRY_VERIFY2(events().contains(QStringLiteral("error:") + message), qPrintable(events().join(u' ')));
        QVERIFY(!page->isClosed());
        // The buttons must come back after a failure, or the user could not try again with the
        // input that was kept.
        QVERIFY(find<QPushButton>(QStringLiteral("recruit_save_button"))->isEnabled());
        QCOMPARE(edit("recruit_title_field")->text(), QStringLiteral("钢琴"));
        QCOMPARE(edit("recruit_schedule_field")->text(), QStringLiteral("周六 10:00"));
        // The page is still creating. The unreadable record did carry the id "a9", and even that
        // must not turn the form into an edit.
        QCOMPARE(barTitle(), QStringLiteral("创建招生活动"));
    }

    // An ended session offers the sign-in reminder as on every screen; the form stays as typed.
    void anEndedSessionOffersSignInAndKeepsTheForm()
    {
        // The reminder is an app dialog, and the fixture doesn't install those, so this test does
        // it before anything can ask for one.
        AppDialog::install();
        open();
        type("recruit_title_field", QStringLiteral("钢琴"));
        type("recruit_schedule_field", QStringLiteral("周六 10:00"));
        // This code has to drop the token and bring up the sign-in reminder in place of the usual
        // error message, which the check for "error:" below confirms.
        fx->f->service->script(editorSavePath, TestService::failure(10020, QStringLiteral("登录已失效，请重新登录")));
        click(QStringLiteral("recruit_save_button"));
        QTRY_VERIFY(PageRequest::isLoginDialogShowing());
        QTRY_COMPARE(fx->f->token(), QString());
        QVERIFY2(!events().join(u' ').contains(QStringLiteral("error:")), qPrintable(events().join(u' ')));
        QVERIFY(!page->isClosed());
        QCOMPARE(edit("recruit_title_field")->text(), QStringLiteral("钢琴"));
        QTRY_VERIFY(fx->window->findChild<QPushButton *>(QStringLiteral("appDialogCancel")));
        // Refusing to sign in closes only the reminder. The editor beneath stays open with its
        // text.
        recruitClick(fx->window->findChild<QPushButton *>(QStringLiteral("appDialogCancel")));
        QTRY_VERIFY(!PageRequest::isLoginDialogShowing());
        QCOMPARE(edit("recruit_title_field")->text(), QStringLiteral("钢琴"));
    }

    // Publishing is a save, then a publish request with the id the save returned, then the poster
    // page on top of the editor. The editor stays open under the poster and closes, with the same
    // true as a plain save, only when the poster does.
    void publishOpensThePosterAndItsCloseClosesTheEditor()
    {
        open();
        type("recruit_title_field", QStringLiteral("暑期钢琴体验营"));
        click(QStringLiteral("recruit_publish_button"));
        QTRY_VERIFY(qobject_cast<RecruitActivityPosterPage *>(fx->navigator->currentPage()));
        // The whole list is compared, so a further loading message or a different order fails as
        // well.
        QCOMPARE(events().filter(QStringLiteral("loading:")),
                 (QStringList{QStringLiteral("loading:保存中..."), QStringLiteral("loading:生成小程序码...")}));
        const QString id = fx->recruit->activities().first().value(u"id").toString();
        QCOMPARE(fx->f->service->lastBody(editorPublishPath).value(u"activityId").toString(), id);
        // The poster is showing, but the editor hasn't given its result yet.
        QVERIFY(!resultSeen);
        fx->navigator->currentPage()->close();
        QTRY_VERIFY(resultSeen);
        QCOMPARE(result, QVariant(true));
    }

    // The first press saves but fails to publish, so the activity already exists. The page has to
    // keep its id, or the second press would create the activity again. Two presses therefore give
    // two saves but a single stored activity, which carries the second title.
    void aFailedPublishKeepsTheSavedIdForTheNextPress()
    {
        open();
        type("recruit_title_field", QStringLiteral("暑期钢琴体验营"));
        // One failure is scripted for one request, and the second press gets the service's normal
        // answer.
        fx->f->service->script(editorPublishPath, TestService::failure(500, QStringLiteral("小程序码生成失败")));
        click(QStringLiteral("recruit_publish_button"));
        QTRY_VERIFY(events().contains(QStringLiteral("error:小程序码生成失败")));
        QVERIFY(!page->isClosed());
        // The title changes from creating to editing, which is the visible sign that the page took
        // over the saved id.
        QTRY_COMPARE(barTitle(), QStringLiteral("编辑招生活动"));
        const QString id = fx->recruit->activities().first().value(u"id").toString();
        type("recruit_title_field", QStringLiteral("暑期钢琴营"));
        click(QStringLiteral("recruit_publish_button"));
        QTRY_VERIFY(qobject_cast<RecruitActivityPosterPage *>(fx->navigator->currentPage()));
        QCOMPARE(saves(), 2);
        // The second save names the id from the first one, so it updates that record.
        QCOMPARE(savedBody().value(u"id").toString(), id);
        QCOMPARE(fx->recruit->activities().size(), 1);
        QCOMPARE(fx->recruit->activity(id).value(u"title").toString(), QStringLiteral("暑期钢琴营"));
        // Publishing has moved the stored activity on to status 1, although the page never sent a
        // status with a save.
        QCOMPARE(fx->recruit->activity(id).value(u"status").toInt(), 1);
        fx->navigator->currentPage()->close();
        QTRY_VERIFY(resultSeen);
    }

    void theLivePreviewAndBothLayouts()
    {
        open();
        QVERIFY(page->isWideLayout());
        QVERIFY(find(QStringLiteral("recruit_activity_editor_wide_layout"))->isVisible());
        type("recruit_title_field", QStringLiteral("暑期钢琴"));
        QCOMPARE(preview()->shownTitle(), QStringLiteral("暑期钢琴"));
        // The fixture opens the window 1000 wide and the layouts change at 900, so 700 is well on
        // the narrow side.
        fx->window->resize(700, 760);
        QTRY_VERIFY(!page->isWideLayout());
        QVERIFY(find(QStringLiteral("recruit_activity_editor_narrow_layout"))->isVisible());
        // One form: what was typed stays across the change.
        QCOMPARE(edit("recruit_title_field")->text(), QStringLiteral("暑期钢琴"));
        recruitType(edit("recruit_title_field"), QStringLiteral("营"));
        // preview() now looks in the narrow layout, so this shows that its cover follows the
        // typing just as the wide one did.
        QCOMPARE(preview()->shownTitle(), QStringLiteral("暑期钢琴营"));
    }

    // Follows the cover from a template to an uploaded picture and then through two incomplete
    // upload replies. Each step builds on the cover the one before it left.
    void coverTemplatesAndUpload()
    {
        open();
        auto *music = find(QStringLiteral("recruit_cover_template_music"));
        recruitClick(music);
        QCOMPARE(preview()->templateId(), QStringLiteral("music"));
        QCOMPARE(music->accessibleDescription(), QStringLiteral("已选"));

        // A picture wider than the cover's limit goes up re-encoded, never wider.
        picker->paths.enqueue(writePicture(QStringLiteral("cover.png"), QSize(2400, 1350)));
        click(QStringLiteral("recruit_cover_upload"));
        QTRY_COMPARE(find<QPushButton>(QStringLiteral("recruit_cover_upload"))->text(), QStringLiteral("更换自定义封面"));
        // The limits are part of the page's request to the picker: the 2400 by 1350 picture is to
        // go up no wider than 1920.
        QCOMPARE(picker->asked.first().maxWidth, 1920);
        QCOMPARE(picker->asked.first().quality, 88);
        QVERIFY(events().contains(QStringLiteral("loading:上传封面中...")));
        QCOMPARE(fx->recruit->files().size(), 1);
        // Decodes what reached the service, so the width is checked on the bytes that were sent
        // and not on the request.
        const QImage sent = QImage::fromData(fx->recruit->files().cbegin().value(), "JPEG");
        QCOMPARE(sent.width(), 1920);
        // A custom picture takes the place of the template, which must no longer be marked as
        // chosen.
        QCOMPARE(music->accessibleDescription(), QString());
        QTRY_VERIFY(preview()->showsPicture());

        // Without "previewUrl" the cover's own address shows; without "coverUrl" the save refuses.
        fx->f->service->script(RecruitApiService::coverUploadPath,
                               TestService::envelope(QJsonObject{{QStringLiteral("coverUrl"), fx->recruit->fileUrl(QStringLiteral("c9"))}}));
        picker->paths.enqueue(writePicture(QStringLiteral("small.png"), QSize(300, 200)));
        click(QStringLiteral("recruit_cover_upload"));
        QTRY_COMPARE(page->logic()->previewUrl(), fx->recruit->fileUrl(QStringLiteral("c9")));
        fx->f->service->script(RecruitApiService::coverUploadPath, TestService::envelope(QJsonObject{}));
        picker->paths.enqueue(writePicture(QStringLiteral("small.png"), QSize(300, 200)));
        click(QStringLiteral("recruit_cover_upload"));
        // The reply had no address, so the page ends up without one and doesn't keep the address
        // of the upload before. The cover still counts as custom, and that is why the save asks
        // for a picture.
        QTRY_VERIFY(page->logic()->activity().coverUrl.isEmpty());
        type("recruit_title_field", QStringLiteral("钢琴"));
        click(QStringLiteral("recruit_save_button"));
        QTRY_VERIFY(events().contains(QStringLiteral("toast:请选择自定义封面")));
        QCOMPARE(saves(), 0);
    }

    // Tries a file that is no picture, an upload the service refuses and a cancelled pick, one
    // after the other. The template chosen at the start has to survive all three.
    void aRefusedOrFailedPickChangesNothing()
    {
        open();
        recruitClick(find(QStringLiteral("recruit_cover_template_art")));
        // The name ends in .png but the content is plain text, so the file can be refused only by
        // reading it and not by its name.
        QFile text(dir.filePath(QStringLiteral("notes.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        picker->paths.enqueue(text.fileName());
        click(QStringLiteral("recruit_cover_upload"));
        QTRY_VERIFY(events().contains(QStringLiteral("error:所选文件不是可用的图片")));
        fx->f->service->script(RecruitApiService::coverUploadPath, TestService::failure(413, QStringLiteral("图片太大")));
        picker->paths.enqueue(writePicture(QStringLiteral("cover.png"), QSize(300, 200)));
        click(QStringLiteral("recruit_cover_upload"));
        // The picture is encoded again before it is sent: slow under the sanitizers.
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("error:图片太大")), 20000);
        // Cancelled: nothing at all.
        const int shown = int(events().size());
        // The queue is empty by now, so the picker answers as cancelled.
        click(QStringLiteral("recruit_cover_upload"));
        QTest::qWait(50);
        QCOMPARE(events().size(), shown);
        // Type 0 with the "art" template is the state from before the first pick, so no failed
        // attempt left the cover half changed to a custom one.
        QCOMPARE(page->logic()->activity().coverType, 0);
        QCOMPARE(page->logic()->activity().coverTemplate, QStringLiteral("art"));
        QCOMPARE(find<QPushButton>(QStringLiteral("recruit_cover_upload"))->text(), QStringLiteral("上传自定义封面"));
    }

    // The clock stands at 2026-03-01 10:00 and the calendar runs from that day to 2029-01-01.
    // Without a deadline the pickers open seven days ahead at the clock's time. A stored date
    // outside the range moves to its nearer end and keeps its time of day: 2031-05-01 09:00
    // becomes 2029-01-01 09:00.
    void deadlinePickers_data()
    {
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QString>("untouched");
        QTest::newRow("none: a week ahead") << QDateTime() << "2026-03-08 10:00";
        QTest::newRow("past: today") << QDateTime(QDate(2026, 2, 1), QTime(9, 0)) << "2026-03-01 09:00";
        QTest::newRow("beyond the range: its end") << QDateTime(QDate(2031, 5, 1), QTime(9, 0)) << "2029-01-01 09:00";
        QTest::newRow("ahead: itself") << QDateTime(QDate(2026, 4, 2), QTime(9, 0)) << "2026-04-02 09:00";
    }
    void deadlinePickers()
    {
        QFETCH(QDateTime, stored);
        QFETCH(QString, untouched);
        RecruitActivity activity = editorActivity({{QStringLiteral("title"), QStringLiteral("钢琴")}});
        // An invalid date stands for no deadline in the table, and the record's optional is then
        // left empty.
        if (stored.isValid())
            activity.signupDeadline = stored;
        open(activity);
        const auto deadlineText = [this] { return find<QLabel>(QStringLiteral("recruit_deadline_text"))->text(); };
        QCOMPARE(deadlineText(), stored.isValid() ? QStringLiteral("报名截止：") + recruitDateText(stored, true)
                                                  : QStringLiteral("报名截止：不限"));
        // There is something to clear only while a deadline is set.
        QCOMPARE(find(QStringLiteral("recruit_deadline_clear"))->isVisibleTo(page), stored.isValid());
        // Goes through the date sheet and returns with the time sheet open, so the caller decides
        // whether to confirm or cancel it. Without a date, the day the calendar opened on is
        // confirmed as it stands.
        const auto pickDate = [this](std::optional<QDate> date) {
            click(QStringLiteral("recruit_deadline_set"));
            QTRY_VERIFY(fx->sheet());
            auto *calendar = fx->sheet()->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
            QCOMPARE(calendar->minimumDate(), QDate(2026, 3, 1));
            QCOMPARE(calendar->maximumDate(), QDate(2029, 1, 1));
            if (date) {
                calendar->setSelectedDate(*date);
                // Selecting a date from code doesn't send clicked(), so the signal a mouse click
                // would give is sent by hand.
                Q_EMIT calendar->clicked(*date);
            }
            recruitClick(fx->sheet()->findChild<QPushButton *>(QStringLiteral("pickerDone")));
            // The time sheet follows the date sheet, and both count as the current sheet. Waiting
            // for the hour wheel makes sure that it is the second one.
            QTRY_VERIFY(fx->sheet() && fx->sheet()->findChild<WheelPicker *>(QStringLiteral("hourWheel")));
        };

        // Both pickers confirmed untouched: where they opened, inside the range.
        pickDate(std::nullopt);
        // The expected hour is cut from the expected text: "2026-03-08 10:00" gives "10:00" and
        // then "10".
        QCOMPARE(fx->sheet()->findChild<WheelPicker *>(QStringLiteral("hourWheel"))->currentText(),
                 untouched.right(5).left(2));
        recruitClick(fx->sheet()->findChild<QPushButton *>(QStringLiteral("pickerDone")));
        QTRY_COMPARE(deadlineText(), QStringLiteral("报名截止：") + untouched);

        // Cancelling the time keeps the deadline.
        pickDate(QDate(2026, 3, 5));
        recruitClick(fx->sheet()->findChild<QPushButton *>(QStringLiteral("pickerCancel")));
        QTRY_VERIFY(!fx->sheet());
        // The date had already been confirmed as 5 March, but it takes effect only together with a
        // time.
        QCOMPARE(deadlineText(), QStringLiteral("报名截止：") + untouched);

        // A date, then a time.
        pickDate(QDate(2026, 3, 5));
        auto *hours = fx->sheet()->findChild<WheelPicker *>(QStringLiteral("hourWheel"));
        // The deadline confirmed above has the hour 10 in the first row and 09 in the others, so
        // the loop goes up until it meets 09 and doesn't count key presses.
        while (hours->currentText() != QLatin1String("09"))
            QTest::keyClick(hours, Qt::Key_Up);
        // One key down moves the minutes from 00 to 05, so the wheel goes in steps of five.
        QTest::keyClick(fx->sheet()->findChild<WheelPicker *>(QStringLiteral("minuteWheel")), Qt::Key_Down);
        recruitClick(fx->sheet()->findChild<QPushButton *>(QStringLiteral("pickerDone")));
        QTRY_COMPARE(deadlineText(), QStringLiteral("报名截止：2026-03-05 09:05"));

        click(QStringLiteral("recruit_deadline_clear"));
        QCOMPARE(deadlineText(), QStringLiteral("报名截止：不限"));
        QVERIFY(!find(QStringLiteral("recruit_deadline_clear"))->isVisibleTo(page));
        // Clearing works at once, without a sheet, and leaves the record with no deadline at all
        // and not with an invalid date.
        QVERIFY(!page->logic()->activity().signupDeadline);
    }
};

KESTROVA_TEST_MAIN(TestRecruitActivityEditor)
#include "tst_recruit_activity_editor.moc"
