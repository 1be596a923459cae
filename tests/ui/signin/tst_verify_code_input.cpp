/*
 * Types and pastes into the six-digit code widget and checks the digits it keeps, the active cell,
 * the cursor and its two signals. Each case gets a new widget that is already shown and focused,
 * since the cursor and focus checks depend on that. All input goes through the widget's inner
 * field, and the results are read from the widget itself.
 */
#include "test_registry.h"
#include "ui/widgets/verify_code_input.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestVerifyCodeInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        input = std::make_unique<VerifyCodeInput>();
        input->resize(360, 45);
        input->show();
        QVERIFY(QTest::qWaitForWindowExposed(input.get()));
        QTRY_VERIFY(input->field()->hasFocus());
    }
    void cleanup() { input.reset(); }

    void typingFillsCellsAndCompletesOnce()
    {
        QSignalSpy changed(input.get(), &VerifyCodeInput::changed);
        QSignalSpy completed(input.get(), &VerifyCodeInput::completed);
        QTest::keyClicks(input->field(), QStringLiteral("12345"));
        QCOMPARE(input->code(), QStringLiteral("12345"));
        // The current cell is the index of the next empty one: 5 after five digits, and -1 once
        // all six are filled.
        QCOMPARE(input->currentCell(), 5);
        QCOMPARE(completed.count(), 0);
        QTest::keyClicks(input->field(), QStringLiteral("6"));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().toString(), QStringLiteral("123456"));
        QCOMPARE(input->currentCell(), -1);
        QVERIFY(!input->isCursorVisible());
        QVERIFY(!input->field()->hasFocus());
        QCOMPARE(changed.count(), 6);

        // Deleting one and typing another completes again.
        input->field()->setFocus();
        QTest::keyClick(input->field(), Qt::Key_Backspace);
        QCOMPARE(input->currentCell(), 5);
        QTest::keyClicks(input->field(), QStringLiteral("9"));
        QCOMPARE(completed.count(), 2);

        // Replacing a selected digit keeps six digits: no new completion.
        input->field()->setFocus();
        // Selects the sixth digit, so typing 7 turns 123459 into 123457 in one edit. The length
        // never drops to five, and completion is reported only on reaching six from below.
        input->field()->setSelection(5, 1);
        QTest::keyClicks(input->field(), QStringLiteral("7"));
        QCOMPARE(input->code(), QStringLiteral("123457"));
        QCOMPARE(completed.count(), 2);
    }

    void lettersNeverAppearAndEmptyIsReported()
    {
        QSignalSpy changed(input.get(), &VerifyCodeInput::changed);
        QTest::keyClicks(input->field(), QStringLiteral("a1b"));
        QCOMPARE(input->code(), QStringLiteral("1"));
        QCOMPARE(input->field()->text(), QStringLiteral("1"));
        QTest::keyClick(input->field(), Qt::Key_Backspace);
        QCOMPARE(changed.last().first().toString(), QString());
    }

    void pastingKeepsTheFirstSixDigits_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("completions");
        // Eight characters give all six digits, so the dashes are removed before the cut to six;
        // cutting first would leave just 1234.
        QTest::newRow("dashes") << QStringLiteral("12-34-56") << QStringLiteral("123456") << 1;
        QTest::newRow("seven digits") << QStringLiteral("9876543") << QStringLiteral("987654") << 1;
        QTest::newRow("letters") << QStringLiteral("code: 42") << QStringLiteral("42") << 0;
    }
    void pastingKeepsTheFirstSixDigits()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, code);
        QFETCH(int, completions);
        QSignalSpy completed(input.get(), &VerifyCodeInput::completed);
        QApplication::clipboard()->setText(clipboard);
        input->field()->paste();
        QCOMPARE(input->code(), code);
        QCOMPARE(completed.count(), completions);
    }

    void cursorBlinksEveryHalfSecond()
    {
        QVERIFY(input->isCursorVisible());
        QTRY_VERIFY(!input->isCursorVisible());
        QTRY_VERIFY(input->isCursorVisible());
        // A new cell starts with a visible cursor.
        QTRY_VERIFY(!input->isCursorVisible());
        // Typed while the cursor is hidden and checked without polling, so the cursor must be
        // shown by the key press itself and not by the next blink.
        QTest::keyClicks(input->field(), QStringLiteral("1"));
        QVERIFY(input->isCursorVisible());
    }

private:
    std::unique_ptr<VerifyCodeInput> input;
};

KESTROVA_TEST_MAIN(TestVerifyCodeInput)
#include "tst_verify_code_input.moc"
