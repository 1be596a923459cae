/*
 * Runs the single-choice dialog through its endings: another row picked, Escape pressed, and its
 * window destroyed. Each test starts the dialog as a pending task, acts on the sheet it puts over
 * the window, then awaits the task for the chosen option or an empty result. The task must
 * complete in each case, or the await would not return a result.
 */
#include "test_registry.h"
#include "core/bean/select_item_bean.h"
#include "test_env.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/select_item_dialog.h"

#include <QRadioButton>
#include <QTest>

using TestEnv::await;

namespace {
// The smallest item the dialog can show: its label comes from getValueStr().
struct Option : SelectItemBean {
    explicit Option(QString text) : text(std::move(text)) {}
    QString getValueStr() const override { return text; }
    QString text;
};
} // namespace

class TestSelectItemDialog : public QObject {
    Q_OBJECT

    // Radio buttons answer clicks on their mark and label, not the empty rest of the row.
    void click(QRadioButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2)); }
    // Rows are named by position, such as "selectItem0". A sheet must be open.
    QRadioButton *row(int index)
    {
        return ModalSheet::current(&window)->findChild<QRadioButton *>(QStringLiteral("selectItem%1").arg(index));
    }

private Q_SLOTS:
    void init()
    {
        window.resize(800, 600);
        window.show();
    }

    void pickingAnotherRowClosesWithIt()
    {
        const QList<Option> options{Option(QStringLiteral("每天")), Option(QStringLiteral("每周三"))};
        auto pending = showSelectItemDialog(&window, options, 0);
        QVERIFY(row(0)->isChecked());
        click(row(0));
        QVERIFY(ModalSheet::current(&window)); // the current choice keeps it open
        click(row(1));
        const auto picked = await(std::move(pending));
        QVERIFY(picked);
        QCOMPARE(picked->text, QStringLiteral("每周三"));
    }

    void noCurrentChoiceAndDismissal()
    {
        // An index of -1 means that no row starts out checked.
        auto pending = showSelectItemDialog(&window, QList<Option>{Option(QStringLiteral("a"))}, -1);
        QVERIFY(!row(0)->isChecked());
        QTest::keyClick(ModalSheet::current(&window), Qt::Key_Escape);
        QVERIFY(!await(std::move(pending)));
        QVERIFY(!ModalSheet::current(&window));
    }

    void closingTheWindowCompletesWithNothing()
    {
        auto other = std::make_unique<QWidget>();
        other->show();
        auto pending = showSelectItemDialog(other.get(), QList<Option>{Option(QStringLiteral("a"))}, 0);
        // Destroys the parent while the question is still open.
        other.reset();
        QVERIFY(!await(std::move(pending)));
    }

private:
    // Shared by the tests, so none should leave a sheet behind.
    QWidget window;
};

KESTROVA_TEST_MAIN(TestSelectItemDialog)
#include "tst_select_item_dialog.moc"
