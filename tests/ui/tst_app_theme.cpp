#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class TestAppTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setsDifferAndKeepTheirValues()
    {
        QCOMPARE(AppThemeColors::light().primary, QColor::fromRgba(0xFF2563EB));
        QCOMPARE(AppThemeColors::dark().primary, QColor::fromRgba(0xFF60A5FA));
        QCOMPARE(AppThemeColors::light().textMute, AppThemeColors::dark().textMute);
        QCOMPARE(AppThemeColors::dark().shadow.alpha(), 0x66);
    }

    void onPrimaryText()
    {
        QCOMPARE(AppTheme::onPrimary(true), QColor::fromRgba(0xFF0F172A));
        QCOMPARE(AppTheme::onPrimary(false), QColor(Qt::white));
    }

    void lerpEnds()
    {
        const auto &light = AppThemeColors::light();
        const auto &dark = AppThemeColors::dark();
        QCOMPARE(light.lerp(dark, 0), light);
        QCOMPARE(light.lerp(dark, 1), dark);
        QCOMPARE(light.lerp(dark, 0.5).shadow.alpha(), (0x12 + 0x66 + 1) / 2);
    }

    void applyFollowsTheChoiceAndWidgetsFindTheirSet()
    {
        auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
        AppTheme::apply(app, true);
        QWidget widget;
        QCOMPARE(&AppThemeColors::current(), &AppThemeColors::dark());
        QCOMPARE(&AppThemeColors::of(&widget), &AppThemeColors::dark());
        QCOMPARE(widget.palette().color(QPalette::Window), AppThemeColors::dark().bg);
        AppTheme::apply(app, false);
        QCOMPARE(&AppThemeColors::current(), &AppThemeColors::light());
        QCOMPARE(&AppThemeColors::of(nullptr), &AppThemeColors::light());
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
