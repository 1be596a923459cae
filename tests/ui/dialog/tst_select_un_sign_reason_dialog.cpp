// The absence reason dialog clicked through: the three fixed reasons, a reason in the
// tutor's words, and the labels of stored reasons.
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "ui/dialog/choice_row.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/select_un_sign_reason_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test opens the dialog with a stored reason, works it by object name and reads the result
// from "answer", which the coroutine fills when the dialog closes.
class TestSelectUnSignReasonDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Keeps the running question alive between open() and the end of the test.
    std::unique_ptr<QCoro::Task<void>> running;
    // The outer optional tells whether the dialog has finished, the inner one whether it gave a
    // reason. Cancelling therefore leaves a filled outer and an empty inner one.
    std::optional<std::optional<QString>> answer;

    ModalSheet *sheet() { return ModalSheet::current(window.get()); }
    template <class T>
    T *find(const QString &name)
    {
        // Gives null both when no sheet is open and when the name isn't found.
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
    void click(const QString &name)
    {
        auto *widget = find<QWidget>(name);
        QVERIFY2(widget, qPrintable(name));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    QCoro::Task<void> ask(QString reason)
    {
        answer = co_await SelectUnSignReasonDialog::show(window.get(), std::move(reason));
    }
    // Clears the last answer first, so that has_value() can only become true through this
    // question.
    void open(const QString &reason)
    {
        answer.reset();
        running = std::make_unique<QCoro::Task<void>>(ask(reason));
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(960, 640);
        window->show();
    }
    void cleanup()
    {
        // The window goes first, so a dialog left open by a failed test is taken down while its
        // task still exists.
        window.reset();
        running.reset();
    }

    void aFixedReasonComesBackUnchanged()
    {
        open(u"旷课"_s);
        QVERIFY(find<ChoiceRow>(u"unsignReasonAbsent"_s)->isChecked());
        QVERIFY(!find<ChoiceRow>(u"unsignReasonLeave"_s)->isChecked());
        QVERIFY(!find<QLineEdit>(u"unsignReasonInput"_s)->isVisible());
        click(u"unsignReasonOk"_s);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional<QString>(u"旷课"_s));
    }

    // A stored reason outside the fixed three checks no row and keeps the input hidden, yet OK
    // must hand it back and not lose it.
    void aTypedReasonSelectsNoRowAndComesBack()
    {
        open(u"发烧"_s);
        for (const QString &row : {u"unsignReasonLeave"_s, u"unsignReasonAbsent"_s, u"unsignReasonOther"_s})
            QVERIFY(!find<ChoiceRow>(row)->isChecked());
        QVERIFY(!find<QLineEdit>(u"unsignReasonInput"_s)->isVisible());
        click(u"unsignReasonOk"_s);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional<QString>(u"发烧"_s));
    }

    void otherNeedsWordsAndGivesThemTrimmed()
    {
        open(u"请假"_s);
        click(u"unsignReasonOther"_s);
        auto *input = find<QLineEdit>(u"unsignReasonInput"_s);
        QVERIFY(input->isVisible());
        QTRY_VERIFY(input->hasFocus());
        QCOMPARE(input->maxLength(), 20);
        // Blanks alone don't count as a reason: OK shows the error and the dialog stays open.
        QTest::keyClicks(input, u"   "_s);
        click(u"unsignReasonOk"_s);
        QVERIFY(find<QLabel>(u"unsignReasonError"_s)->isVisible());
        QVERIFY(!answer.has_value());
        // The field now holds the three blanks and "jam  ". Typing is enough to hide the error,
        // without another press of OK.
        QTest::keyClicks(input, u"jam  "_s);
        QVERIFY(!find<QLabel>(u"unsignReasonError"_s)->isVisible());
        // Another row and back again empties the words.
        click(u"unsignReasonLeave"_s);
        click(u"unsignReasonOther"_s);
        QCOMPARE(input->text(), QString());
        // Types 21 characters into a field limited to 20, so the last "1" is dropped.
        QTest::keyClicks(input, u"123456789012345678901"_s);
        QCOMPARE(input->text(), u"12345678901234567890"_s);
        input->clear();
        QTest::keyClicks(input, u"  traffic jam "_s);
        click(u"unsignReasonOk"_s);
        QTRY_VERIFY(answer.has_value());
        // Only the outer blanks are trimmed; the one between the words stays.
        QCOMPARE(*answer, std::optional<QString>(u"traffic jam"_s));
    }

    void cancelGivesNothing()
    {
        open(u"请假"_s);
        click(u"unsignReasonCancel"_s);
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
    }

    void labelsFollowTheLanguageButTypedReasonsStay()
    {
        // These are the stored values, which stay the same in each language. Only the label is
        // translated.
        QCOMPARE(SelectUnSignReasonDialog::unSignReasons(), (QList<QString>{u"请假"_s, u"旷课"_s, u"其他"_s}));
        updateGlobalL(lookupAppLocalizations(QLocale(QLocale::English)));
        const QString english = SelectUnSignReasonDialog::unSignReasonLabel(u"请假"_s);
        // The language is global, so it is reset before the first comparison. A failed check
        // returns at once and would leave English on for later tests.
        updateGlobalL(nullptr);
        QCOMPARE(english, lookupAppLocalizations(QLocale(QLocale::English))->unsignReasonLeave());
        QVERIFY(english != u"请假"_s);
        QCOMPARE(SelectUnSignReasonDialog::unSignReasonLabel(u"发烧"_s), u"发烧"_s);
    }
};

KESTROVA_TEST_MAIN(TestSelectUnSignReasonDialog)
#include "tst_select_un_sign_reason_dialog.moc"
