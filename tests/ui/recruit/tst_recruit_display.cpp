// The shared recruiting pieces: templates, price and date texts, the wide-layout line, the
// adaptive sheet's sizes and placement, the cover's picture and template, the section card.
#include "test_registry.h"
#include "recruit_fixture.h"
#include "ui/recruit/recruit_activity_cover.h"
#include "ui/recruit/recruit_section.h"
#include "ui/recruit/recruit_ui.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <ctime>

namespace {
// Checks the recruiting helpers that several screens share, from plain text functions to widgets
// laid out in a real window. Text and template lookups are called directly, while covers, sheets
// and section cards are put on the fixture's current page and measured once the layout has run.
// Small builders above the class supply a priced activity and a one-colour PNG. Each test gets its
// own fixture, so a page takes its layout only once and a window size does not carry over.
RecruitActivity displayPriced(qint64 type, std::optional<double> price, const QString &note = {})
{
    RecruitActivity activity;
    activity.priceType = type;
    activity.activityPrice = price;
    activity.priceNote = note;
    return activity;
}

QByteArray displayPng(const QColor &colour)
{
    // One opaque colour and a lossless format, so a pixel read back from the shown cover can be
    // compared exactly.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
} // namespace

class TestRecruitDisplay : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitFixture> fx;

    // A cover shown in the window's current page.
    RecruitActivityCover *showCover(const RecruitActivity &activity, bool title)
    {
        auto *cover = new RecruitActivityCover(activity, 160, 12, title);
        // A widget accepts only one layout, so this can be called once per test. Later changes go
        // through the cover's setActivity().
        auto *layout = new QVBoxLayout(fx->navigator->currentPage());
        layout->addWidget(cover);
        layout->addStretch(1);
        return cover;
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<RecruitFixture>(); }
    void cleanup() { fx.reset(); }

    void templates()
    {
        QCOMPARE(RecruitUi::coverTemplates().size(), 8);
        QCOMPARE(recruitTemplateOf(QStringLiteral("music")).label, QStringLiteral("音乐"));
        QCOMPARE(recruitTemplateOf(QStringLiteral("early")).first, QColor::fromRgba(0xFFEA580C));
        // The lookup is exact: another case, a leading space, an empty id and an unknown one all
        // end at the default template.
        for (const QString &other : {QStringLiteral("Music"), QStringLiteral(" music"), QString(), QStringLiteral("chess")})
            QCOMPARE(recruitTemplateOf(other).id, QStringLiteral("default"));
    }

    void prices_data()
    {
        QTest::addColumn<RecruitActivity>("activity");
        QTest::addColumn<QString>("text");
        // A whole price drops its decimals, any other shows two: 99.0 gives ¥99 and 99.5 gives
        // ¥99.50.
        QTest::newRow("whole") << displayPriced(1, 99.0) << "¥99";
        QTest::newRow("half") << displayPriced(1, 99.5) << "¥99.50";
        // A paid activity without a price reads ¥0, not free.
        QTest::newRow("no price") << displayPriced(1, std::nullopt) << "¥0";
        // Type 2 ignores the price, here 10, and shows the note or, without one, the general text.
        QTest::newRow("consult, no note") << displayPriced(2, 10.0) << "到店咨询";
        QTest::newRow("consult, a note") << displayPriced(2, std::nullopt, QStringLiteral("面议")) << "面议";
        QTest::newRow("free") << displayPriced(0, 50.0) << "免费";
        // A type outside the known ones is treated as free, and its price of 50 is not shown.
        QTest::newRow("unknown type") << displayPriced(7, 50.0) << "免费";
    }
    void prices()
    {
        QFETCH(RecruitActivity, activity);
        QFETCH(QString, text);
        QCOMPARE(recruitPriceText(activity), text);
    }

    void datesAndTheWideLine()
    {
        const QDateTime morning(QDate(2026, 3, 5), QTime(9, 5));
        QCOMPARE(recruitDateText(morning), QStringLiteral("2026-03-05"));
        QCOMPARE(recruitDateText(morning, true), QStringLiteral("2026-03-05 09:05"));
        // No date gives an empty text even when the time is asked for.
        QCOMPARE(recruitDateText(std::nullopt, true), QString());
        // A time sent with its zone shows in the tutor's local time, not as UTC wall time.
        const QByteArray zone = qgetenv("TZ");
        // The old value was kept first. An unset variable comes back as a null array, which is how
        // the restore below tells it from an empty one.
        qputenv("TZ", "Asia/Shanghai");
        // Makes the C library read TZ again. Without it the conversion could go on using the zone
        // from before.
        tzset();
        const RecruitActivity zoned = RecruitActivity::fromJson(
            {{QStringLiteral("signupDeadline"), QStringLiteral("2025-07-01T10:00:00Z")}});
        // The text is made while the zone is switched but compared only after it is restored,
        // because a failed QCOMPARE leaves the test at once. 10:00 UTC is 18:00 in Shanghai, eight
        // hours ahead.
        const QString shown = recruitDateText(zoned.signupDeadline, true);
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        QCOMPARE(shown, QStringLiteral("2025-07-01 18:00"));
        // The line itself belongs to the wide side: 900 is wide, 899.5 is not yet.
        QVERIFY(recruitIsWideWidth(900));
        QVERIFY(!recruitIsWideWidth(899.5));
    }

    void sheetSizes_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("panel");
        // At 700 the panel is 64 lower than the window. At 300 the same sum would give 236, but
        // the panel stays at 320, and at 1000 it would give 936 and stops at 760.
        QTest::newRow("700 high") << QSize(1000, 700) << QSize(640, 636);
        QTest::newRow("300 high") << QSize(1000, 300) << QSize(640, 320);
        QTest::newRow("1000 high") << QSize(1000, 1000) << QSize(640, 760);
    }
    void sheetSizes()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, panel);
        fx->window->resize(window);
        QTRY_COMPARE(fx->window->size(), window);
        // The lead editor's sheet.
        RecruitModalOptions options{760, 640, Qt::white, 16.0, true};
        // The result completes only when the sheet closes, so it is kept here and awaited after
        // finish().
        auto result = showRecruitAdaptiveModal(
            fx->navigator->currentPage(), [](ModalSheet *) { return new QWidget; }, options);
        QTRY_VERIFY(fx->sheet());
        QCOMPARE(fx->sheet()->panel()->size(), panel);
        fx->sheet()->finish(QStringLiteral("saved"));
        QCOMPARE(TestEnv::await(std::move(result)), std::optional<QVariant>(QStringLiteral("saved")));
    }

    void narrowWindowsGetABottomSheet()
    {
        // Below 900, so the sheet comes up from the bottom in place of a centred panel.
        fx->window->resize(600, 700);
        QTRY_COMPARE(fx->window->width(), 600);
        auto result = showRecruitAdaptiveModal(
            fx->navigator->currentPage(),
            [](ModalSheet *) {
                auto *content = new QWidget;
                content->setMinimumHeight(200);
                return content;
            },
            RecruitModalOptions{620, 420});
        QTRY_VERIFY(fx->sheet());
        const QWidget *panel = fx->sheet()->panel();
        // The panel spans the full width, whatever width the options name, and its lower edge
        // meets the sheet's.
        QCOMPARE(panel->width(), fx->sheet()->width());
        QCOMPARE(panel->y() + panel->height(), fx->sheet()->height());
        fx->sheet()->dismiss();
        // Dismissing gives no value, unlike finish(), whose value comes back as the result.
        QCOMPARE(TestEnv::await(std::move(result)), std::nullopt);
    }

    void coverShowsThePictureOrTheTemplate()
    {
        RecruitActivity activity;
        // Type 1 asks for a picture, but with no address there is none to load.
        activity.coverType = 1;
        activity.coverTemplate = QStringLiteral("art");
        // No address: the template, with the stand-in title.
        RecruitActivityCover *cover = showCover(activity, true);
        QVERIFY(!cover->showsPicture());
        QCOMPARE(cover->templateId(), QStringLiteral("art"));
        QCOMPARE(cover->shownTitle(), QStringLiteral("创建你的招生活动"));
        // The cover needs its size from the layout before it is grabbed.
        QTRY_VERIFY(cover->width() > 100);
        // The gradient's first colour at the top-left, inside the corner.
        QImage look = cover->grab().toImage();
        const QColor corner = look.pixelColor(look.width() / 2, 2);
        // Red is only compared with blue, as a gradient gives no exact colour to expect at this
        // point.
        QVERIFY2(corner.red() > corner.blue(), qPrintable(corner.name()));

        // A picture that loads replaces the template.
        fx->recruit->setFile(QStringLiteral("recruit-green"), displayPng(Qt::green));
        activity.coverUrl = fx->recruit->fileUrl(QStringLiteral("recruit-green"));
        // Connected before the activity changes, so a signal sent at once is counted too.
        QSignalSpy settled(cover, &RecruitActivityCover::pictureSettled);
        cover->setActivity(activity);
        QTRY_COMPARE(settled.size(), 1);
        QVERIFY(cover->showsPicture());
        // A shown picture takes the title away as well as the template.
        QCOMPARE(cover->shownTitle(), QString());
        look = cover->grab().toImage();
        QCOMPARE(look.pixelColor(look.width() / 2, look.height() / 2), QColor(Qt::green));

        // One that fails keeps the template.
        activity.coverUrl = fx->f->service->baseUrl() + QStringLiteral("nothing-here.png");
        cover->setActivity(activity);
        // The signal also comes when loading fails, so the count goes to 2 and the checks below
        // see the settled state.
        QTRY_COMPARE(settled.size(), 2);
        QVERIFY(!cover->showsPicture());
        QCOMPARE(cover->shownTitle(), QStringLiteral("创建你的招生活动"));

        // The title when there is one, none when not asked for.
        activity.coverType = 0;
        activity.title = QStringLiteral("暑期钢琴体验课");
        cover->setActivity(activity);
        QCOMPARE(cover->shownTitle(), QStringLiteral("暑期钢琴体验课"));
        QCOMPARE(RecruitActivityCover(activity, 100, 8, false).shownTitle(), QString());
    }

    void sectionHoldsItsTitleAboveItsContent()
    {
        auto *content = new QLabel(QStringLiteral("内容"));
        auto *section = new RecruitSection(QStringLiteral("使用流程"), content);
        auto *layout = new QVBoxLayout(fx->navigator->currentPage());
        layout->addWidget(section);
        layout->addStretch(1);
        QTRY_VERIFY(section->isVisible());
        QTRY_COMPARE(section->titleLabel()->geometry().topLeft(), QPoint(16, 16));
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge
        // below it. The gap between title and content is then 14.
        QCOMPARE(content->y(), section->titleLabel()->geometry().bottom() + 1 + 14);
        QCOMPARE(section->titleLabel()->font().weight(), QFont::Bold);
        QCOMPARE(section->titleLabel()->font().pixelSize(), 15);
    }
};

Q_DECLARE_METATYPE(RecruitActivity)
KESTROVA_TEST_MAIN(TestRecruitDisplay)
#include "tst_recruit_display.moc"
