#include "test_registry.h"
#include "ui/app/app_scroll_behavior.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScroller>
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
};

KESTROVA_TEST_MAIN(TestAppScrollBehavior)
#include "tst_app_scroll_behavior.moc"
