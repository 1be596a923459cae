/*
 * Holds the theme's colours to fixed values, to contrast arithmetic and to pixels read back from
 * drawn widgets. Luminance feeds the contrast ratio, which judges both colour pairs and the header
 * picture; a tolerant colour match, and a column scan built on it, find boxes, names, labels and
 * lines in grabbed images. The pixel tests choose light or dark before they build their widgets,
 * and those that grab a window wait until it is exposed.
 */
#include "test_registry.h"
#include "look_scope.h"
#include "ui/agreement/agreement_header_art.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/check_row_delegate.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <cmath>

namespace {
// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor &color)
{
    // Takes a channel of 0 to 255 to linear light: a straight line near black, a power curve above
    // it. 0x76 is 118, or 0.463 once scaled, and comes out near 0.181.
    auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0. Alpha plays no part: a see-through
    // colour is judged as if it were opaque.
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

// The lighter colour goes on top whichever way round the two are given, so the ratio is at least
// 1. Black and white give 1.05 / 0.05 = 21.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Adds up the three channel differences and ignores alpha, which leaves room for blending at
// edges. Differences of 7, 8 and 8 make 23 and match; 8, 8 and 8 make 24 and do not.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
}

// The first run of columns of a band of rows that hold a pixel near colour: its first and
// last column.
std::pair<int, int> columnsOf(const QImage &image, const QRect &band, const QColor &colour)
{
    int first = -1;
    for (int x = band.left(); x < band.right(); ++x) {
        bool holds = false;
        for (int y = band.top(); y <= band.bottom() && !holds; ++y)
            holds = near(image.pixelColor(x, y), colour);
        // The run opens at the first column that holds the colour and closes at the first one
        // after it that does not, so later runs, such as other letters, are not joined to it.
        if (holds && first < 0)
            first = x;
        else if (!holds && first >= 0)
            return {first, x - 1};
    }
    // With no match this is {-1, -1}; the locked row's check relies on that to show a colour is
    // absent.
    return {first, first};
}
} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setsDifferAndKeepTheirValues()
    {
        // Literal values on purpose: comparing with the theme's own constants would let a changed
        // colour pass.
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
        // The shadow's alpha is 18 in light and 102 in dark, so halfway is 60. A lerp that skipped
        // alpha would fail here.
        QCOMPARE(light.lerp(dark, 0.5).shadow.alpha(), (0x12 + 0x66 + 1) / 2);
    }

    // Colours the design leaves open are held to the WCAG contrast ratios: 4.5:1 for text, 3:1 for
    // large text and for rings and outlines that must be seen.
    void openColoursReachTheirContrast_data()
    {
        QTest::addColumn<QColor>("fore");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<double>("minimum");
        for (const bool dark : {false, true}) {
            const AppThemeColors &c = dark ? AppThemeColors::dark() : AppThemeColors::light();
            const char *mode = dark ? "dark " : "light ";
            auto row = [mode](const char *name, QColor fore, QColor back, double minimum) {
                // The built tag is a temporary, which is enough because newRow copies the text.
                QTest::newRow(QByteArray(mode).append(name).constData()) << fore << back << minimum;
            };
            // Rings and disabled text can land on each of these three grounds, so each pair has to
            // pass by itself.
            for (const QColor &back : {c.bg, c.surface, c.surface2}) {
                row("focus ring", AppTheme::focusRing(dark), back, 3);
                row("disabled text", AppTheme::disabledText(dark), back, 4.5);
            }
            row("focus ring on primary", AppTheme::focusRingOnPrimary(), c.primary, 3);
            row("focus ring on the standard blue", AppTheme::focusRingOnPrimary(), AppTheme::standardBlue(), 3);
            row("focus ring in the rail", AppTheme::focusRing(dark), c.surface, 3);
            row("hovered primary button", AppTheme::onPrimary(dark), AppTheme::primaryHover(dark), 4.5);
            row("hovered text button", c.primaryInk, c.primarySoft, 4.5);
            row("hovered secondary button", c.textSub, c.primarySoft, 4.5);
            row("hovered outline button", c.textPrimary, c.surface2, 4.5);
            row("checkbox mark", AppTheme::onPrimary(dark), c.primary, 3);
            row("checkbox outline", c.textSub, c.surface, 3);
            // A toast is inverted: the surface colour is its text and the text colour its ground.
            row("toast", c.surface, c.textPrimary, 4.5);
            row("text on a warn button", AppTheme::onWarn(dark), c.warn, 4.5);
            row("text on a danger button", AppTheme::onDanger(dark), c.danger, 4.5);
        }
    }
    void openColoursReachTheirContrast()
    {
        QFETCH(QColor, fore);
        QFETCH(QColor, back);
        QFETCH(double, minimum);
        const double ratio = contrastRatio(fore, back);
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 on %2: %3").arg(fore.name(), back.name()).arg(ratio)));
    }

    void contrastFormula()
    {
        // Scaled and rounded, so that 21 is compared as the whole number 2100 rather than as an
        // inexact double.
        QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(contrastRatio(Qt::white, Qt::white), 1.0);
        // The familiar mid grey that just passes for text on white.
        QVERIFY(qAbs(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    }

    // The agreement's header picture has a dark look too: its 22 px bold title stays legible.
    void headerPictureKeepsTheTitleLegible_data()
    {
        addLightAndDarkRows();
    }
    void headerPictureKeepsTheTitleLegible()
    {
        QFETCH(bool, dark);
        const auto look = lookForScope(dark);
        const AppThemeColors &c = dark ? AppThemeColors::dark() : AppThemeColors::light();
        AgreementHeaderArt header;
        header.resize(400, 150);
        QImage image(header.size(), QImage::Format_ARGB32);
        // The image starts in the surface colour and render leaves out DrawWindowBackground, so
        // wherever the header paints thinly or not at all, the title is judged against the surface
        // behind it.
        image.fill(c.surface);
        header.render(&image, {}, {}, QWidget::DrawChildren);
        // Where the title sits: centred, 50 below the top.
        for (const QPoint at : {QPoint(200, 55), QPoint(120, 75), QPoint(280, 80)})
            QVERIFY2(contrastRatio(c.textPrimary, image.pixelColor(at)) >= 3, qPrintable(image.pixelColor(at).name()));
    }

    // Rows that tick show the theme's checkbox, not the stock square: a box of the checkbox's
    // size, filled in the primary colour when ticked and ringed in the secondary text colour
    // when not, with the name clear of it.
    void checkRowsDrawTheThemesBox_data()
    {
        addLightAndDarkRows();
    }
    void checkRowsDrawTheThemesBox()
    {
        QFETCH(bool, dark);
        const auto look = lookForScope(dark);
        const AppThemeColors &c = dark ? AppThemeColors::dark() : AppThemeColors::light();
        QListWidget list;
        list.setFrameShape(QFrame::NoFrame);
        // The view does not own its delegate; the list as parent is what deletes it.
        list.setItemDelegate(new CheckRowDelegate(&list));
        AppTypography::setRole(&list, TextRole::body, TextTone::primary);
        for (const auto &[name, state] : {std::pair{QStringLiteral("王小明"), Qt::Checked},
                                          std::pair{QStringLiteral("Lily"), Qt::Unchecked},
                                          std::pair{QStringLiteral("李思琪"), Qt::Checked}}) {
            auto *item = new QListWidgetItem(name, &list);
            // Three rows of 44 make 132, so all of them are visible in the 140 high list and in
            // the grab.
            item->setSizeHint(QSize(0, 44));
            item->setCheckState(state);
            // Enabled but not selectable, so no selection colour can cover the ground the scans
            // compare with.
            item->setFlags(Qt::ItemIsEnabled);
        }
        // A locked row: ticked, and its name reads as disabled.
        list.item(2)->setFlags(Qt::NoItemFlags);
        list.resize(320, 140);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The viewport is grabbed rather than the list, because visualItemRect answers in viewport
        // coordinates.
        const QImage image = list.viewport()->grab().toImage();
        const QRect ticked = list.visualItemRect(list.item(0));
        const QRect open = list.visualItemRect(list.item(1));

        const auto [fillLeft, fillRight] = columnsOf(image, ticked, c.primary);
        // A left edge of at least 8 also rejects the -1 of a box that was not found. Both ends
        // count towards the width: columns 12 to 29 are 18 wide.
        QVERIFY2(fillLeft >= 8 && fillRight - fillLeft + 1 >= 18, qPrintable(QStringLiteral("%1..%2").arg(fillLeft).arg(fillRight)));
        // The open box is hollow, but its top and bottom lines put the ring's colour in the
        // columns between its sides, so the run still spans the whole box.
        const auto [ringLeft, ringRight] = columnsOf(image, open, c.textSub);
        QVERIFY2(ringLeft >= 8 && ringRight - ringLeft + 1 >= 18, qPrintable(QStringLiteral("%1..%2").arg(ringLeft).arg(ringRight)));
        QCOMPARE(ringLeft, fillLeft);

        // The name starts after a clear gap on both rows.
        const QColor ground = image.pixelColor(ticked.right() - 4, ticked.center().y());
        // Scans column by column for a pixel unlike the ground. A row without a name gives -1,
        // which makes the gap negative and fails the checks below.
        const auto firstInk = [&](const QRect &row, int from) {
            for (int x = from; x < row.right(); ++x)
                for (int y = row.top(); y <= row.bottom(); ++y)
                    if (!near(image.pixelColor(x, y), ground))
                        return x;
            return -1;
        };
        // Starts two columns past the box, so that a blended edge column is not taken for the
        // name. With the box ending at 29 the scan starts at 31, and the name may begin at 36 at
        // the earliest.
        const int nameLeft = firstInk(ticked, fillRight + 2);
        QVERIFY2(nameLeft - fillRight > 6, qPrintable(QString::number(nameLeft - fillRight)));
        const int openNameLeft = firstInk(open, ringRight + 2);
        QVERIFY2(openNameLeft - ringRight > 6, qPrintable(QString::number(openNameLeft - ringRight)));

        // The left edge moves past the box, so only the name is searched: it must hold the
        // disabled colour and nothing near the primary one.
        const QRect locked = list.visualItemRect(list.item(2)).adjusted(fillRight + 2, 0, 0, 0);
        QVERIFY(columnsOf(image, locked, AppTheme::disabledText(dark)).first >= 0);
        QCOMPARE(columnsOf(image, locked, c.textPrimary).first, -1);
    }

    // Pill buttons (the forms' save, sign-in) write their label in the theme's ink on primary.
    void pillLabelIsTheInkOnPrimary()
    {
        QFETCH(bool, dark);
        const auto look = lookForScope(dark);
        QPushButton button(QStringLiteral("保存修改"));
        AppTheme::setLook(&button, Look::pillButton);
        button.resize(200, 48);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        const QImage image = button.grab().toImage();
        const QColor ink = AppTheme::onPrimary(dark);
        // The ink of the opposite look: finding it would mean the label was coloured for the wrong
        // theme.
        const QColor other = dark ? QColor(Qt::white) : QColor::fromRgba(0xFF0F172A);
        int inkPixels = 0;
        int otherPixels = 0;
        // Inside the rounded ends, where only the fill and the label are.
        for (int y = 8; y < image.height() - 8; ++y)
            for (int x = 28; x < image.width() - 28; ++x) {
                // Each match adds 1. Blended letter edges may match neither ink, so the check asks
                // for just over 10 clear pixels, not for a share of the label.
                inkPixels += near(image.pixelColor(x, y), ink);
                otherPixels += near(image.pixelColor(x, y), other);
            }
        QVERIFY2(inkPixels > 10, qPrintable(QString::number(inkPixels)));
        QCOMPARE(otherPixels, 0);
    }
    // A divider draws its line whether it was made as a plain widget or as a frame.
    void dividersDrawTheirLine_data()
    {
        QTest::addColumn<bool>("frame");
        QTest::newRow("plain widget") << false;
        QTest::newRow("frame") << true;
    }
    void dividersDrawTheirLine()
    {
        QFETCH(bool, frame);
        AppTheme::apply(*qobject_cast<QApplication *>(QCoreApplication::instance()), false);
        QWidget host;
        AppTheme::setLook(&host, Look::page);
        host.resize(120, 20);
        QWidget *line = frame ? new QFrame(&host) : new QWidget(&host);
        AppTheme::setLook(line, Look::divider);
        // The line fills row 10 alone, so the pixel in row 10 is on it and the one in row 5 is on
        // the page.
        line->setGeometry(0, 10, 120, 1);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage image = host.grab().toImage();
        QVERIFY2(near(image.pixelColor(60, 10), AppThemeColors::current().border),
                 qPrintable(image.pixelColor(60, 10).name()));
        // Without this, a host filled with the border colour would pass the check above with no
        // line drawn.
        QVERIFY(!near(image.pixelColor(60, 5), AppThemeColors::current().border));
    }

    // Qt Test pairs this with its test by the _data suffix, so its place in the class does not
    // matter.
    void pillLabelIsTheInkOnPrimary_data()
    {
        addLightAndDarkRows();
    }

    void applyFollowsTheChoiceAndWidgetsFindTheirSet()
    {
        auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
        AppTheme::apply(app, true);
        QWidget widget;
        // Addresses are compared, not values: callers must get the shared set itself, not an equal
        // copy.
        QCOMPARE(&AppThemeColors::current(), &AppThemeColors::dark());
        QCOMPARE(&AppThemeColors::of(&widget), &AppThemeColors::dark());
        QCOMPARE(widget.palette().color(QPalette::Window), AppThemeColors::dark().bg);
        AppTheme::apply(app, false);
        QCOMPARE(&AppThemeColors::current(), &AppThemeColors::light());
        // A null widget is allowed and here gives the light set, which was applied just before.
        QCOMPARE(&AppThemeColors::of(nullptr), &AppThemeColors::light());
    }
};

KESTROVA_TEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
