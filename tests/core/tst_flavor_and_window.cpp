/*
 * Table-driven checks of two decisions: which build flavour a setting text stands for, and what
 * size a window gets from stored numbers and the available screen. Each _data function fills the
 * rows that the test of the same name fetches by column name, so a column renamed in one has to be
 * renamed in the other. No window is opened, since the sizes are passed in as plain values.
 */
#include "test_registry.h"
#include "core/app/flavor.h"
#include "core/app/window_geometry.h"

#include <QTest>

// QTest keeps column values in QVariant, so the optional is declared as a meta type before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(std::optional<double>)

class TestFlavorAndWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void flavorFromSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("global");
        QTest::newRow("global") << QStringLiteral("global") << true;
        QTest::newRow("Overseas") << QStringLiteral("Overseas") << true;
        QTest::newRow("INTL") << QStringLiteral("INTL") << true;
        QTest::newRow("international") << QStringLiteral("International") << true;
        QTest::newRow("oversea") << QStringLiteral("oversea") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("cn") << QStringLiteral("cn") << false;
        QTest::newRow("china") << QStringLiteral("china") << false;
        QTest::newRow("padded") << QStringLiteral(" global") << false;
    }
    void flavorFromSetting()
    {
        QFETCH(QString, setting);
        QFETCH(bool, global);
        QCOMPARE(Flavor::fromSetting(setting) == AppFlavor::global, global);
    }

    void buildFlavourNamesTheTitle()
    {
        // The expected title is chosen with the same isGlobal(), so the test holds in either
        // build.
        QCOMPARE(Flavor::appTitle(),
                 Flavor::isGlobal() ? QStringLiteral("Kestrova") : QStringLiteral("晴舟"));
        QCOMPARE(Flavor::toString(AppFlavor::global), QStringLiteral("AppFlavor.global"));
    }

    void restoredSize_data()
    {
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<std::optional<double>>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("absent") << std::optional<double>() << std::optional<double>() << QSize(1280, 800);
        QTest::newRow("too small") << std::optional<double>(800) << std::optional<double>(500) << QSize(960, 640);
        QTest::newRow("large stays") << std::optional<double>(2000) << std::optional<double>(1500) << QSize(2000, 1500);
        // The two sides are settled apart: 1000.4 becomes the whole number 1000, and the missing
        // height takes the 800 of the absent row.
        QTest::newRow("only width") << std::optional<double>(1000.4) << std::optional<double>() << QSize(1000, 800);
    }
    void restoredSize()
    {
        QFETCH(std::optional<double>, width);
        QFETCH(std::optional<double>, height);
        QFETCH(QSize, expected);
        QCOMPARE(WindowGeometry::restoredSize(width, height), expected);
    }

    void fittedToScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        // The fitted window is smaller than the available area by 16 across and 48 down: 1280 - 16
        // = 1264 and 770 - 48 = 722.
        QTest::newRow("first window on a 1280x800 screen") << QSize(1280, 800) << QSize(1280, 770)
                                                           << QSize(1264, 722);
        QTest::newRow("room to spare") << QSize(1280, 800) << QSize(1920, 1050) << QSize(1280, 800);
        QTest::newRow("never below the minimum") << QSize(1280, 800) << QSize(800, 600) << QSize(960, 640);
        QTest::newRow("no screen known") << QSize(1280, 800) << QSize() << QSize(1280, 800);
    }
    void fittedToScreen()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(WindowGeometry::fittedToScreen(size, available), expected);
    }

    void phoneScalingBelow600Only()
    {
        // 600 exactly is not below the limit, while 599 on one side is enough.
        QVERIFY(!WindowGeometry::shouldUsePhoneDesignScaling(QSize(1280, 600)));
        QVERIFY(WindowGeometry::shouldUsePhoneDesignScaling(QSize(599, 1280)));
        QVERIFY(!WindowGeometry::shouldUsePhoneDesignScaling(QSize(960, 640)));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestFlavorAndWindow)
#include "tst_flavor_and_window.moc"
