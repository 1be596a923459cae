// A side panel slides, and a sheet opens, over a still picture of the window under it: the
// window's widgets are not painted again for each step, and show live once the overlay settles.
#include "test_registry.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/page.h"
#include "ui/widgets/drop_shadow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {
class BeneathPaints : public QObject {
public:
    explicit BeneathPaints(const QList<QWidget *> &watched)
    {
        for (QWidget *widget : watched)
            widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

const QColor pageGround(0xE0, 0xE8, 0xF0);

// A window whose page lies under the overlays: a pageGround and rows of labels.
struct Window {
    QWidget window;
    QWidget *page = new QWidget(&window);
    QList<QLabel *> rows;
    BeneathPaints *beneath = nullptr;

    explicit Window(QSize size = QSize(1280, 800))
    {
        window.resize(size);
        page->setGeometry(window.rect());
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, pageGround);
        page->setPalette(palette);
        auto *layout = new QVBoxLayout(page);
        for (int row = 0; row < 12; ++row)
            layout->addWidget(rows.emplace_back(new QLabel(u"第 %1 行"_s.arg(row), page)));
        window.show();
    }
    bool settle()
    {
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        QTest::qWait(50);
        QList<QWidget *> watched{page};
        for (QLabel *row : std::as_const(rows))
            watched.append(row);
        beneath = new BeneathPaints(watched);
        beneath->setParent(page);
        return true;
    }
    QColor shown(QPoint at) { return window.grab().toImage().pixelColor(at); }
    // The pageGround as the dim leaves it at that share of its darkness.
    static int dimmedLightness(double alpha) { return qRound(pageGround.lightness() * (1.0 - alpha / 255.0)); }
};

Page *panelPage()
{
    auto *page = new Page;
    (new QVBoxLayout(page))->addWidget(new QLabel(u"续费"_s, page));
    return page;
}

// Holds an overlay's slide where it is and moves it by hand, so that each check looks at a step
// it names, however busy the machine.
class HeldSlide {
public:
    explicit HeldSlide(QWidget *overlay)
        : m_animation(overlay->findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly))
    {
    }
    // False when the overlay is not sliding.
    bool hold()
    {
        if (!m_animation || m_animation->state() != QAbstractAnimation::Running)
            return false;
        m_animation->pause();
        return true;
    }
    // To that share of the slide's time (1 ends it), the step painted.
    void to(double share)
    {
        m_animation->setCurrentTime(qRound(share * m_animation->duration()));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

private:
    QPointer<QVariantAnimation> m_animation;
};
} // namespace

class TestOverlayGround : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSlidingPanelPaintsNotThePageBeneath()
    {
        Window scene;
        QVERIFY(scene.settle());
        const QPoint left(100, 700);
        QCOMPARE(scene.shown(left), pageGround);
        const int start = scene.beneath->count;
        Page *page = panelPage();
        QPointer<DesktopSidePanel> panel = new DesktopSidePanel(page, &scene.window);
        HeldSlide slide(panel);
        QVERIFY(slide.hold());
        auto *cover = panel->findChild<QWidget *>(u"slideCover"_s);
        QVERIFY(cover);
        BeneathPaints coverPaints({cover});
        const QRect settled = panel->panelGeometry();
        // Left of where the panel settles, but within the shadow's reach once it is close.
        const QPoint settledLeft = settled.topLeft() + QPoint(40, 700);

        // Each step: the page lies dimmed as far as the dim has come, the panel over it. Up to
        // where the sliding panel's shadow reaches where it settles.
        int steps = 0;
        for (const double share : {0.05, 0.15, 0.3}) {
            const int painted = coverPaints.count;
            slide.to(share);
            QVERIFY2(coverPaints.count > painted, "the step was not painted");
            const double progress = panel->progress();
            QVERIFY2(progress > 0.1 && progress < 0.7, qPrintable(QString::number(progress)));
            const int beneathBefore = scene.beneath->count;
            const QImage step = scene.window.grab().toImage();
            QCOMPARE(scene.beneath->count, beneathBefore);
            const int dimmed = Window::dimmedLightness(int(DesktopSidePanel::scrimAlpha * progress));
            QVERIFY2(qAbs(step.pixelColor(left).lightness() - dimmed) <= 1 && step.pixelColor(left) != pageGround,
                     qPrintable(u"%1 at %2, %3 dimmed"_s.arg(step.pixelColor(left).lightness()).arg(progress).arg(dimmed)));
            // Where the panel settles, its left part still shows the dimmed page; where it is, the panel.
            QCOMPARE(step.pixelColor(settledLeft), step.pixelColor(left));
            const int panelLeft = settled.left() + int((1.0 - progress) * settled.width());
            QVERIFY(step.pixelColor(QPoint(panelLeft + 20, 700)) != step.pixelColor(left));
            ++steps;
        }
        QCOMPARE(steps, 3);
        // The slide's steps painted nothing beneath.
        QCOMPARE(scene.beneath->count, start);
        slide.to(1.0);
        QCOMPARE(panel->progress(), 1.0);
        QTRY_VERIFY(!panel->testAttribute(Qt::WA_OpaquePaintEvent));
        QTest::qWait(100);
        // (Grabs paint the page too: counted before them.)
        const int afterIn = scene.beneath->count - start;
        QVERIFY(qAbs(scene.shown(left).lightness() - Window::dimmedLightness(DesktopSidePanel::scrimAlpha)) <= 1);

        // Settled, the page beneath shows live: a row read again shows at once.
        scene.rows.first()->setText(u"已续费"_s);
        QTRY_VERIFY(scene.beneath->count > start + afterIn);
        const QImage before = scene.window.grab().toImage();
        const QRect row = scene.rows.first()->geometry();
        scene.rows.first()->setText(u"第 0 行"_s);
        QTRY_VERIFY(scene.window.grab().toImage().copy(row) != before.copy(row));
        const int beforeOut = scene.beneath->count;

        page->close();
        QVERIFY(slide.hold());
        steps = 0;
        double last = 1.0;
        for (const double share : {0.3, 0.6, 0.9}) {
            slide.to(share);
            QVERIFY(panel);
            const double progress = panel->progress();
            QVERIFY2(progress > 0.1 && progress < last, qPrintable(QString::number(progress)));
            last = progress;
            const int beneathBefore = scene.beneath->count;
            const int lightness = scene.shown(left).lightness();
            QCOMPARE(scene.beneath->count, beneathBefore);
            const int dimmed = Window::dimmedLightness(int(DesktopSidePanel::scrimAlpha * progress));
            QVERIFY2(qAbs(lightness - dimmed) <= 1 && lightness < pageGround.lightness(),
                     qPrintable(u"%1 at %2, %3 dimmed"_s.arg(lightness).arg(progress).arg(dimmed)));
            ++steps;
        }
        QCOMPARE(steps, 3);
        // The page beneath was rendered once for the slide out.
        const int sliding = scene.beneath->count - beforeOut;
        slide.to(1.0);
        QTRY_VERIFY(!panel);
        QTest::qWait(100);
        const int out = scene.beneath->count - beforeOut;
        QCOMPARE(scene.shown(left), pageGround);
        // In and out (13 widgets a whole paint): shown live once slid in; rendered once for the
        // slide out, and shown once gone.
        QVERIFY2(afterIn <= 13 && sliding <= 13 && out <= 2 * 13,
                 qPrintable(u"%1 in, %2 sliding out, %3 out"_s.arg(afterIn).arg(sliding).arg(out)));

        // Gone, the page is live: a change shows.
        const QImage shown = scene.window.grab().toImage();
        scene.rows.first()->setText(u"已续费"_s);
        QTRY_VERIFY(scene.window.grab().toImage().copy(row) != shown.copy(row));
    }

    // The panel and its shadow slide as a picture: what the panel holds is painted for the
    // picture and once settled, whatever the number of steps.
    void aSlidingPanelPaintsItsContentsOnce()
    {
        Window scene;
        QVERIFY(scene.settle());
        auto *page = new Page;
        auto *layout = new QVBoxLayout(page);
        QList<QWidget *> contents;
        for (int row = 0; row < 8; ++row)
            layout->addWidget(contents.emplace_back(new QLabel(u"课时 %1"_s.arg(row), page)));
        QPointer<DesktopSidePanel> panel = new DesktopSidePanel(page, &scene.window);
        HeldSlide slide(panel);
        QVERIFY(slide.hold());
        auto *frame = scene.window.findChild<QWidget *>(u"sidePanelFrame"_s);
        contents << page << frame << DropShadow::painterOf(frame);
        BeneathPaints panelPaints(contents);
        auto *cover = panel->findChild<QWidget *>(u"slideCover"_s);
        QVERIFY(cover);
        BeneathPaints coverPaints({cover});
        constexpr int steps = 12;
        for (int step = 1; step <= steps; ++step)
            slide.to(double(step) / steps);
        QCOMPARE(panel->progress(), 1.0);
        QTest::qWait(100);
        const int in = panelPaints.count;
        const int coverIn = coverPaints.count;
        page->close();
        QVERIFY(slide.hold());
        for (int step = 1; step <= steps; ++step)
            slide.to(double(step) / steps);
        QTRY_VERIFY(!panel);
        // Each of the 11 a picture and a live paint in; a picture out; the steps painted the cover.
        QVERIFY2(coverIn >= steps - 1 && coverPaints.count - coverIn >= steps - 1 && in <= 2 * 11
                     && panelPaints.count - in <= 11,
                 qPrintable(u"%1 and %2 steps painted, %3 in, %4 out"_s.arg(coverIn).arg(coverPaints.count - coverIn)
                                .arg(in).arg(panelPaints.count - in)));
    }

    void aSheetOpensOverAPictureThenShowsTheWindowLive()
    {
        Window scene;
        QVERIFY(scene.settle());
        auto *card = new QWidget;
        card->setAutoFillBackground(true);
        card->setFixedSize(320, 200);
        QPointer<ModalSheet> sheet = new ModalSheet(&scene.window, card);
        BeneathPaints sheetPaints({sheet});
        QTRY_VERIFY(sheetPaints.count > 0);
        const int beneathAtFirstFrame = scene.beneath->count;
        QTRY_VERIFY(!sheet->testAttribute(Qt::WA_OpaquePaintEvent));
        QTest::qWait(100);
        // Its first frame painted nothing beneath; showing the window live painted it once.
        QCOMPARE(beneathAtFirstFrame, 0);
        QVERIFY2(scene.beneath->count <= 13, qPrintable(QString::number(scene.beneath->count)));
        const QPoint left(100, 700);
        QVERIFY(qAbs(scene.shown(left).lightness() - Window::dimmedLightness(0x73)) <= 1);

        const QRect row = scene.rows.last()->geometry();
        const QImage before = scene.window.grab().toImage();
        scene.rows.last()->setText(u"已续费"_s);
        QTRY_VERIFY(scene.window.grab().toImage().copy(row) != before.copy(row));
        sheet->dismiss();
        QTRY_VERIFY(!sheet);
        QTRY_COMPARE(scene.shown(left), pageGround);
    }
};

KESTROVA_TEST_MAIN(TestOverlayGround)
#include "tst_overlay_ground.moc"
