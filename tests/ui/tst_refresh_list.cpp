// The refresh-and-load-more list: when it asks for a refresh or for more, and when it does not.
#include "test_registry.h"
#include "ui/widgets/refresh_list.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QApplication>

using namespace Qt::StringLiterals;

class TestRefreshList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refreshByButtonAndF5ButNotTwice()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *list = new RefreshList(&page);
        // The list makes the button, but the page decides where it stands, here above the list.
        layout->addWidget(list->refreshButton());
        layout->addWidget(list);
        list->refreshButton()->show();
        list->installRefreshShortcut(&page);
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QSignalSpy refreshes(list, &RefreshList::refreshRequested);
        QTest::mouseClick(list->refreshButton(), Qt::LeftButton);
        page.setFocus();
        QTest::keyClick(&page, Qt::Key_F5);
        QCOMPARE(refreshes.size(), 2);
        QVERIFY(list->refreshButton()->toolTip().endsWith(u"(F5)"_s));
        // While a refresh runs, the button and F5 are both tried again and neither may add to the
        // two requests already counted.
        list->setRefreshing(true);
        QTest::mouseClick(list->refreshButton(), Qt::LeftButton);
        QTest::keyClick(&page, Qt::Key_F5);
        QCOMPARE(refreshes.size(), 2);
        list->setRefreshing(false);
        list->showRefreshDone(u"已刷新"_s);
        QVERIFY(list->refreshNote()->isVisibleTo(&page));
        // The note goes away by itself; nothing here hides it, so the check waits for it.
        QTRY_VERIFY(!list->refreshNote()->isVisibleTo(&page));
    }

    void moreIsAskedOnlyFromAnIdleOrFailedFooter()
    {
        RefreshList list;
        list.resize(400, 200);
        // Twenty rows of at least 40 pixels need 800 in a list 200 high, so there is something to
        // scroll.
        for (int i = 0; i < 20; ++i) {
            auto *row = new QLabel(u"row %1"_s.arg(i));
            row->setMinimumHeight(40);
            list.addRow(row);
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.rows().size(), 20);
        QSignalSpy more(&list, &RefreshList::loadMoreRequested);
        list.setFooter(RefreshList::Footer::noMore);
        QScrollBar *bar = list.scrollArea()->verticalScrollBar();
        // The range is known only once the rows are laid out. With a maximum of 0 the bar could
        // not move, and the check for no request would pass without testing anything.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCOMPARE(more.size(), 0);
        // Reaching the end of an idle list asks, once: the footer turns to loading.
        bar->setValue(0);
        list.setFooter(RefreshList::Footer::idle);
        // The bar has to come from the top: a QScrollBar set to the value it already has reports
        // no change, so the list would not learn that the end was reached.
        bar->setValue(bar->maximum());
        QCOMPARE(more.size(), 1);
        QCOMPARE(list.footer(), RefreshList::Footer::loading);
        // The footer is loading now, so a click on its button must not ask for the same page
        // again.
        QTest::mouseClick(list.findChild<QPushButton *>(u"refreshListMore"_s), Qt::LeftButton);
        QCOMPARE(more.size(), 1);
        // A failed page is asked for again by a click on the footer.
        list.setFooter(RefreshList::Footer::failed);
        auto *retry = list.findChild<QPushButton *>(u"refreshListRetry"_s);
        // The retry button may appear a little after the footer's state changes, and the click
        // needs it on screen.
        QTRY_VERIFY(retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(more.size(), 2);
        // Scrolling on at the end is the desktop's pull-up.
        list.setFooter(RefreshList::Footer::idle);
        const QPoint inside = list.scrollArea()->viewport()->rect().center();
        // An angle delta of -120 is one notch downwards. The bar was last put at its end, where a
        // notch has no further to scroll, so the request has to come from the wheel event and not
        // from a change of the bar's value.
        QWheelEvent wheel(inside, list.scrollArea()->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.scrollArea()->viewport(), &wheel);
        QCOMPARE(more.size(), 3);
        list.clearRows();
        // The rows may go after clearRows() has returned, so the count is awaited.
        QTRY_COMPARE(list.rows().size(), 0);
    }
};

KESTROVA_TEST_MAIN(TestRefreshList)
#include "tst_refresh_list.moc"
