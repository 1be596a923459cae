// The promoter and teacher pages in both looks: a start in dark draws their bodies dark, and a
// look switched while they show draws them as a start in that look would.
#include "test_registry.h"
#include "test_env.h"
#include "grab_difference.h"
#include "recruit_fixture.h"
#include "ui/recruit/recruit_promoter_page.h"
#include "ui/recruit/recruit_teacher_profile_page.h"
#include "ui/theme/app_theme_colors.h"

#include <QDir>
#include <QStackedWidget>

// Renders the same page twice, each time in a fixture of its own, and compares the two grabs pixel
// by pixel. shown() fills the test service, builds the page in one look, waits for its load,
// switches to the other look and returns the picture with a sample of the body's colour. The look
// is application-wide state, so shown() puts light back at its end and cleanup() does so again for
// the paths that leave early.
class TestRecruitPageLooks : public QObject {
    Q_OBJECT

    struct Shown {
        QImage page;
        QColor body;
    };

    // The page built in one look and grabbed in the other, once its load ended.
    static Shown shown(bool promoters, bool builtDark, bool shownDark)
    {
        RecruitFixture fx;
        fx.recruit->profile() = {{QStringLiteral("displayName"), QStringLiteral("林老师")}};
        const QString activity = fx.recruit->addActivity(
            {{QStringLiteral("title"), QStringLiteral("暑期钢琴体验课")}, {QStringLiteral("status"), 1}});
        fx.recruit->addPromoter(activity, {{QStringLiteral("promoterName"), QStringLiteral("王小明")}}, {});
        // Applied before the page is constructed, so its widgets are created in the starting look.
        AppTheme::apply(*qApp, builtDark);
        Page *page = promoters ? static_cast<Page *>(new RecruitPromoterPage(
                                     RecruitActivity::fromJson(fx.recruit->activity(activity))))
                               : new RecruitTeacherProfilePage;
        fx.navigator->pushPage(page);
        // isLoading() is called on the concrete class, and the casts are right because the same
        // flag chose which page was built above.
        const auto loading = [page, promoters] {
            return promoters ? static_cast<RecruitPromoterPage *>(page)->isLoading()
                             : static_cast<RecruitTeacherProfilePage *>(page)->isLoading();
        };
        // QTRY_VERIFY cannot be used in a function that returns a value. On a timeout the empty
        // result carries an invalid colour, so the caller's first comparison fails.
        if (!QTest::qWaitFor([&] { return !loading(); }, TestEnv::stateWaitMs))
            return {};
        // The picture is dropped on purpose: the page has to be drawn once in the starting look,
        // so that the switch below meets widgets that are already painted.
        settledGrab(*page);
        AppTheme::apply(*qApp, shownDark);
        Shown result;
        result.page = settledGrab(*page);
        auto *body = page->findChild<QStackedWidget *>(promoters ? QStringLiteral("recruitPromoterBody")
                                                                 : QStringLiteral("recruitProfileBody"));
        // The point lies 4 pixels inside the body and is mapped to the page, since the grab uses
        // the page's coordinates.
        result.body = result.page.pixelColor(body->mapTo(page, QPoint(4, 4)));
        fx.f->overlay->waitUntilLoadingEnds();
        AppTheme::apply(*qApp, false);
        return result;
    }

private Q_SLOTS:
    void cleanup() { AppTheme::apply(*qApp, false); }

    void bothLooksFromAStartAndASwitch_data()
    {
        QTest::addColumn<bool>("promoters");
        QTest::addColumn<bool>("dark");
        for (bool dark : {true, false}) {
            QTest::addRow("promoters %s", dark ? "dark" : "light") << true << dark;
            QTest::addRow("teacher page %s", dark ? "dark" : "light") << false << dark;
        }
    }
    void bothLooksFromAStartAndASwitch()
    {
        QFETCH(bool, promoters);
        QFETCH(bool, dark);
        const Shown started = shown(promoters, dark, dark);
        // Checked apart from the grabs: two pictures that are wrong in the same way would still
        // match each other.
        QCOMPARE(started.body, (dark ? AppThemeColors::dark() : AppThemeColors::light()).bg);
        const Shown switched = shown(promoters, !dark, dark);
        const GrabDifference difference = GrabDifference::between(started.page, switched.page);
        // Both pictures are saved only on a mismatch, and before QVERIFY2 leaves the function, for
        // instance as recruit_look_promoters_dark_switched.png.
        if (difference.pixels != 0) {
            const QString name = QStringLiteral("recruit_look_%1_%2").arg(promoters ? u"promoters" : u"profile", dark ? u"dark" : u"light");
            switched.page.save(QDir::temp().filePath(name + QStringLiteral("_switched.png")));
            started.page.save(QDir::temp().filePath(name + QStringLiteral("_started.png")));
        }
        QVERIFY2(difference.pixels == 0, qPrintable(difference.describe()));
    }
};

KESTROVA_TEST_MAIN(TestRecruitPageLooks)
#include "tst_recruit_page_looks.moc"
