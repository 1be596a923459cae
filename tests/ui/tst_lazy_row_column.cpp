// The column that makes only the rows near the view: what it makes, where rows of different
// heights go, and that scrolling, refreshing deep in the list and Tab keep to the right rows.
#include "test_registry.h"
#include "ui/widgets/lazy_row_column.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tap_area.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int rowCount = 5000;
constexpr int headerHeight = 24;
constexpr int cardHeight = 40;
constexpr int gap = 6;
// Row 3 is a long text that wraps over several lines.
constexpr int wrappedRow = 3;

bool isHeader(int row)
{
    return row % 10 == 0;
}

// A list like the drill-downs': a header every ten rows, cards between, one wrapping text.
struct LazyList {
    QWidget page;
    QScrollArea *scroll = ScrollColumn::area(&page);
    LazyRowColumn *column = nullptr;
    QList<int> made;
    QList<int> tapped;

    explicit LazyList(int mostAtOnce = 0)
    {
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        auto *host = new QWidget;
        scroll->setWidget(host);
        QVBoxLayout *rows = ScrollColumn::column(host, 720, QMargins(8, 8, 8, 8), 0);
        column = new LazyRowColumn(scroll);
        column->setMostMadeAtOnce(mostAtOnce);
        column->setGapAfter(1, gap);
        rows->addWidget(column);
        rows->addStretch(1);
        fill();
        page.resize(400, 300);
        page.show();
    }

    void fill()
    {
        column->setRows({ .count = rowCount,
            .kind = [](int row) { return isHeader(row) ? 0 : 1; },
            .make = [this](int row) { return make(row); } });
    }

    QWidget *make(int row)
    {
        made.append(row);
        if (row == wrappedRow) {
            auto *label = new QLabel(QString(u"很长的学员名字 "_s).repeated(30));
            label->setWordWrap(true);
            label->setObjectName(u"row%1"_s.arg(row));
            return label;
        }
        if (isHeader(row)) {
            auto *label = new QLabel(u"Day %1"_s.arg(row / 10));
            label->setFixedHeight(headerHeight);
            label->setObjectName(u"row%1"_s.arg(row));
            return label;
        }
        auto *card = new TapArea;
        card->setObjectName(u"row%1"_s.arg(row));
        card->setFocusPolicy(Qt::StrongFocus);
        card->setFixedHeight(cardHeight);
        QObject::connect(card, &TapArea::clicked, &page, [this, row] { tapped.append(row); });
        return card;
    }

    int rowOf(const QWidget *widget) const
    {
        return widget ? widget->objectName().mid(3).toInt() : -1;
    }
    QScrollBar *bar() const { return scroll->verticalScrollBar(); }
};
// A card that counts how often its height is asked for.
class LazyCountedCard : public TapArea {
public:
    explicit LazyCountedCard(int &asked) : m_asked(asked) {}
    QSize sizeHint() const override
    {
        ++m_asked;
        return TapArea::sizeHint();
    }

private:
    int &m_asked;
};
} // namespace

class TestLazyRowColumn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void makesTheRowsNearTheViewOnly()
    {
        LazyList list;
        QVERIFY(QTest::qWaitForWindowExposed(&list.page));
        QVERIFY2(
            list.column->madeCount() < 30, qPrintable(QString::number(list.column->madeCount())));
        QVERIFY(list.column->rowWidget(0));
        QVERIFY(!list.column->rowWidget(200));

        // Rows stack in their measured heights, the wrapped text taller than a card.
        const QWidget *wrapped = list.column->rowWidget(wrappedRow);
        QVERIFY(wrapped->height() > 2 * cardHeight);
        QCOMPARE(
            list.column->rowWidget(wrappedRow + 1)->y(), wrapped->geometry().bottom() + 1 + gap);
        // Rows not made yet take their kind's height: the column's length is exact.
        const int headers = rowCount / 10;
        const int expected = headers * headerHeight + (rowCount - headers - 1) * cardHeight
            + wrapped->height() + (rowCount - headers - 1) * gap;
        QTRY_COMPARE(list.column->height(), expected);

        QTRY_VERIFY(list.bar()->maximum() > 100000);
        list.bar()->setValue(list.bar()->maximum());
        QVERIFY(list.column->rowWidget(rowCount - 1));
        QVERIFY(list.column->rowWidget(rowCount - 1)->isVisible());
        QVERIFY(!list.column->rowWidget(0));
        QVERIFY2(
            list.column->madeCount() < 30, qPrintable(QString::number(list.column->madeCount())));
        QVERIFY(list.made.size() < 80);

        // A narrower column measures the text again.
        const int wide = list.column->rowTop(wrappedRow + 1);
        list.bar()->setValue(0);
        list.page.resize(250, 300);
        QTRY_VERIFY(list.column->rowTop(wrappedRow + 1) > wide);
    }

    void refreshDeepInTheListKeepsThePlaceAndTheTappedRow()
    {
        LazyList list;
        QVERIFY(QTest::qWaitForWindowExposed(&list.page));
        QTRY_VERIFY(list.bar()->maximum() > 100000);
        list.bar()->setValue(list.bar()->maximum() / 2);
        const int value = list.bar()->value();
        const QPoint middle = list.scroll->viewport()->rect().center();
        const QWidget *before = list.scroll->viewport()->childAt(middle);
        const int shownRow = list.rowOf(before);
        QVERIFY(shownRow > 2000);

        list.fill();
        QCoreApplication::processEvents();
        QCOMPARE(list.bar()->value(), value);
        QWidget *after = list.scroll->viewport()->childAt(middle);
        QCOMPARE(list.rowOf(after), shownRow);
        if (isHeader(shownRow))
            after = list.column->rowWidget(shownRow + 1);
        QTest::mouseClick(after, Qt::LeftButton);
        QCOMPARE(list.tapped, QList<int> { list.rowOf(after) });
    }

    void aKeyedReloadKeepsTheWidgetsOfRowsStillListed()
    {
        // Records newest first, told apart by id; a reload brings one more on top.
        QWidget page;
        QScrollArea *scroll = ScrollColumn::area(&page);
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        auto *host = new QWidget;
        scroll->setWidget(host);
        QVBoxLayout *rows = ScrollColumn::column(host, 720, QMargins(8, 8, 8, 8), 0);
        auto *column = new LazyRowColumn(scroll);
        rows->addWidget(column);
        rows->addStretch(1);
        QList<int> ids;
        for (int id = 1000; id > 0; --id)
            ids.append(id);
        QList<int> made;
        int asked = 0;
        const auto show = [&] {
            column->setRows({.count = int(ids.size()),
                             .kind = {},
                             .make =
                                 [&](int row) {
                                     made.append(ids.at(row));
                                     auto *card = new LazyCountedCard(asked);
                                     card->setObjectName(u"id%1"_s.arg(ids.at(row)));
                                     card->setFocusPolicy(Qt::StrongFocus);
                                     card->setFixedHeight(cardHeight);
                                     return card;
                                 },
                             .key = [&](int row) { return QString::number(ids.at(row)); }});
        };
        show();
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 20000);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        QWidget *focused = scroll->viewport()->childAt(scroll->viewport()->rect().center());
        QVERIFY(focused);
        focused->setFocus();
        // Rows a little further from the view are made in the pauses after: let them be.
        const auto settle = [&made] {
            for (qsizetype seen = -1; seen != made.size();) {
                seen = made.size();
                QTest::qWait(30);
            }
        };
        settle();
        const int row = column->rowOf(focused);
        const QString id = focused->objectName();
        const qsizetype madeBefore = made.size();
        const int askedBefore = asked;

        ids.prepend(1001);
        show();
        settle();
        // The focused card is the same widget, one row further down, and still has the focus;
        // only the rows that moved into reach (of the view, and of the pauses') are made.
        QCOMPARE(QApplication::focusWidget(), focused);
        QCOMPARE(focused->objectName(), id);
        QCOMPARE(column->rowOf(focused), row + 1);
        QCOMPARE(column->rowWidget(row + 1), focused);
        QVERIFY2(made.size() - madeBefore <= 2, qPrintable(QString::number(made.size() - madeBefore)));
        // Kept widgets keep their measured heights: only a row made anew is measured.
        QVERIFY2(asked - askedBefore <= 2, qPrintable(QString::number(asked - askedBefore)));

        // A record gone takes its card with it.
        ids.removeAt(row + 1);
        show();
        QCoreApplication::processEvents();
        QVERIFY(!page.findChild<QWidget *>(id));
        QCOMPARE(column->rowOf(column->rowWidget(row + 1)), row + 1);
        QCOMPARE(column->rowWidget(row + 1)->objectName(), u"id%1"_s.arg(ids.at(row + 1)));
    }

    void theNextViewIsMadeInThePausesSoAPageDownFindsItsRows()
    {
        LazyList list;
        QVERIFY(QTest::qWaitForWindowExposed(&list.page));
        QTRY_VERIFY(list.bar()->maximum() > 1000);
        list.bar()->setValue(list.bar()->maximum() / 2);
        const int view = list.scroll->viewport()->height();
        const auto rowAtView = [&list](int y) {
            return list.column->rowAt(list.column->mapFrom(list.scroll->viewport(), QPoint(0, y)).y());
        };
        const int lastOfNextView = rowAtView(2 * view - 1);
        QTRY_VERIFY(list.column->rowWidget(lastOfNextView));
        const QList<int> madeBefore = list.made;
        list.bar()->setValue(list.bar()->value() + view);
        // Every row on screen now was there before the page down.
        for (int row = rowAtView(0); row <= rowAtView(view - 1); ++row)
            QVERIFY2(madeBefore.contains(row), qPrintable(QString::number(row)));
        QVERIFY2(list.column->madeCount() < 60, qPrintable(QString::number(list.column->madeCount())));
    }

    // Rows that cost much each: an event makes two, the view's others come in the turns after,
    // top first, and Tab still walks on from a row far down.
    void aCappedColumnMakesItsViewTwoRowsATurn()
    {
        LazyList list(2);
        QCOMPARE(list.made, (QList<int>{0, 1}));
        const auto viewRows = [&list] {
            const int top = list.column->mapFrom(list.scroll->viewport(), QPoint(0, 0)).y();
            return std::pair{std::max(list.column->rowAt(top), 0), list.column->rowAt(top + list.scroll->viewport()->height() - 1)};
        };
        const auto viewMade = [&] {
            const auto [first, last] = viewRows();
            for (int row = first; row <= last; ++row)
                if (!list.column->rowWidget(row))
                    return false;
            return true;
        };
        QVERIFY(QTest::qWaitForWindowActive(&list.page));
        QTRY_VERIFY(viewMade());
        QTRY_VERIFY(list.bar()->maximum() > 100000);

        const qsizetype before = list.made.size();
        list.bar()->setValue(list.bar()->maximum() / 2);
        QVERIFY2(list.made.size() - before <= 2, qPrintable(QString::number(list.made.size() - before)));
        QTRY_VERIFY(viewMade());

        int last = viewRows().first + 1;
        if (isHeader(last))
            ++last;
        list.column->rowWidget(last)->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 30; ++press) {
            QTRY_VERIFY(list.column->rowWidget(last + 2));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const int row = list.rowOf(QApplication::focusWidget());
            QVERIFY2(row == last + 1 || (isHeader(last + 1) && row == last + 2),
                qPrintable(u"press %1: row %2 after %3"_s.arg(press).arg(row).arg(last)));
            last = row;
        }
    }

    void tabWalksOnThroughRowsMadeAhead()
    {
        LazyList list;
        QVERIFY(QTest::qWaitForWindowActive(&list.page));
        list.column->rowWidget(1)->setFocus(Qt::TabFocusReason);
        int last = 1;
        for (int press = 0; press < 60; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const int row = list.rowOf(QApplication::focusWidget());
            QVERIFY2(row > last,
                qPrintable(u"press %1: row %2 after %3"_s.arg(press).arg(row).arg(last)));
            last = row;
        }
        QVERIFY(last > 60);
        // The focused row was brought into view.
        QWidget *focused = QApplication::focusWidget();
        const QRect shown(focused->mapTo(list.scroll->viewport(), QPoint(0, 0)), focused->size());
        QVERIFY(list.scroll->viewport()->rect().contains(shown));

        // Back up from the middle, where the rows above are made after the ones below.
        QTRY_VERIFY(list.bar()->maximum() > 100000);
        list.bar()->setValue(list.bar()->maximum() / 2);
        last = list.rowOf(
            list.scroll->viewport()->childAt(list.scroll->viewport()->rect().center()));
        if (isHeader(last))
            ++last;
        list.column->rowWidget(last)->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 60; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            const int row = list.rowOf(QApplication::focusWidget());
            QVERIFY2(row < last,
                qPrintable(u"press %1: row %2 after %3"_s.arg(press).arg(row).arg(last)));
            last = row;
        }
    }
};

KESTROVA_TEST_MAIN(TestLazyRowColumn)
#include "tst_lazy_row_column.moc"
