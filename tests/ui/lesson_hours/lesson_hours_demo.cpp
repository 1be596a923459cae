// Shows the renew and refund screen or a student's payment records over the loopback service,
// for looking at them by hand:
//   tests_ui lesson_hours_demo edit|refund|confirm|records|reprice|delete|empty [dark] [WIDTHxHEIGHT] [out.png]
// With a file name it saves a picture of the window a moment after it opened, and quits.
#include "test_registry.h"
#include "../lesson_detail/lesson_demo.h"
#include "../lesson_detail/lesson_detail_fixture.h"
#include "core/bean/member/member.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

// Registers one student and, for every choice but "empty", seven payment records with an
// in-process service, then opens the matching page in a real window. The service gets its data
// before the page is pushed, so that what the page reads on opening is already there. Half a
// second after the window is up, a timer drives the page by object name to reach the tab, dialog
// or editor asked for. The event loop then runs until the window is closed or the picture is
// taken.
int lessonHoursDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const LessonDemoArgs demoArgs = lessonDemoStart(app, QStringLiteral("edit"));
    const QString which = demoArgs.which;

    LessonService demo;
    demo.members->addStudent({QStringLiteral("m1"), QStringLiteral("王小明"), 0xFF4CAF50, 20.5, 15});
    // Repeats by hand the figures given to the service above. Keep both alike, or the page would
    // open with one total and change to the other once its read is answered.
    auto member = std::make_shared<Member>(QStringLiteral("王小明"));
    member->id = QStringLiteral("m1");
    member->color = QColor::fromRgba(0xFF4CAF50);
    member->total = 20.5;
    member->process = 15;
    if (which != QLatin1String("empty")) {
        const struct {
            double hours;
            double price;
            const char *remark;
        } records[] = {{15, 3000, "首次购买"}, {2, 0, "赠送体验课"}, {10, 2000, ""}, {30, 5400, ""},
                       {-5, 1000, "学员暂停学习一段时间，退还五节课的费用，剩余课时保留到下学期继续使用"},
                       {10, 1999.5, ""}, {2.5, 500, ""}};
        int day = 0;
        for (const auto &record : records) {
            FakeMemberApi::Payment payment;
            payment.memberId = QStringLiteral("m1");
            // The day counter grows inside the call, by nine days a record: the first falls on 10
            // September, the second on 19 September and the seventh on 3 November.
            payment.createDate = QDateTime(QDate(2026, 9, 1).addDays(day += 9), QTime(10, 30))
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            payment.lessonHour = record.hours;
            payment.price = record.price;
            payment.remark = QString::fromUtf8(record.remark);
            demo.members->addPayment(payment);
        }
    }

    QWidget window;
    window.resize(demoArgs.size);
    Navigator *navigator = LessonService::navigatorIn(window);
    new ToastOverlay(&window);
    window.show();
    // These four choices show the payment records; any other word, a misspelt one included, opens
    // the renew and refund form.
    const bool records = which == QLatin1String("records") || which == QLatin1String("reprice")
                         || which == QLatin1String("delete") || which == QLatin1String("empty");
    QString route = records ? QStringLiteral("/paymentRecord") : QStringLiteral("/editLessonHourPage");
    auto opened = navigator->pushWith(std::move(route), QVariant::fromValue(SharedMember(member)));
    // The window is the timer's context object, so the presses are dropped if it is destroyed
    // first. The delay gives the page time to be built, since a button not found is silently
    // skipped.
    QTimer::singleShot(500, &window, [&window, which] {
        auto press = [&window](const char *name) {
            if (auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name)))
                button->click();
        };
        if (which == QLatin1String("refund") || which == QLatin1String("confirm"))
            press("editLessonHourTabRefund");
        // "confirm" has already passed through the refund tab above, so the confirmation it brings
        // up is that of a refund.
        if (which == QLatin1String("confirm"))
            press("editLessonHourConfirm");
        if (which == QLatin1String("delete"))
            press("paymentRecordDelete");
        if (which == QLatin1String("reprice")) {
            if (QWidget *card = window.findChild<QWidget *>(QStringLiteral("paymentRecordCard"))) {
                // The position is given in the card's own coordinates and again mapped to the
                // screen. sendEvent delivers before it returns, which is why the event can live on
                // the stack.
                QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(card, &click);
            }
        }
    });
    lessonDemoShot(window, demoArgs.out, 1500);
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(lessonHoursDemo)
