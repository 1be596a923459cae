/*
 * Checks two sides of page scrolling on real widgets: which of them carry a drag scroller once the
 * behaviour is installed on the application, and where a width-limited column sits inside a scroll
 * area. The first looks for a scroller on each viewport; the second measures the column's centre
 * in page coordinates before and after its content shrinks.
 */
#include "test_registry.h"
#include "ui/app/app_scroll_behavior.h"
#include "ui/widgets/scroll_column.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVBoxLayout>
#include <QTest>

class TestAppScrollBehavior : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsAndScrollAreasDragWithTheMouseTextFieldsSelect()
    {
        AppScrollBehavior::install(*qobject_cast<QApplication *>(qApp));
        QWidget window;
        auto *area = new QScrollArea(&window);
        auto *list = new QListWidget(&window);
        auto *text = new QPlainTextEdit(&window);
        window.show();
        QVERIFY(QScroller::hasScroller(area->viewport()));
        QVERIFY(QScroller::hasScroller(list->viewport()));
        QVERIFY(!QScroller::hasScroller(text->viewport()));
    }

    // A form's column stays centred on the whole page when its scroll bar comes and goes, in
    // line with a save bar below it.
    void formColumnKeepsItsPlaceWhenTheBarShows()
    {
        QWidget page;
        page.resize(800, 400);
        auto *outer = new QVBoxLayout(&page);
        outer->setContentsMargins(0, 0, 0, 0);
        QScrollArea *scroll = ScrollColumn::area(&page);
        outer->addWidget(scroll);
        auto *host = new QWidget;
        QVBoxLayout *column = ScrollColumn::column(host, 400, QMargins(16, 16, 16, 16), 0);
        auto *content = new QWidget;
        // 1000 is taller than the 400 page, so the bar has to appear; the later 100 plus the two
        // 16 margins makes 132, which fits without it.
        content->setFixedHeight(1000);
        column->addWidget(content);
        scroll->setWidget(host);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto centre = [&] {
            QWidget *inner = column->parentWidget();
            return inner->mapTo(&page, inner->rect().center()).x();
        };
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        // QRect::center rounds down: a 400 wide column starting at 200 gives 200 + 199 = 399
        // against a page centre of 400, so one pixel is allowed.
        QTRY_VERIFY(qAbs(centre() - page.width() / 2) <= 1);
        content->setFixedHeight(100);
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        QTRY_VERIFY(qAbs(centre() - page.width() / 2) <= 1);
    }
};

KESTROVA_TEST_MAIN(TestAppScrollBehavior)
#include "tst_app_scroll_behavior.moc"
