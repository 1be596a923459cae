// The activity poster against the test service: its content and the late profile, the
// promoter's texts, both layouts, and saving: the picture of the poster alone in the downloads
// folder, no code, a code image that never comes, a stalled cover, a second press.
#include "test_registry.h"
#include "core/app/app_paths.h"
#include "core/app/file_revealer.h"
#include "core/bean/recruit/recruit_read.h"
#include "core/service/media_image_loader.h"
#include "core/service/recruit_api_service.h"
#include "recruit_fixture.h"
#include "ui/recruit/recruit_activity_card.h"
#include "ui/recruit/recruit_activity_poster_page.h"
#include "ui/recruit/recruit_section.h"
#include "ui/widgets/elided_label.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QPushButton>

// Drives the poster page against the test service. A test seeds an activity through the fixture,
// turns it into a summary with summaryOf(), pushes the page with openPoster(), then reads widgets
// by object name and looks at the overlay's recorded events and the files on disk. Replies that
// must come late are scripted before the page opens and let go with releaseHeld(). The fixture,
// the page pointer and the revealed paths are shared state: init() renews the fixture, the list
// and the folders, and cleanup() resets the static hooks before it drops the fixture. The page has
// to be gone by then.
class TestRecruitActivityPoster : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitFixture> fx;
    // Turns null by itself when the page is destroyed, which is what lets cleanup() check that the
    // page went with the fixture.
    QPointer<RecruitActivityPosterPage> page;
    // Paths passed to the handler set in init(). It stays empty until something asks for a file to
    // be shown in its folder.
    QStringList revealed;

    // The summary as the list would give it: from the service, published when asked.
    RecruitActivitySummary summaryOf(const QJsonObject &activity, bool publish = true)
    {
        const QString id = fx->recruit->addActivity(activity);
        // Publishing hands back the summary directly. An unpublished activity has to be picked out
        // of the full list by its id.
        if (publish)
            return TestEnv::await(RecruitApiService::instance().publishActivity(id));
        const QList<RecruitActivitySummary> all = TestEnv::await(RecruitApiService::instance().loadActivities());
        for (const RecruitActivitySummary &s : all)
            if (s.activity.id == id)
                return s;
        // An id that the list does not hold gives a default summary, not a failure at this point.
        return {};
    }
    void openPoster(const RecruitActivitySummary &summary, const QString &promoter = {})
    {
        // Created without a parent. cleanup() checks that it no longer exists once the fixture is
        // reset.
        page = new RecruitActivityPosterPage(summary, promoter);
        fx->navigator->pushPage(page);
        QTRY_VERIFY(page->isVisible());
    }
    QString text(const char *name) const
    {
        auto *label = page->findChild<QLabel *>(QLatin1String(name));
        if (auto *clamped = qobject_cast<RecruitClampedLabel *>(label))
            return clamped->fullText();
        if (auto *elided = qobject_cast<ElidedLabel *>(label))
            return elided->fullText();
        return label ? label->text() : QStringLiteral("<none>");
    }
    QStringList savedFiles() const
    {
        // Gives bare file names, not paths. A folder that does not exist lists as empty, so this
        // also works before the first save has made it.
        return QDir(AppPaths::downloadDir()).entryList({QStringLiteral("*.png")}, QDir::Files);
    }
    // The tests look here to be sure that no save falls back to this folder.
    static QString documents() { return QDir::home().filePath(QStringLiteral("Documents")); }
    QPushButton *saveButton() const
    {
        // Each layout has a save button with a name of its own, so the lookup is made anew at each
        // call and follows the layout of the moment.
        return page->findChild<QPushButton *>(page->isWideLayout() ? QStringLiteral("recruitPosterSaveWide")
                                                                   : QStringLiteral("recruitPosterSaveNarrow"));
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<RecruitFixture>();
        revealed.clear();
        // Takes the place of the real file manager and only records the path. The handler captures
        // this object, so cleanup() has to take it out again.
        FileRevealer::setHandlerForTesting([this](const QString &path) { revealed << path; });
        // Only the documents folder exists: the button names the downloads one, made for it.
        QDir(AppPaths::downloadDir()).removeRecursively();
        // removeRecursively() leaves a plain file alone. The blocked-folder test puts one at this
        // path and would leave it behind if it failed halfway.
        QFile::remove(AppPaths::downloadDir());
        QDir(documents()).removeRecursively();
        QVERIFY(QDir().mkpath(documents()));
    }
    void cleanup()
    {
        // The wait is static, so the 300 that two of the tests set would otherwise carry over to
        // the next one.
        RecruitActivityPosterPage::setImageWaitForTesting(0);
        FileRevealer::setHandlerForTesting({});
        fx.reset();
        // Only meaningful after the reset above, which tears down the window side that held the
        // page.
        QVERIFY(!page);
    }

    void texts()
    {
        // A whole price still shows one decimal: 299 becomes 299.0.
        QCOMPARE(RecruitActivityPosterPage::originalPriceText(299), QStringLiteral("原价 ¥299.0"));
        QCOMPARE(RecruitActivityPosterPage::originalPriceText(299.5), QStringLiteral("原价 ¥299.5"));
        QCOMPARE(RecruitActivityPosterPage::originalPriceText(0.1), QStringLiteral("原价 ¥0.1"));
        // Seven lines have text. The blank ones are dropped, the spaces round the second are
        // trimmed, and the cap of five cuts off the sixth and seventh.
        QCOMPARE(RecruitActivityPosterPage::highlightLines(QStringLiteral("一\n\n 二 \n三\n\n四\n五\n六\n七")),
                 (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五")}));
    }

    void activityPosterShowsItsContentAndTheLateProfile()
    {
        fx->recruit->profile() = {{QStringLiteral("displayName"), QStringLiteral("林老师")}};
        // The held reply stays with the service until releaseHeld(), so the page can be checked
        // first without a profile. It must be scripted before the page opens and asks for it.
        TestService::Reply held = TestService::envelope(QJsonObject{{QStringLiteral("displayName"), QStringLiteral("林老师")}});
        held.hold = true;
        fx->f->service->script(QStringLiteral("recruit/profile"), held);
        const RecruitActivitySummary summary = summaryOf(
            {{QStringLiteral("title"), QStringLiteral("春季钢琴体验课")},
             {QStringLiteral("status"), 0},
             {QStringLiteral("category"), QStringLiteral("钢琴")},
             {QStringLiteral("targetAudience"), QStringLiteral("5-12岁")},
             {QStringLiteral("priceType"), 1},
             {QStringLiteral("activityPrice"), 99},
             {QStringLiteral("originalPrice"), 299},
             {QStringLiteral("intro"), QStringLiteral("一对一钢琴体验，").repeated(20)},
             {QStringLiteral("highlights"), QStringLiteral("一\n\n二\n三\n\n四\n五\n六\n七")},
             {QStringLiteral("scheduleText"), QStringLiteral("每周六 10:00")},
             {QStringLiteral("address"), QStringLiteral("人民路 1 号")}});
        openPoster(summary);
        QCOMPARE(fx->placeholderTitle(), QStringLiteral("活动海报"));
        QCOMPARE(page->poster()->width(), 360);
        QCOMPARE(text("recruitPosterChip"), QStringLiteral("钢琴"));
        QCOMPARE(text("recruitPosterTitle"), QStringLiteral("春季钢琴体验课"));
        // The "cut" property tells whether a clamped label had to shorten its text. This title
        // fits; the intro below does not.
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("recruitPosterTitle"))->property("cut").toBool());
        QCOMPARE(text("recruitPosterAudience"), QStringLiteral("适合 5-12岁"));
        QCOMPARE(text("recruitPosterOriginal"), QStringLiteral("原价 ¥299.0"));
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("recruitPosterOriginal"))->font().strikeOut());
        auto *intro = page->findChild<QLabel *>(QStringLiteral("recruitPosterIntro"));
        QVERIFY(intro->property("cut").toBool());
        // The intro is 8 characters repeated 20 times, 160 in all. Two line breaks mean it was
        // clamped to three lines, the last closed by an ellipsis.
        QCOMPARE(intro->text().count(QLatin1Char('\n')), 2);
        QVERIFY(intro->text().endsWith(QChar(0x2026)));
        // Five of the seven highlights are shown, with two labels to each: ten.
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("recruitPosterHighlights"))->findChildren<QLabel *>().size(), 10);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("recruitPosterInfo")));
        QCOMPARE(text("recruitPosterCaption"), QStringLiteral("扫码查看活动详情、教学作品并预约"));
        QCOMPARE(page->findChild<RecruitSection *>()->titleLabel()->text(), QStringLiteral("分享说明"));
        QCOMPARE(text("recruitPosterDescription"), QStringLiteral("海报二维码将直接打开本次活动的小程序页面。"));
        // The code image comes in.
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("recruitPosterCode"))->property("hasImage").toBool());
        // The profile comes late and fills the name.
        QCOMPARE(text("recruitPosterName"), QStringLiteral("专业老师"));
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("recruitPosterAvatar"))->property("hasImage").toBool());
        // Waits until the request has reached the service. Released before that, there would be no
        // held reply to let go, and the name would not change.
        QTRY_COMPARE(fx->f->service->heldCount(), 1);
        fx->f->service->releaseHeld();
        QTRY_COMPARE(text("recruitPosterName"), QStringLiteral("林老师"));
    }

    void promoterPosterAndSparseActivity()
    {
        // A pre-discount price of 0 counts as none, so its label must be missing below.
        const RecruitActivitySummary summary = summaryOf({{QStringLiteral("status"), 1}, {QStringLiteral("originalPrice"), 0}});
        // Set before the page opens, since the page loads the profile itself. The name is empty on
        // purpose while the avatar has an address.
        fx->recruit->profile() = {{QStringLiteral("displayName"), QString()},
                                  {QStringLiteral("avatarUrl"), fx->recruit->fileUrl(QStringLiteral("avatar-1"))}};
        openPoster(summary, QStringLiteral("小王"));
        QCOMPARE(fx->placeholderTitle(), QStringLiteral("小王的推广码"));
        QCOMPARE(text("recruitPosterCaption"), QStringLiteral("小王专属码 · 扫码查看并分享"));
        QCOMPARE(text("recruitPosterDescription"), QStringLiteral("该二维码只归属于推广员 小王，请勿与其他推广员混用。"));
        QCOMPARE(page->findChild<RecruitSection *>()->titleLabel()->text(), QStringLiteral("推广码说明"));
        // No title over the cover, no pre-discount price, no chip, intro, highlights or box.
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("recruitPosterTitle"))->isHidden());
        // These widgets are not created at all, while the title exists and is merely hidden. The
        // name is passed as the message so that a failure tells which one turned up.
        for (const char *name : {"recruitPosterOriginal", "recruitPosterChip", "recruitPosterIntro", "recruitPosterHighlights", "recruitPosterInfo"})
            QVERIFY2(!page->findChild<QWidget *>(QLatin1String(name)), name);
        // A profile without a name keeps the general one, with its avatar.
        QTRY_VERIFY(page->profile());
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("recruitPosterAvatar"))->property("hasImage").toBool());
        // The general name also shows before any profile arrives, so this proves something only
        // after the two waits above.
        QCOMPARE(text("recruitPosterName"), QStringLiteral("专业老师"));
    }

    void savingWritesThePosterAlone_data()
    {
        // The two widths lie on either side of the 900 at which the page turns wide.
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide") << QSize(1000, 760);
        QTest::newRow("narrow") << QSize(600, 760);
    }
    void savingWritesThePosterAlone()
    {
        QFETCH(QSize, window);
        fx->window->resize(window);
        openPoster(summaryOf({{QStringLiteral("title"), QStringLiteral("春季钢琴")}}));
        QCOMPARE(page->isWideLayout(), window.width() >= 900);
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("recruitPosterBottomBar"))->isVisible(), !page->isWideLayout());
        QVERIFY(saveButton() && saveButton()->isVisible());
        QCOMPARE(saveButton()->text(), page->isWideLayout() ? QStringLiteral("保存到下载目录") : QStringLiteral("保存图片"));
        recruitClick(saveButton());
        // Checked with no wait: the press itself disables the button, before the event loop runs
        // again.
        QVERIFY(!saveButton()->isEnabled());
        // A second press while it runs does nothing.
        page->savePoster();
        QTRY_COMPARE(savedFiles().size(), 1);
        QTRY_VERIFY(saveButton()->isEnabled());
        // One loading for two presses shows that the second started no save of its own.
        QCOMPARE(fx->f->overlay->loadings(), 1);
        const QString file = savedFiles().first();
        QCOMPARE(file, QStringLiteral("春季钢琴_海报.png"));
        const QString path = QDir(AppPaths::downloadDir()).filePath(file);
        QVERIFY(QDir(documents()).isEmpty());
        // The recorded event holds the toast's text with the full path, then a bar and the label
        // of its action.
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("toast:已保存到：") + path + QStringLiteral("|打开文件夹")));
        // Offered, not opened.
        QVERIFY(revealed.isEmpty());
        // Runs the toast's action, which reaches the handler from init() with the path of the
        // saved file.
        fx->f->overlay->lastAction();
        QCOMPARE(revealed, QStringList{path});
        const QImage image(path);
        // The picture is in device pixels: at a ratio of 2, the 360 wide poster gives 720.
        // Comparing with the poster's own size, not the window's, shows that nothing round it was
        // saved.
        const qreal ratio = page->window()->devicePixelRatioF();
        QCOMPARE(image.width(), qRound(360 * ratio));
        QCOMPARE(image.height(), qRound(page->poster()->height() * ratio));
    }

    void noDownloadsFolderSaysSoAndSavesNowhere()
    {
        // A file stands where the downloads folder would be made.
        QFile blocker(AppPaths::downloadDir());
        // A folder cannot be made where a file already has the name, so creating the downloads
        // folder fails.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        openPoster(summaryOf({{QStringLiteral("title"), QStringLiteral("春季钢琴")}}));
        recruitClick(saveButton());
        QTRY_COMPARE(fx->f->overlay->errors(),
                     QStringList{QStringLiteral("无法创建下载目录 ") + QDir::toNativeSeparators(AppPaths::downloadDir())
                                 + QStringLiteral("，海报未保存")});
        QVERIFY(QDir(documents()).isEmpty());
        QVERIFY(saveButton()->isEnabled());
        // The missing folder is found out before any loading is shown.
        QCOMPARE(fx->f->overlay->loadings(), 0);
        QFile::remove(AppPaths::downloadDir());
    }

    void noCodeNoFile()
    {
        // Left unpublished, so the summary comes without a code image.
        openPoster(summaryOf({{QStringLiteral("title"), QStringLiteral("草稿")}}, false));
        // The label keeps its place on the poster even with no image in it.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("recruitPosterCode"))->size(), QSize(78, 78));
        recruitClick(saveButton());
        QTRY_VERIFY(fx->f->overlay->events.contains(QStringLiteral("toast:小程序码尚未生成，请返回活动列表后重试")));
        // An empty folder is true at once and cannot be polled for. The pause gives a save that
        // should not have begun the time to write its file.
        QTest::qWait(100);
        QVERIFY(savedFiles().isEmpty());
        QVERIFY(saveButton()->isEnabled());
        QCOMPARE(fx->f->overlay->loadings(), 0);
    }

    void aCodeThatNeverComesEndsInAnError()
    {
        // The limit has to run out well within the five seconds that QTRY_VERIFY polls by default.
        RecruitActivityPosterPage::setImageWaitForTesting(300);
        const RecruitActivitySummary summary = summaryOf({{QStringLiteral("title"), QStringLiteral("春季钢琴")}});
        TestService::Reply held = TestService::raw(200, "");
        held.hold = true;
        fx->f->service->script(QStringLiteral("recruit/file"), held);
        // Scripted twice so that a second request for the image stalls like the first.
        fx->f->service->script(QStringLiteral("recruit/file"), held);
        openPoster(summary);
        recruitClick(saveButton());
        QVERIFY(!saveButton()->isEnabled());
        QTRY_VERIFY(fx->f->overlay->errors().contains(QStringLiteral("生成海报失败，请稍后重试")));
        QVERIFY(saveButton()->isEnabled());
        // The loading is taken down exactly once, so the error does not leave it standing over the
        // page.
        QCOMPARE(fx->f->overlay->events.filter(QStringLiteral("dismiss")).size(), 1);
        QVERIFY(savedFiles().isEmpty());
        fx->f->service->releaseHeld();
    }

    void aStalledCoverIsLeftOutAfterTheLimit()
    {
        RecruitActivityPosterPage::setImageWaitForTesting(300);
        // Cover type 1 with an address makes the poster load a picture. The address points to the
        // service's own stalled path.
        const QJsonObject activity{{QStringLiteral("title"), QStringLiteral("春季钢琴")},
                                   {QStringLiteral("coverType"), 1},
                                   {QStringLiteral("coverUrl"), QString(fx->f->service->baseUrl() + QStringLiteral("stalled/cover.png"))}};
        const RecruitActivitySummary summary = summaryOf(activity);
        TestService::Reply held = TestService::raw(200, "");
        held.hold = true;
        // Set as a handler for the path, not as a single scripted reply, so each request for the
        // cover is held.
        fx->f->service->on(QStringLiteral("stalled/cover.png"), [held](const TestService::Request &) { return held; });
        openPoster(summary);
        // With the code image in, the cover is the only picture still outstanding when the save
        // starts.
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("recruitPosterCode"))->property("hasImage").toBool());
        recruitClick(saveButton());
        QTRY_COMPARE(savedFiles().size(), 1);
        // Unlike a missing code, a missing cover is no error: the limit passes and the poster is
        // written without it.
        QVERIFY(fx->f->overlay->errors().isEmpty());
        fx->f->service->releaseHeld();
    }
};

// The include below brings in moc's output, which a Q_OBJECT class declared in a .cpp file needs.
KESTROVA_TEST_MAIN(TestRecruitActivityPoster)
#include "tst_recruit_activity_poster.moc"
