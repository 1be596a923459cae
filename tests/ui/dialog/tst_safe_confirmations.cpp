// Every confirmation starts on its safe button: Enter answers it with "no", and the keyboard
// sits on that button. One rule for their looks: the safe answer plain, the action filled, in the
// danger colour where it destroys something and in the accent colour otherwise.
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "test_env.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/app_dialog_card.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_confirm_dialog.h"
#include "ui/login/login_agreement_dialog.h"
#include "ui/dialog/delete_lesson_dialog.h"
#include "ui/dialog/delete_recurrence_dialog.h"
#include "ui/dialog/lesson_conflict_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson/lesson_note/note_unsaved_dialog.h"
#include "ui/lesson_table/schedule_delete_dialog.h"
#include "ui/member/member_hour_reconciliation_dialog.h"
#include "ui/payment_record/payment_record_dialogs.h"
#include "ui/routers/typed_input.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <array>
#include <functional>
#include <memory>

namespace {
// Turns an optional yes/no into one word, so that a question closed without an answer ("none")
// stays apart from one answered with "no". The table rows depend on that difference, as some
// dialogs report a refusal as false and others as an empty optional.
QString safeConfirmationsAnswer(const std::optional<bool> &answer)
{
    return answer ? (*answer ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("none");
}

// Builds the same question for each type, with the title, content and button texts held equal, so
// differences in focus or button look between two AppDialog tests come from the type alone.
AppDialogRequest safeConfirmationsQuestion(AppDialogType type)
{
    AppDialogRequest request;
    request.type = type;
    request.title = L()->mineLogout();
    request.content = L()->mineLogoutConfirm();
    request.cancelText = L()->actionCancel();
    request.confirmText = L()->actionConfirm();
    return request;
}

// One row of the table behind both data-driven tests: how to open a confirmation, and what its
// buttons and its answer to Enter must be. The strings are plain literals, so a row owns nothing
// that needs freeing.
struct SafeConfirmation {
    const char *name;
    // Starts the dialog and finishes with its answer as a word. Some rows ignore the window
    // because their dialog takes no parent, yet their sheet must still appear on it, since the
    // tests look for it with ModalSheet::current(window).
    std::function<QCoro::Task<QString>(QWidget *)> open;
    // Object name of the button, found with findChild. Renaming the button in the dialog means
    // changing it here too.
    const char *safeButton;
    // Either "no" or "none", depending on how the dialog reports a refusal: a false value gives
    // "no", an empty optional gives "none".
    const char *enterAnswer;
    // The one filled button and its look.
    const char *actionButton;
    // Expected value of the button's "role" property, one of the two constants below.
    const char *actionLook;
};

constexpr const char *safeConfirmationsDanger = "alertDangerFill";
constexpr const char *safeConfirmationsAccent = "alertPrimary";

// Covers the refund and the renewal with one dialog. The flag picks the title and is also passed
// on in the confirmation, and the table expects the danger look when it is true and the accent
// look when it is false.
QCoro::Task<QString> safeConfirmationsHourChange(QWidget *window, bool refund)
{
    EditLessonHourConfirmation confirmation{refund ? QStringLiteral("确认退费") : QStringLiteral("确认续费"),
                                            {{QStringLiteral("课时"), QStringLiteral("10 节")}}, refund};
    const std::optional<bool> answer = co_await EditLessonHourConfirmDialog::show(window, std::move(confirmation));
    co_return safeConfirmationsAnswer(answer);
}

// Takes no window, as AppDialog::show gets only the request.
QCoro::Task<QString> safeConfirmationsAppDialog(AppDialogType type)
{
    const std::optional<bool> answer = co_await AppDialog::show(safeConfirmationsQuestion(type));
    co_return safeConfirmationsAnswer(answer);
}

// The list is built on the first call and lives until the program ends, so a test can keep a
// reference to a row while its dialog is open. A row's position is the index the data functions
// hand out. The lambdas capture nothing, so their coroutines never read a closure after being
// suspended.
const QList<SafeConfirmation> &safeConfirmations()
{
    static const QList<SafeConfirmation> all = {
        {"sign-out question", [](QWidget *) { return safeConfirmationsAppDialog(AppDialogType::confirm); },
         "appDialogCancel", "no", "appDialogConfirm", safeConfirmationsAccent},
        {"danger question", [](QWidget *) { return safeConfirmationsAppDialog(AppDialogType::danger); },
         "appDialogCancel", "no", "appDialogConfirm", safeConfirmationsDanger},
        {"discard typed text",
         [](QWidget *) -> QCoro::Task<QString> {
             // The result is a plain bool, so this row can't tell a dismissal from a refusal and
             // has no "none".
             const bool discard = co_await TypedInput::askToDiscard();
             co_return discard ? QStringLiteral("yes") : QStringLiteral("no");
         },
         "appDialogCancel", "no", "appDialogConfirm", safeConfirmationsDanger},
        {"delete lesson",
         [](QWidget *window) -> QCoro::Task<QString> {
             const std::optional<bool> answer = co_await showDeleteLessonDialog(window);
             co_return safeConfirmationsAnswer(answer);
         },
         "deleteLessonCancel", "no", "deleteLessonConfirm", safeConfirmationsDanger},
        {"delete finished lesson",
         [](QWidget *window) -> QCoro::Task<QString> {
             // One student with a part hour, so that the dialog opens with a refund to list.
             QList<MemberRefund> refunds{{QStringLiteral("王小明"), 1.5}};
             const std::optional<bool> answer =
                 co_await showDeleteFinishedLessonDialog(window, QStringLiteral("钢琴课"), std::move(refunds));
             co_return safeConfirmationsAnswer(answer);
         },
         "deleteFinishedCancel", "no", "deleteFinishedConfirm", safeConfirmationsDanger},
        {"delete repeating lesson",
         [](QWidget *window) -> QCoro::Task<QString> {
             DeleteRecurrenceDialog::Texts texts{QStringLiteral("删除重复课程"), QStringLiteral("仅此节"),
                                                 QStringLiteral("此节及以后")};
             // The answer is a scope and not a yes or no. A chosen scope counts as "yes" whichever
             // it is, and cancelling leaves the optional empty, which is why this row expects
             // "none" from Enter.
             const std::optional<Scope> answer = co_await DeleteRecurrenceDialog::show(window, std::move(texts));
             co_return answer ? QStringLiteral("yes") : QStringLiteral("none");
         },
         "deleteRecurrenceCancel", "none", "deleteRecurrenceConfirm", safeConfirmationsDanger},
        {"delete schedule",
         [](QWidget *window) -> QCoro::Task<QString> {
             const bool remove = co_await ScheduleDeleteDialog::confirm(window, QStringLiteral("周末课表"));
             co_return remove ? QStringLiteral("yes") : QStringLiteral("no");
         },
         "scheduleDeleteCancel", "no", "scheduleDeleteConfirm", safeConfirmationsDanger},
        {"delete payment record",
         [](QWidget *window) -> QCoro::Task<QString> {
             PaymentRecordDeletion deletion{QStringLiteral("20"), QStringLiteral("10")};
             const std::optional<bool> answer = co_await PaymentRecordDeleteDialog::show(window, std::move(deletion));
             co_return safeConfirmationsAnswer(answer);
         },
         "paymentRecordDeleteCancel", "none", "paymentRecordDeleteOk", safeConfirmationsDanger},
        {"confirm a refund", [](QWidget *window) { return safeConfirmationsHourChange(window, true); },
         "editLessonHourConfirmCancel", "none", "editLessonHourConfirmOk", safeConfirmationsDanger},
        {"confirm a renewal", [](QWidget *window) { return safeConfirmationsHourChange(window, false); },
         "editLessonHourConfirmCancel", "none", "editLessonHourConfirmOk", safeConfirmationsAccent},
        {"reconcile hours",
         [](QWidget *window) -> QCoro::Task<QString> {
             MemberHourReconciliationResult preview;
             // The fields are filled by position, so their order has to follow the struct. The
             // figures agree with each other: 10 - 2 = 8 and 10 - 3 = 7.
             preview.mismatches.append({QStringLiteral("1"), QStringLiteral("王小明"), 10, 2, 8, 10, 3, 7});
             // The count is a field of its own and is set by hand to match the one entry appended
             // above.
             preview.mismatchCount = 1;
             const std::optional<bool> answer = co_await MemberHourReconciliationDialog::show(window, std::move(preview));
             co_return safeConfirmationsAnswer(answer);
         },
         "memberHourReconcileCancel", "no", "memberHourReconcileOk", safeConfirmationsAccent},
        {"schedule despite a conflict",
         [](QWidget *window) -> QCoro::Task<QString> {
             NewLessonEntity lesson;
             lesson.title = QStringLiteral("钢琴课");
             QList<NewLessonEntity> lessons{lesson};
             // The dialog needs a callback for a lesson, but neither test triggers it, so it does
             // nothing.
             LessonConflictAction open = [](const NewLessonEntity &) {};
             const std::optional<LessonConflictResult> answer =
                 co_await showLessonConflictDialog(window, std::move(lessons), std::move(open));
             co_return answer ? QStringLiteral("yes") : QStringLiteral("none");
         },
         "lessonConflictCancel", "none", "lessonConflictProceed", safeConfirmationsAccent},
        {"leave an unsaved note",
         [](QWidget *) -> QCoro::Task<QString> {
             // Three outcomes fold into the common words: closed without a choice is "none", the
             // cancel choice is "no", and each other choice is "yes". Enter on the cancel button
             // gives the cancel choice, hence "no" in this row.
             const std::optional<NoteLeaveChoice> answer = co_await NoteUnsavedDialog::ask();
             co_return !answer ? QStringLiteral("none")
                 : *answer == NoteLeaveChoice::cancel ? QStringLiteral("no")
                                                      : QStringLiteral("yes");
         },
         "noteUnsavedCancel", "no", "noteUnsavedSave", safeConfirmationsAccent},
    };
    return all;
}
} // namespace

class TestSafeConfirmations : public QObject {
    Q_OBJECT

    std::unique_ptr<QMainWindow> window;

private Q_SLOTS:
    // Qt Test runs this before each data row as well as each plain test, so every dialog opens on
    // a window of its own. The window has to be exposed and active before a dialog opens, because
    // QApplication::focusWidget() reports a widget only in the active window.
    void init()
    {
        window = std::make_unique<QMainWindow>();
        // The main window takes ownership of the central widget, so nothing else deletes it.
        window->setCentralWidget(new QWidget);
        window->resize(960, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
    }
    void cleanup() { window.reset(); }

    // Passes an index, which the test uses to fetch the row again from the same list. The row
    // names become the data tags, so a single confirmation can be run by name from the command
    // line.
    void enterAnswersNo_data()
    {
        QTest::addColumn<int>("index");
        for (qsizetype i = 0; i < safeConfirmations().size(); ++i)
            QTest::newRow(safeConfirmations().at(i).name) << int(i);
    }
    // Opens one confirmation, checks that its safe button is both the default and focused, presses
    // Enter and compares the word that comes back.
    void enterAnswersNo()
    {
        QFETCH(int, index);
        const SafeConfirmation &confirmation = safeConfirmations().at(index);
        // The coroutine holds its own share of this string. A failed check returns from the test
        // at once, and the string must then outlive the test's frame for a coroutine that is still
        // waiting.
        auto answer = std::make_shared<QString>();
        // Both parameters are taken by value so they move into the coroutine's frame; a reference
        // could dangle once the coroutine is suspended.
        auto asking = [](std::shared_ptr<QString> into, QCoro::Task<QString> task) -> QCoro::Task<void> {
            *into = co_await std::move(task);
        };
        // A QCoro task starts running when it is called, so the dialog is already on its way when
        // the next line begins to poll.
        QCoro::Task<void> pending = asking(answer, confirmation.open(window.get()));
        QTRY_VERIFY(ModalSheet::current(window.get()));
        ModalSheet *sheet = ModalSheet::current(window.get());
        auto *safe = sheet->findChild<QPushButton *>(QLatin1String(confirmation.safeButton));
        QVERIFY(safe);
        // The default mark and the keyboard focus are separate states of a button, so each gets
        // its own check. Focus may arrive a few event loop turns later, hence the retrying
        // compare.
        QVERIFY(safe->isDefault());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(safe));
        // The key goes to whichever widget has the focus, as it would for a user, and not to a
        // button the test picked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The answer is written only when the coroutine resumes, so the task has to finish before
        // the comparison.
        TestEnv::await(std::move(pending));
        QCOMPARE(*answer, QString::fromLatin1(confirmation.enterAnswer));
    }

    // Each question's safe answer is its default and plain; its action is its one filled
    // button, red where it destroys and in the accent colour otherwise; nothing else is filled.
    void oneRuleForTheButtons_data() { enterAnswersNo_data(); }
    // Collects the object name, role and default mark of the sheet's answer buttons as text, then
    // compares them with the row. Confirming a renewal should give
    // "editLessonHourConfirmCancel=alertPlain default" and "editLessonHourConfirmOk=alertPrimary".
    void oneRuleForTheButtons()
    {
        QFETCH(int, index);
        const SafeConfirmation &confirmation = safeConfirmations().at(index);
        auto answer = std::make_shared<QString>();
        auto asking = [](std::shared_ptr<QString> into, QCoro::Task<QString> task) -> QCoro::Task<void> {
            *into = co_await std::move(task);
        };
        QCoro::Task<void> pending = asking(answer, confirmation.open(window.get()));
        QTRY_VERIFY(ModalSheet::current(window.get()));
        ModalSheet *sheet = ModalSheet::current(window.get());
        QVERIFY(sheet->findChild<AppDialogCard *>());
        QStringList looks;
        for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
            // Buttons whose role doesn't start with "alert" are other controls in the content, and
            // the rule doesn't cover them.
            const QString role = button->property("role").toString();
            if (!role.startsWith(u"alert"))
                continue;
            looks << button->objectName() + u'=' + role + (button->isDefault() ? QStringLiteral(" default") : QString());
        }
        // The suffix " default" is part of the expected text here and absent from the action's
        // text below, so finding both strings also proves that the action is not a default button.
        const QString safe = QLatin1String(confirmation.safeButton) + QStringLiteral("=alertPlain default");
        const QString action = QLatin1String(confirmation.actionButton) + u'=' + QLatin1String(confirmation.actionLook);
        QVERIFY2(looks.contains(safe), qPrintable(looks.join(u", ")));
        QVERIFY2(looks.contains(action), qPrintable(looks.join(u", ")));
        // Further answer buttons may exist only as plain ones. The text must end in "=alertPlain",
        // so a second default button fails here as well as a second filled one.
        for (const QString &look : std::as_const(looks))
            QVERIFY2(look == safe || look == action || look.endsWith(u"=alertPlain"), qPrintable(look));
        // The looks are all this test needs, so it closes the sheet unanswered and waits for the
        // coroutine to end before the window goes.
        sheet->dismiss();
        TestEnv::await(std::move(pending));
    }

    // The questions built around a piece of their own wear the one card: AppDialog's title,
    // its button looks and heights, its width unless their content asks for more.
    void questionsWearTheDialogCard_data()
    {
        QTest::addColumn<int>("index");
        // The position of a name is the case number in the switch of the test below, so the two
        // lists must be changed together. The last one, 9, has no case of its own and reaches the
        // default branch.
        for (int i = 0; i < 10; ++i)
            QTest::newRow(std::array{"delete schedule", "delete payment record", "leave an unsaved note",
                                     "confirm a renewal", "agree to the terms", "delete lesson",
                                     "delete finished lesson", "reconcile hours", "delete repeating lesson",
                                     "plain question"}[i])
                << i;
    }
    // Opens the plain AppDialog first and measures it, then opens the question under test and
    // compares its card with those measurements.
    void questionsWearTheDialogCard()
    {
        QFETCH(int, index);
        // This coroutine lambda captures "this", so it is kept in a named variable that is still
        // there when the tasks are awaited. Called as a temporary, its closure would be gone while
        // the dialog was open. The answers are dropped, as only the card matters.
        const auto open = [this](int which) -> QCoro::Task<void> {
            QWidget *host = window.get();
            switch (which) {
            case 0: co_await ScheduleDeleteDialog::confirm(host, QStringLiteral("周末课表")); break;
            case 1: {
                PaymentRecordDeletion deletion{QStringLiteral("20.0"), QStringLiteral("10.0")};
                co_await PaymentRecordDeleteDialog::show(host, std::move(deletion));
                break;
            }
            case 2: co_await NoteUnsavedDialog::ask(); break;
            case 3: {
                EditLessonHourConfirmation confirmation{QStringLiteral("确认续费"),
                                                        {{QStringLiteral("续费课时"), QStringLiteral("10 节")}}, false};
                co_await EditLessonHourConfirmDialog::show(host, std::move(confirmation));
                break;
            }
            // This question has no row in the table above, so its card is checked only here.
            case 4: co_await LoginAgreementDialog::ask(host); break;
            case 5: co_await showDeleteLessonDialog(host); break;
            case 6: {
                QString title = QStringLiteral("钢琴课");
                // No refunds this time, so the card is measured without any refund entries.
                QList<MemberRefund> refunds;
                co_await showDeleteFinishedLessonDialog(host, std::move(title), std::move(refunds));
                break;
            }
            case 7: {
                MemberHourReconciliationResult preview;
                preview.mismatches.append({QStringLiteral("1"), QStringLiteral("王小明"), 10, 2, 8, 10, 3, 7});
                preview.mismatchCount = 1;
                co_await MemberHourReconciliationDialog::show(host, std::move(preview));
                break;
            }
            case 8: {
                DeleteRecurrenceDialog::Texts texts{QStringLiteral("删除重复课程"), QStringLiteral("仅此节"),
                                                    QStringLiteral("此节及以后")};
                co_await DeleteRecurrenceDialog::show(host, std::move(texts));
                break;
            }
            // The plain question serves as the reference for each row. Row 9 therefore compares it
            // with itself.
            default: co_await AppDialog::show(safeConfirmationsQuestion(AppDialogType::confirm)); break;
            }
        };
        // Looks the card up afresh on each call and gives null while no sheet is open, so the
        // retrying checks can poll it.
        const auto cardOf = [this] {
            ModalSheet *sheet = ModalSheet::current(window.get());
            return sheet ? sheet->findChild<AppDialogCard *>() : nullptr;
        };
        QCoro::Task<void> reference = open(9);
        QTRY_VERIFY(cardOf());
        AppDialogCard *plain = cardOf();
        // Font, height and width are copied now because the card must not be used after its sheet
        // is dismissed.
        const QFont titleFont = plain->title()->font();
        const int buttonHeight = plain->findChild<QPushButton *>(QStringLiteral("appDialogConfirm"))->height();
        const int width = plain->width();
        ModalSheet::current(window.get())->dismiss();
        // The reference has to be finished before the next dialog opens, or cardOf() could still
        // find the old card.
        TestEnv::await(std::move(reference));

        QCoro::Task<void> pending = open(index);
        QTRY_VERIFY(cardOf());
        AppDialogCard *card = cardOf();
        // Waits for a real width, as the sizes compared below mean nothing before the card is laid
        // out.
        QTRY_VERIFY(card->isVisible() && card->width() > 0);
        QCOMPARE(card->title()->font(), titleFont);
        QVERIFY(card->width() >= width);
        const QList<QPushButton *> buttons = card->findChildren<QPushButton *>();
        // Without this the loop below would pass on a card with no buttons at all.
        QVERIFY(buttons.size() >= 2);
        for (QPushButton *button : buttons) {
            // Stricter than the test before: here a button in the card without an alert role is a
            // failure and is not skipped.
            QVERIFY2(button->property("role").toString().startsWith(u"alert"), qPrintable(button->objectName()));
            QCOMPARE(button->height(), buttonHeight);
        }
        ModalSheet::current(window.get())->dismiss();
        TestEnv::await(std::move(pending));
    }

    // A question that only informs keeps Enter on its confirming button.
    void anInformingQuestionConfirmsOnEnter()
    {
        // The counterpart to the table: the info type is left out of it because Enter answers
        // "yes" here.
        auto answer = std::make_shared<QString>();
        auto asking = [](std::shared_ptr<QString> into) -> QCoro::Task<void> {
            *into = co_await safeConfirmationsAppDialog(AppDialogType::info);
        };
        QCoro::Task<void> pending = asking(answer);
        QTRY_VERIFY(ModalSheet::current(window.get()));
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("appDialogConfirm"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TestEnv::await(std::move(pending));
        QCOMPARE(*answer, QStringLiteral("yes"));
    }
};

KESTROVA_TEST_MAIN(TestSafeConfirmations)
#include "tst_safe_confirmations.moc"
