// A shadow under a panel is painted beside it, never by painting the panel again: what changes
// inside the panel (a caret, a spinner) repaints only itself.
#include "test_registry.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/page.h"
#include "ui/widgets/drop_shadow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Counts the paint events of one widget from the moment it is attached, so it is made after the
// first paint to leave that out. The watched widget is its parent and deletes it; it must not be
// null.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *watched)
        : QObject(watched)
    {
        watched->installEventFilter(this);
    }
    int count = 0;
    // The union of the repainted regions, in the watched widget's own coordinates.
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        // The event is passed on, so the widget still paints as usual.
        return false;
    }
};

const QColor ground(0xF4, 0xF5, 0xF8);

// The host is declared first because the panel and label are built as its descendants. It deletes
// them with itself, unless a test moves the panel elsewhere.
struct Scene {
    QWidget host;
    QFrame *panel = new QFrame(&host);
    QLabel *label = new QLabel(u"一"_s, panel);

    Scene()
    {
        host.resize(600, 400);
        QPalette palette;
        palette.setColor(QPalette::Window, ground);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        panel->setAutoFillBackground(true);
        panel->setPalette(QPalette(Qt::white));
        // The panel covers rows 100 to 249; the sample points below are chosen from that.
        panel->setGeometry(100, 100, 200, 150);
        label->setGeometry(20, 20, 100, 30);
    }
};
} // namespace

class TestDropShadow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aChangeInsideRepaintsOnlyWhatChanged()
    {
        Scene scene;
        DropShadow::set(scene.panel, {.blurRadius = 32, .offset = QPoint(0, 8)});
        scene.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene.host));
        auto *panelPaints = new PaintCounter(scene.panel);
        auto *shadowPaints = new PaintCounter(DropShadow::painterOf(scene.panel));
        auto *labelPaints = new PaintCounter(scene.label);

        scene.label->setText(u"二"_s);
        // A changed label is repainted later from the event loop, so the count is waited for.
        QTRY_COMPARE(labelPaints->count, 1);
        // The panel paints its ground under the see-through label, and nothing more.
        QVERIFY(scene.label->geometry().contains(panelPaints->painted.boundingRect()));
        QCOMPARE(shadowPaints->count, 0);
    }

    void theShadowFollowsItsPanel()
    {
        Scene scene;
        DropShadow::set(scene.panel, {.blurRadius = 32, .offset = QPoint(0, 8), .color = QColor(0, 0, 0, 120)});
        scene.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene.host));
        const auto shade = [&scene](QPoint at) { return scene.host.grab().toImage().pixelColor(at); };
        // Row 262 is 13 below the panel's last row, well within a blur of 32 shifted down by 8.
        // Row 360 is 111 below it and must stay plain ground.
        const QPoint below(200, 262);
        QVERIFY(shade(below).lightness() < ground.lightness() - 10);
        QCOMPARE(shade(QPoint(200, 360)), ground);

        scene.panel->move(100, 180);
        // The moved panel covers rows 180 to 329, so the old shadow point now lies on its white,
        // clear of the label. Row 342 is again 13 below the edge.
        QCOMPARE(shade(below), QColor(Qt::white));
        const QPoint newBelow(200, 342);
        QVERIFY(shade(newBelow).lightness() < ground.lightness() - 10);

        scene.panel->hide();
        QCOMPARE(shade(newBelow), ground);
        scene.panel->show();

        // Given a shadow again, the panel keeps one, of the new look.
        DropShadow::set(scene.panel, {.blurRadius = 8, .offset = QPoint(0, 0)});
        QCOMPARE(scene.host.findChildren<QWidget *>(u"dropShadow"_s).size(), 1);
        // The new blur of 8 without an offset does not reach 13 rows down, so a leftover of the
        // old shadow would show here.
        QCOMPARE(shade(newBelow), ground);

        // Moved to another window, the shadow goes with it, and with it when it goes.
        QWidget other;
        other.resize(600, 400);
        scene.panel->setParent(&other);
        QCOMPARE(scene.host.findChildren<QWidget *>(u"dropShadow"_s).size(), 0);
        QCOMPARE(other.findChildren<QWidget *>(u"dropShadow"_s).size(), 1);
        // The panel now belongs to the other window, and deleting it takes it off that parent, so
        // neither window deletes it again.
        delete scene.panel;
        QCOMPARE(other.findChildren<QWidget *>(u"dropShadow"_s).size(), 0);
    }

    void typingInASidePanelRepaintsNotThePanel()
    {
        QWidget window;
        window.resize(1280, 800);
        auto *page = new Page;
        auto *field = new QLineEdit(page);
        (new QVBoxLayout(page))->addWidget(field);
        auto *panel = new DesktopSidePanel(page, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The panel must have finished opening, or its own movement would repaint the frame during
        // the count.
        QTRY_COMPARE(panel->progress(), 1.0);
        field->setFocus();
        // Lets the repaints caused by the focus change pass before the counters are attached.
        QTest::qWait(50);
        QWidget *frame = window.findChild<QWidget *>(u"sidePanelFrame"_s);
        auto *framePaints = new PaintCounter(frame);
        auto *fieldPaints = new PaintCounter(field);

        QTest::keyClick(field, Qt::Key_A);
        // More than one paint is fine, since the caret may blink as well.
        QTRY_VERIFY(fieldPaints->count > 0);
        QCOMPARE(field->text(), u"a"_s);
        // The field's rectangle is mapped into the frame's coordinates, the ones its painted
        // region uses.
        QVERIFY(QRect(field->mapTo(frame, QPoint()), field->size()).contains(framePaints->painted.boundingRect()));
    }
};

KESTROVA_TEST_MAIN(TestDropShadow)
#include "tst_drop_shadow.moc"
