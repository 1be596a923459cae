/*
 * Compares two pictures of the home window pixel by pixel: one built and shown in the same look,
 * the other built in the opposite look and switched while running. homeGrab() takes both through
 * the same steps with a new PageFixture each time, so a difference points to something that kept
 * its old colour.
 */
#include "test_registry.h"
#include "test_env.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "grab_difference.h"
#include "lesson_table_page_fixture.h"
#include "ui/theme/app_theme.h"

#include <QDir>
#include <QTest>

// A look switched while the app runs draws every tab as a start in that look would: nothing
// keeps a colour it took when it was made.
class TestLiveLookSwitch : public QObject {
    Q_OBJECT

    // The home window on one tab, built in one look and shown in the other.
    static QImage homeGrab(int tab, QSize size, bool builtDark, bool shownDark)
    {
        PageFixture f;
        const Timetable table(f);
        // A rest from minute 720 to 780, that is 12:00 to 13:00, gives the timetable a region to
        // draw. The wait below holds until the logic has picked it up.
        f.lessons->restTimes() << QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")},
                                              {QStringLiteral("weekday"), 3},
                                              {QStringLiteral("startMinute"), 12 * 60},
                                              {QStringLiteral("endMinute"), 13 * 60}};
        AppTheme::apply(*qApp, builtDark);
        f.show(size);
        // On a timeout the image is null and the look is not set back here; cleanup() does that.
        if (!QTest::qWaitFor([&f] { return f.logic->restTimeRegions().size() == 1; }, TestEnv::stateWaitMs))
            return {};
        f.home->tabPage(tab);
        EventBus::bus().emit(Events::switchTab, tab);
        // Each tab's first load, and the loading overlay of any, end before the switch.
        settledGrab(f.window);
        f.overlay->waitUntilLoadingEnds();
        // For the reference picture this applies the look already in use, which keeps the steps of
        // both runs alike.
        AppTheme::apply(*qApp, shownDark);
        QImage image = settledGrab(f.window);
        AppTheme::apply(*qApp, false);
        return image;
    }

private Q_SLOTS:
    void cleanup() { AppTheme::apply(*qApp, false); }

    // The dark column is the look at the time of the grab, not the one the window is built in.
    void everyTabFollowsALiveSwitch_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        for (bool dark : {true, false}) {
            const char *to = dark ? "to dark" : "to light";
            QTest::addRow("timetable %s", to) << 0 << QSize(1280, 800) << dark;
            QTest::addRow("statistics %s", to) << 1 << QSize(1280, 800) << dark;
            QTest::addRow("students %s", to) << 2 << QSize(1280, 800) << dark;
            QTest::addRow("mine %s", to) << 3 << QSize(1280, 800) << dark;
        }
        QTest::addRow("timetable narrow to dark") << 0 << QSize(960, 640) << true;
    }
    void everyTabFollowsALiveSwitch()
    {
        QFETCH(int, tab);
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QImage started = homeGrab(tab, size, dark, dark);
        const QImage switched = homeGrab(tab, size, !dark, dark);
        const GrabDifference difference = GrabDifference::between(started, switched);
        // Saved before the check, because a failing QVERIFY2 leaves the function at once. Tab 0 in
        // dark gives live_switch_0_dark_switched.png and its _started twin in the temporary
        // folder.
        if (difference.pixels != 0) {
            const QString name = QStringLiteral("live_switch_%1_%2").arg(tab).arg(dark ? u"dark" : u"light");
            switched.save(QDir::temp().filePath(name + QStringLiteral("_switched.png")));
            started.save(QDir::temp().filePath(name + QStringLiteral("_started.png")));
        }
        QVERIFY2(difference.pixels == 0, qPrintable(difference.describe()));
    }
};

KESTROVA_TEST_MAIN(TestLiveLookSwitch)
#include "tst_live_look_switch.moc"
