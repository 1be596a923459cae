// The teacher page against the test service: loading both parts, the form and its checks,
// the media grid with its limits, badges and broken pictures, and adding media: consent first,
// then a silent save, then the picker (whose refusals and re-encoding come from MediaPicker),
// then the upload and its review outcome; deleting media.
#include "test_registry.h"
#include "core/app/recruit_prefs.h"
#include "core/service/recruit_api_service.h"
#include "recruit_fixture.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/media_picker.h"
#include "ui/recruit/recruit_media_tile.h"
#include "ui/recruit/recruit_teacher_profile_page.h"
#include "ui/widgets/toggle_switch.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QQueue>
#include <QTemporaryDir>

namespace {
// Hands out the queued paths, nothing (cancelled) once they are used up.
class RecruitProfileTestPicker : public MediaPicker {
public:
    // Taken from the front, one per pick; a path still queued after a pick that never opened
    // serves the next one.
    QQueue<QString> paths;
    // Grows by one per opened picker, cancelled or not, so its size tells whether a click got as
    // far as choosing.
    QList<Request> asked;

protected:
    // Replaces just the choosing of a file. What happens to the chosen path afterwards is left to
    // the base class, which is why real files on disk are queued here.
    QCoro::Task<std::optional<QString>> choose(Request request) override
    {
        // Recorded before the queue is read, so that a cancelled pick is counted too.
        asked.append(request);
        const QString path = paths.isEmpty() ? QString() : paths.dequeue();
        // An empty path means cancelled, whether the queue had run out or an empty string was
        // queued.
        co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
};
} // namespace

using namespace Qt::StringLiterals;

// Drives the page through its widgets and compares three sides: what the widgets show, which
// requests reached the test service, and what the overlay was told. The fixture, picker, directory
// and page pointer are shared by the helpers and set up afresh by init(), so request counts start
// at zero in each test and run on across pages opened within it.
class TestRecruitTeacherProfile : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitFixture> fx;
    // Shared with the service locator; the test keeps its own handle to queue paths and read the
    // requests.
    std::shared_ptr<RecruitProfileTestPicker> picker;
    // Holds the files offered to the picker. It must outlive the pick and the upload; replacing it
    // in the next init() deletes the directory.
    std::unique_ptr<QTemporaryDir> files;
    // Turns null when the page is destroyed, which is how the tests see that a closed page is
    // really gone.
    QPointer<RecruitTeacherProfilePage> page;
    // Written without a leading slash or service prefix, so full request paths are matched with
    // endsWith().
    const QString savePath = QStringLiteral("recruit/profile/save");
    const QString uploadPath = QStringLiteral("recruit/media/upload");

    // Returns once loading has ended, which a failed load does as well, so the caller has to check
    // which view is up. Of no use while a reply is held: the wait would run out.
    void openPage()
    {
        page = new RecruitTeacherProfilePage;
        fx->navigator->pushPage(page);
        QTRY_VERIFY(!page->isLoading());
    }
    // Looks up by type and object name together; a right name with the wrong type gives null. Line
    // edits are the default, other widgets need the type spelled out.
    template <class T = QLineEdit>
    T *field(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    // Cleared first, because insert() adds at the cursor and would keep the loaded name.
    void setName(const QString &name)
    {
        field("recruitProfileName")->clear();
        field("recruitProfileName")->insert(name);
    }
    // Null when the grid offers no such tile; the limit tests take that null as "may not add".
    QWidget *addTile(const char *name) const { return page->findChild<QWidget *>(QLatin1String(name)); }
    // Searched anew on each call, so don't keep the list over an add or a delete. The tests index
    // it in the order in which the media was added.
    QList<RecruitMediaTile *> tiles() const { return page->findChildren<RecruitMediaTile *>(); }
    // Counts the requests since init(), not since the current page was opened.
    int count(const QString &path) const { return fx->f->service->countOf(path); }
    // Writes a plain picture and returns its path. The name comes from width and format only: 120
    // x 100 gives p120.png, and a second picture of the same width would overwrite it.
    QString picture(int width, int height, const char *format = "PNG")
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = files->filePath(QStringLiteral("p%1.%2").arg(width).arg(QString::fromLatin1(format).toLower()));
        image.save(path, format);
        return path;
    }
    // Writes the bytes as they are, so name and content may disagree on purpose. The file is
    // closed when the function returns, so the content is on disk before the path is used.
    QString fileOf(const QByteArray &content, const QString &name)
    {
        const QString path = files->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
    // The profile with the name set and, when wanted, consent given.
    void seedProfile(bool consent)
    {
        // Replaces the whole stored profile; fields not named here are absent from it, not left
        // over.
        fx->recruit->profile() = {{QStringLiteral("displayName"), QStringLiteral("林老师")},
                                  {QStringLiteral("mediaConsent"), consent ? 1 : 0}};
    }

private Q_SLOTS:
    // Runs before each test function and each data row. The picker has to be registered before a
    // page asks for one.
    void init()
    {
        fx = std::make_unique<RecruitFixture>();
        picker = std::make_shared<RecruitProfileTestPicker>();
        ServiceLocator::instance().put<MediaPicker>(picker);
        files = std::make_unique<QTemporaryDir>();
    }
    // Undoes init() for what outlives a test: the dialog's test state and the service locator are
    // global, so an unused answer or the old picker would leak into the next test.
    void cleanup()
    {
        AppDialog::resetForTesting();
        ServiceLocator::instance().remove<MediaPicker>();
        fx.reset();
        // Destroying the fixture must have taken the page with it; a page still alive here would
        // run on into the next test.
        QVERIFY(!page);
    }

    void loadingFillsTheFormAndSavingReadsBack()
    {
        // The zero years are there to be shown as an empty field. Wechat visibility and consent
        // are left out, and must come up as off.
        fx->recruit->profile() = {{QStringLiteral("displayName"), QStringLiteral("林老师钢琴")},
                                  {QStringLiteral("specialty"), QStringLiteral("考级")},
                                  {QStringLiteral("teachingYears"), 0},
                                  {QStringLiteral("phone"), QStringLiteral("13800000000")},
                                  {QStringLiteral("showPhone"), 1}};
        // Both parts are asked at once; the bar's "保存" waits for the load.
        TestService::Reply held = TestService::envelope(fx->recruit->profile());
        // Keeps the profile reply back while the media list is answered normally, so one part
        // arrives long before the other.
        held.hold = true;
        // A scripted reply serves one request; the page opened later in this test gets the stored
        // profile again.
        fx->f->service->script(QStringLiteral("recruit/profile"), held);
        // openPage() can't be used here, since it waits for the end of a load that is being held.
        page = new RecruitTeacherProfilePage;
        fx->navigator->pushPage(page);
        // The list is requested although the profile is still unanswered, so the two requests
        // don't wait for each other.
        QTRY_COMPARE(count(QStringLiteral("recruit/media/list")), 1);
        // Time for the list reply to be handled; even then the page has to count as loading.
        QTest::qWait(50);
        QVERIFY(page->isLoading());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("recruitProfileBarSave"))->isEnabled());
        // Wait until the request is parked at the service, so that there is something to release.
        QTRY_COMPARE(fx->f->service->heldCount(QStringLiteral("recruit/profile")), 1);
        fx->f->service->releaseHeld();
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("recruitProfileBarSave"))->isEnabled());
        QCOMPARE(field("recruitProfileName")->text(), QStringLiteral("林老师钢琴"));
        QCOMPARE(field("recruitProfileSpecialty")->text(), QStringLiteral("考级"));
        // A stored 0 reads as "not given" and is shown as nothing, not as "0".
        QCOMPARE(field("recruitProfileYears")->text(), QString());
        QVERIFY(field<ToggleSwitch>("recruitProfileShowPhone")->isChecked());
        QVERIFY(!field<ToggleSwitch>("recruitProfileShowWechat")->isChecked());
        QVERIFY(!field<QCheckBox>("recruitProfileConsent")->isChecked());

        // Digits only in the years.
        QTest::keyClicks(field("recruitProfileYears"), QStringLiteral("1x2"));
        // Typed key by key: 1 is taken, x refused, 2 taken, which leaves 12.
        QCOMPARE(field("recruitProfileYears")->text(), QStringLiteral("12"));
        field("recruitProfileRegion")->insert(QStringLiteral("上海·浦东"));
        field<QPlainTextEdit>("recruitProfileIntro")->setPlainText(QStringLiteral("十年教学"));
        QTest::keyClicks(field("recruitProfileWechat"), QStringLiteral("lin-piano"));
        recruitClick(field<ToggleSwitch>("recruitProfileShowWechat"));
        recruitClick(page->findChild<QPushButton *>(QStringLiteral("recruitProfileSave")));
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("success:资料已保存")));
        QVERIFY(fx->f->overlay->events.contains(QStringLiteral("loading:保存中...")));
        // toInt() gives 0 for a JSON text, so 12 and 1 also prove that years and switches are sent
        // as numbers.
        const QJsonObject body = fx->f->service->lastBody(savePath);
        QCOMPARE(body.value(u"teachingYears").toInt(), 12);
        QCOMPARE(body.value(u"showWechat").toInt(), 1);
        QCOMPARE(body.value(u"mediaConsent").toInt(), 0);

        // Read back by a fresh page; an emptied years field is stored as 0.
        page->close();
        // Closing doesn't destroy the page at once. The shared pointer is reused by openPage(), so
        // the old page has to be gone first.
        QTRY_VERIFY(!page);
        openPage();
        QCOMPARE(field("recruitProfileYears")->text(), QStringLiteral("12"));
        QCOMPARE(field("recruitProfileRegion")->text(), QStringLiteral("上海·浦东"));
        QCOMPARE(field<QPlainTextEdit>("recruitProfileIntro")->toPlainText(), QStringLiteral("十年教学"));
        QVERIFY(field<ToggleSwitch>("recruitProfileShowWechat")->isChecked());
        field("recruitProfileYears")->clear();
        recruitClick(page->findChild<QPushButton *>(QStringLiteral("recruitProfileBarSave")));
        // One save from the first page and one from this page, through the bar button this time.
        QTRY_COMPARE(count(savePath), 2);
        QTRY_COMPARE(fx->recruit->profile().value(u"teachingYears").toInt(), 0);
    }

    // Each row names one toast; the checks run in the order name, phone, wechat.
    void theFormIsCheckedBeforeSaving_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("publicPhone");
        QTest::addColumn<bool>("publicWechat");
        QTest::addColumn<QString>("toast");
        // Three spaces are not empty but must still be refused, so the name is judged without its
        // blanks.
        QTest::newRow("blank name") << "   " << false << false << "请填写老师或机构名称";
        // Both switches are on and neither contact is filled in, yet just the phone toast is
        // expected: the phone check comes before the wechat one.
        QTest::newRow("public phone without one") << "林老师" << true << true << "公开电话前请先填写联系电话";
        QTest::newRow("public wechat without one") << "林老师" << false << true << "公开微信前请先填写微信号";
    }
    void theFormIsCheckedBeforeSaving()
    {
        QFETCH(QString, name);
        QFETCH(bool, publicPhone);
        QFETCH(bool, publicWechat);
        QFETCH(QString, toast);
        openPage();
        setName(name);
        if (publicPhone)
            recruitClick(field<ToggleSwitch>("recruitProfileShowPhone"));
        if (publicWechat)
            recruitClick(field<ToggleSwitch>("recruitProfileShowWechat"));
        // Blanks are no phone.
        QTest::keyClicks(field("recruitProfilePhone"), QStringLiteral("  "));
        recruitClick(page->findChild<QPushButton *>(QStringLiteral("recruitProfileSave")));
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("toast:") + toast));
        // Exactly one toast: the first failed check ends the save instead of listing further
        // faults.
        QCOMPARE(fx->f->overlay->events.filter(QStringLiteral("toast:")).size(), 1);
        // That nothing is sent can't be polled for, so leave time for a stray request before
        // counting.
        QTest::qWait(50);
        QCOMPARE(count(savePath), 0);
    }

    void aFailedLoadShowsItsMessageAndRetries()
    {
        // Just the media list fails while the profile loads well; one failed part is enough to put
        // the whole page into the error view.
        fx->f->service->script(QStringLiteral("recruit/media/list"), TestService::failure(500, QStringLiteral("素材服务维护中")));
        openPage();
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("recruitProfileErrorText"))->text(), QStringLiteral("素材服务维护中"));
        QVERIFY(!field("recruitProfileName")->isVisible());
        // Stored after the failed load, so the name seen below can come only from the profile
        // being asked for again.
        seedProfile(false);
        // The scripted failure is used up, so this round is answered normally.
        recruitClick(page->findChild<QPushButton *>(QStringLiteral("recruitProfileErrorRetry")));
        QTRY_VERIFY(field("recruitProfileName")->isVisible());
        QCOMPARE(field("recruitProfileName")->text(), QStringLiteral("林老师"));

        // A failed save keeps what was typed.
        setName(QStringLiteral("林老师工作室"));
        // The failure brings no message of its own, so the general wording is expected.
        fx->f->service->script(savePath, TestService::failure(500, QString()));
        recruitClick(page->findChild<QPushButton *>(QStringLiteral("recruitProfileSave")));
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("操作失败，请稍后重试")));
        QCOMPARE(field("recruitProfileName")->text(), QStringLiteral("林老师工作室"));
    }

    // A profile reply that holds no record is a failed load: the error view, and nothing can
    // store the blank form over the profile the service keeps.
    void anUnreadableProfileIsAFailureAndNeverSaved_data()
    {
        // The rows are a null, a text and a boolean: valid JSON, but none of them an object to
        // fill the form from.
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("text") << QJsonValue(u"ok"_s);
        QTest::newRow("false") << QJsonValue(false);
    }
    void anUnreadableProfileIsAFailureAndNeverSaved()
    {
        QFETCH(QJsonValue, data);
        // The service keeps a named profile with consent, so a blank form stored over it would
        // show in the last comparison.
        seedProfile(true);
        fx->f->service->script(QStringLiteral("recruit/profile"), TestService::envelope(data));
        openPage();
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("recruitProfileErrorText"))->isVisible());
        QVERIFY(!field("recruitProfileName")->isVisible());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("recruitProfileBarSave"))->isEnabled());
        // Queued so that a pick which wrongly went on would have a real file to upload and be
        // caught by the upload count.
        picker->paths.enqueue(picture(200, 100));
        // Called directly, because the form is hidden and its button disabled. Awaiting both calls
        // to their end makes the counts below final without a pause.
        TestEnv::await(page->pickMedia(0));
        QVERIFY(!TestEnv::await(page->save(false)));
        QCOMPARE(count(savePath), 0);
        QCOMPARE(count(uploadPath), 0);
        QCOMPARE(fx->recruit->profile().value(u"displayName").toString(), u"林老师"_s);
    }

    void theGridShowsItsLimitsBadgesAndBrokenPictures()
    {
        seedProfile(true);
        // Points at the test service itself, so the picture fails by a reply from there and needs
        // no outside network.
        const QString broken = fx->f->service->baseUrl() + QStringLiteral("recruit/no-such-file");
        // The three entries cover the badge states: status 1 is shown as approved, 2 as rejected
        // and 0 as in review.
        fx->recruit->addMedia({{QStringLiteral("mediaType"), 0}, {QStringLiteral("mediaUrl"), broken},
                               {QStringLiteral("auditStatus"), 1}});
        // A video without a URL: its tile shows the length as text instead of a picture.
        fx->recruit->addMedia({{QStringLiteral("mediaType"), 1}, {QStringLiteral("durationSeconds"), 45},
                               {QStringLiteral("auditStatus"), 2}});
        fx->recruit->addMedia({{QStringLiteral("mediaType"), 0}, {QStringLiteral("mediaUrl"), fx->recruit->fileUrl(QStringLiteral("x"))},
                               {QStringLiteral("auditStatus"), 0}});
        openPage();
        QCOMPARE(tiles().size(), 3);
        // Polled, as the failure is known only after the picture request has been answered.
        QTRY_COMPARE(tiles().at(0)->placeholderText(), QStringLiteral("图片加载失败"));
        QCOMPARE(tiles().at(0)->findChild<QLabel *>(QStringLiteral("recruitMediaBadge"))->text(), QStringLiteral("已通过"));
        QVERIFY(tiles().at(0)->findChild<QPushButton *>(QStringLiteral("recruitMediaDelete"))->isVisible());
        QCOMPARE(tiles().at(1)->placeholderText(), QStringLiteral("45秒视频"));
        QCOMPARE(tiles().at(1)->findChild<QLabel *>(QStringLiteral("recruitMediaBadge"))->text(), QStringLiteral("未通过"));
        QTRY_VERIFY(tiles().at(2)->hasImage());
        QCOMPARE(tiles().at(2)->findChild<QLabel *>(QStringLiteral("recruitMediaBadge"))->text(), QStringLiteral("审核中"));
        QVERIFY(addTile("recruitMediaAddImage"));
        QVERIFY(addTile("recruitMediaAddVideo"));
        // Square tiles, three a row.
        QTRY_COMPARE(tiles().at(0)->width(), tiles().at(0)->height());
        // The same y means the second tile sits beside the first, not below it.
        QCOMPARE(tiles().at(1)->y(), tiles().at(0)->y());
        // Media added straight to the service is not announced to an open page, so a new page has
        // to load the list.
        page->close();
        QTRY_VERIFY(!page);

        // Nine pictures: no more pictures, videos still; three videos as well: only media.
        for (int i = 0; i < 7; ++i)
            fx->recruit->addMedia({{QStringLiteral("mediaType"), 0}, {QStringLiteral("mediaUrl"), broken}});
        // Two pictures from above and seven more make nine, the picture limit; one video of three
        // still leaves room for videos.
        openPage();
        QVERIFY(!addTile("recruitMediaAddImage"));
        QVERIFY(addTile("recruitMediaAddVideo"));
        page->close();
        QTRY_VERIFY(!page);
        for (int i = 0; i < 2; ++i)
            fx->recruit->addMedia({{QStringLiteral("mediaType"), 1}});
        openPage();
        // Nine pictures and three videos: both limits are reached, and neither add tile is left.
        QCOMPARE(tiles().size(), 12);
        QVERIFY(!addTile("recruitMediaAddImage"));
        QVERIFY(!addTile("recruitMediaAddVideo"));
    }

    void consentComesFirstThenASilentSave()
    {
        seedProfile(false);
        openPage();
        // Wider than the 1920 limit on purpose. The cancelled attempt must not use it up, as the
        // confirmed one uploads it.
        picker->paths.enqueue(picture(2400, 1200));
        // The upload further down is to come back rejected.
        fx->recruit->scriptAuditStatuses({2});

        // "取消" stores nothing and opens no picker.
        AppDialog::setNextAnswerForTesting(false);
        recruitClick(addTile("recruitMediaAddImage"));
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(AppDialog::shownForTesting().first().title, QStringLiteral("公开素材授权确认"));
        QCOMPARE(AppDialog::shownForTesting().first().confirmText.value_or(QString()), QStringLiteral("我已确认"));
        // Neither a save nor a picker may follow; give either one time to show up before checking.
        QTest::qWait(100);
        QCOMPARE(count(savePath), 0);
        QVERIFY(picker->asked.isEmpty());
        QVERIFY(!field<QCheckBox>("recruitProfileConsent")->isChecked());

        // Confirmed: the whole profile with consent is stored before the picker opens.
        AppDialog::setNextAnswerForTesting(true);
        // Changed but not saved by hand: finding this name in the store proves that the whole form
        // goes along, not just the consent flag.
        setName(QStringLiteral("林老师工作室"));
        recruitClick(addTile("recruitMediaAddImage"));
        QTRY_COMPARE(count(uploadPath), 1);
        QVERIFY(field<QCheckBox>("recruitProfileConsent")->isChecked());
        QCOMPARE(fx->recruit->profile().value(u"mediaConsent").toInt(), 1);
        QCOMPARE(fx->recruit->profile().value(u"displayName").toString(), QStringLiteral("林老师工作室"));
        // Counts alone can't show which came first, so the order is read from the service's
        // request log.
        QStringList order;
        for (const TestService::Request &request : fx->f->service->requests())
            if (request.path.endsWith(savePath) || request.path.endsWith(uploadPath))
                order << request.path.section(QLatin1Char('/'), -2);
        QCOMPARE(order, (QStringList{u"profile/save"_s, u"media/upload"_s}));
        // The save was a step on the way to the upload, so the user gets no message of its own for
        // it.
        QVERIFY(!fx->f->overlay->events.contains(QStringLiteral("success:资料已保存")));
        QCOMPARE(picker->asked.size(), 1);
        QCOMPARE(picker->asked.first().maxWidth, 1920);
        QCOMPARE(picker->asked.first().quality, 88);

        // What went up is the picture re-encoded, no wider than 1920.
        const QByteArray stored = fx->recruit->files().value(fx->recruit->media().last().value(u"id").toString());
        QBuffer buffer;
        buffer.setData(stored);
        // The reader opens the buffer itself and takes format and size from the data, not from a
        // file name.
        QImageReader reader(&buffer);
        // The picked file was a PNG, so a JPEG here proves that it was encoded again.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // 2400 x 1200 scaled to a width of 1920 is a factor of 0.8, so the height becomes 960 and
        // the proportions hold.
        QCOMPARE(reader.size(), QSize(1920, 960));

        // Rejected in review: said, and the tile stays, marked.
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("素材未通过内容审核，请更换后重试")));
        QVERIFY(fx->f->overlay->events.contains(QStringLiteral("loading:上传图片中...")));
        QCOMPARE(tiles().size(), 1);
        QCOMPARE(tiles().first()->findChild<QLabel *>(QStringLiteral("recruitMediaBadge"))->text(), QStringLiteral("未通过"));
        // A rejection must end the upload state too, or no further media could be added.
        QTRY_VERIFY(!page->isUploading());
    }

    void theReviewOutcomeIsSaid_data()
    {
        QTest::addColumn<int>("audit");
        QTest::addColumn<QString>("event");
        QTest::newRow("approved") << 1 << "success:已上传并开始展示";
        QTest::newRow("in review") << 0 << "success:已上传，审核通过后自动展示";
        // A status the page doesn't know is told like one in review: uploaded, but not claimed to
        // be on show.
        QTest::newRow("unknown") << 7 << "success:已上传，审核通过后自动展示";
    }
    void theReviewOutcomeIsSaid()
    {
        QFETCH(int, audit);
        QFETCH(QString, event);
        seedProfile(true);
        openPage();
        // Consent given already: no question, but the profile is still stored first.
        fx->recruit->scriptAuditStatuses({audit});
        picker->paths.enqueue(picture(300, 200));
        recruitClick(addTile("recruitMediaAddImage"));
        QTRY_VERIFY(fx->f->overlay->events.contains(event));
        QCOMPARE(AppDialog::shownForTesting().size(), 0);
        // Exactly one save although nothing in the form was changed.
        QCOMPARE(count(savePath), 1);
        QCOMPARE(tiles().size(), 1);
        QCOMPARE(fx->recruit->media().size(), 1);
    }

    void picksThatGoNowhere()
    {
        seedProfile(true);
        openPage();
        // Cancelled: the profile was stored, nothing uploaded, never uploading.
        recruitClick(addTile("recruitMediaAddVideo"));
        // Nothing is queued, so the picker opens, is recorded and reports a cancel.
        QTRY_COMPARE(picker->asked.size(), 1);
        QCOMPARE(picker->asked.first().kind, MediaPicker::Kind::video);
        QTest::qWait(100);
        QCOMPARE(count(savePath), 1);
        QCOMPARE(count(uploadPath), 0);
        QVERIFY(!page->isUploading());

        // A blank public name stops before any picker.
        setName(QStringLiteral(" "));
        recruitClick(addTile("recruitMediaAddImage"));
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("toast:请填写老师或机构名称")));
        QTest::qWait(100);
        // Still the one request from the cancelled video: the blank name ended this click before
        // choosing.
        QCOMPARE(picker->asked.size(), 1);
        // Put back, since the picks below would otherwise stop at the name check.
        setName(QStringLiteral("林老师"));

        // Refused by content or size: said, nothing uploaded.
        TestEnv::await(fx->f->storage->setInt(RecruitPrefs::mediaVideoMaxMegabytes, 1));
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end. The literal is split since the "f" would otherwise be read as another hex
        // digit of \x18.
        QByteArray video("\x00\x00\x00\x18" "ftypmp42\x00\x00\x00\x00mp42isom", 24);
        // 2 MB of zeros plus the 24 header bytes, about twice the limit; the header makes it pass
        // as a video, so size is what refuses it.
        picker->paths.enqueue(fileOf(video + QByteArray(2 * 1024 * 1024, '\0'), QStringLiteral("big.mp4")));
        recruitClick(addTile("recruitMediaAddVideo"));
        QTRY_COMPARE(fx->f->overlay->errors().count(QStringLiteral("视频不能超过 1 MB")), 1);
        // The name says PNG but the content is text, so a check of the extension alone would let
        // it through.
        picker->paths.enqueue(fileOf("not a picture", QStringLiteral("fake.png")));
        recruitClick(addTile("recruitMediaAddImage"));
        QTRY_COMPARE(fx->f->overlay->errors().count(QStringLiteral("所选文件不是可用的图片")), 1);
        QCOMPARE(count(uploadPath), 0);

        // A video under the limit goes up as a video.
        picker->paths.enqueue(fileOf(video + QByteArray(1024, '\0'), QStringLiteral("small.mp4")));
        recruitClick(addTile("recruitMediaAddVideo"));
        QTRY_COMPARE(count(uploadPath), 1);
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("loading:上传视频中...")));
        QTRY_COMPARE(fx->recruit->media().size(), 1);
        // Type 1 is a video, so the kind of tile clicked reaches the stored record.
        QCOMPARE(fx->recruit->media().first().value(u"mediaType").toInt(), 1);
    }

    void aSecondAddDuringAnUploadDoesNothing()
    {
        seedProfile(true);
        openPage();
        TestService::Reply held = TestService::envelope(QJsonObject{{QStringLiteral("id"), QStringLiteral("m1")},
                                                                    {QStringLiteral("mediaType"), 0},
                                                                    {QStringLiteral("auditStatus"), 1}});
        // Held so that the page stays in the uploading state for as long as the second click
        // needs.
        held.hold = true;
        fx->f->service->script(uploadPath, held);
        picker->paths.enqueue(picture(100, 100));
        // Not to be taken by the second click; it is still in the queue for the failing upload at
        // the end.
        picker->paths.enqueue(picture(120, 100));
        recruitClick(addTile("recruitMediaAddImage"));
        // The second click has to fall into the running upload, so wait for that state first.
        QTRY_VERIFY(page->isUploading());
        recruitClick(addTile("recruitMediaAddImage"));
        QTest::qWait(100);
        // The second click is dropped at the start: no second picker and no second silent save.
        QCOMPARE(picker->asked.size(), 1);
        QCOMPARE(count(savePath), 1);
        // A picture's body takes a while to arrive on a loaded machine.
        QTRY_COMPARE(fx->f->service->heldCount(uploadPath), 1);
        fx->f->service->releaseHeld();
        QTRY_VERIFY(!page->isUploading());
        QTRY_COMPARE(tiles().size(), 1);
        // Upload failures add nothing.
        fx->f->service->script(uploadPath, TestService::failure(413, QStringLiteral("文件过大")));
        recruitClick(addTile("recruitMediaAddImage"));
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("文件过大")));
        QTRY_VERIFY(!page->isUploading());
        // Still the tile of the first upload: the failed one leaves none behind.
        QCOMPARE(tiles().size(), 1);
    }

    void deletingMedia()
    {
        seedProfile(true);
        // The id is kept to check that the request names this very entry.
        const QString id = fx->recruit->addMedia({{QStringLiteral("mediaType"), 1}, {QStringLiteral("durationSeconds"), 20}});
        openPage();
        const QString deletePath = QStringLiteral("recruit/media/delete");
        // No answer at all, as when the dialog is dismissed; it must count as a refusal, not as
        // consent.
        AppDialog::setNextAnswerForTesting(std::nullopt);
        recruitClick(tiles().first()->findChild<QPushButton *>(QStringLiteral("recruitMediaDelete")));
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        const AppDialogRequest asked = AppDialog::shownForTesting().first();
        QCOMPARE(asked.title, QStringLiteral("删除教学素材"));
        QCOMPARE(asked.content, QStringLiteral("删除后，小程序招生页将不再展示这项素材。"));
        QCOMPARE(asked.confirmText.value_or(QString()), QStringLiteral("删除"));
        QTest::qWait(100);
        QCOMPARE(count(deletePath), 0);

        fx->f->service->script(deletePath, TestService::failure(500, QStringLiteral("删除失败")));
        AppDialog::setNextAnswerForTesting(true);
        recruitClick(tiles().first()->findChild<QPushButton *>(QStringLiteral("recruitMediaDelete")));
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("删除失败")));
        // The tile goes only after the service has agreed, so a failed delete leaves it in place
        // and it can be tried again.
        QCOMPARE(tiles().size(), 1);

        AppDialog::setNextAnswerForTesting(true);
        recruitClick(tiles().first()->findChild<QPushButton *>(QStringLiteral("recruitMediaDelete")));
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("success:已删除")));
        // Compared as a whole object, so an extra field in the request would fail as well.
        QCOMPARE(fx->f->service->lastBody(deletePath), (QJsonObject{{QStringLiteral("mediaId"), id}}));
        QTRY_COMPARE(tiles().size(), 0);
        QVERIFY(fx->recruit->media().isEmpty());
        // Each loading message has been taken down again, after the failed delete too.
        QCOMPARE(fx->f->overlay->loadings(), 0);
    }

    void layouts()
    {
        seedProfile(false);
        openPage();
        // The fixture's window starts wide enough for two columns.
        QVERIFY(page->isWideLayout());
        auto *row = page->findChild<QWidget *>(QStringLiteral("recruit_teacher_profile_wide_layout"));
        QVERIFY(row);
        QWidget *intro = page->findChild<QWidget *>(QStringLiteral("recruitProfileIntroSection"));
        QWidget *media = page->findChild<QWidget *>(QStringLiteral("recruitProfileMediaSection"));
        // Both positions are mapped to the shared row, since x() counts from a widget's own
        // parent. Starting beyond the intro's right edge means side by side, with a gap.
        QTRY_VERIFY(media->mapTo(row, QPoint()).x() > intro->mapTo(row, QPoint()).x() + intro->width());
        // Narrow enough to make the open page switch to one column.
        fx->window->resize(760, 700);
        QTRY_VERIFY(!page->isWideLayout());
        // The old row must be destroyed, not just hidden; polled because it may go a little after
        // the switch.
        QTRY_VERIFY(!page->findChild<QWidget *>(QStringLiteral("recruit_teacher_profile_wide_layout")));
        QTRY_VERIFY(media->y() > intro->y());
        // The fields kept what was typed across the switch.
        QCOMPARE(field("recruitProfileName")->text(), QStringLiteral("林老师"));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is declared in a .cpp file; its
// name has to follow the file's name.
KESTROVA_TEST_MAIN(TestRecruitTeacherProfile)
#include "tst_recruit_teacher_profile.moc"
