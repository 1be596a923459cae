// Shows one repeat editor or lesson dialog, for looking at it by hand:
//   tests_ui lesson_dialogs_demo rule-weekly|rule-monthly|end|interval|conflict|color|update|delete|delete-finished
//   [dark]
#include "test_registry.h"
#include "core/app/constants.h"
#include "ui/dialog/calendar_color_picker.h"
#include "ui/dialog/delete_lesson_dialog.h"
#include "ui/dialog/delete_recurrence_dialog.h"
#include "ui/dialog/lesson_conflict_dialog.h"
#include "ui/dialog/select_update_scope_dialog.h"
#include "ui/recurrence_rule/custom_recurrence_end_page.h"
#include "ui/recurrence_rule/custom_recurrence_interval_page.h"
#include "ui/recurrence_rule/custom_recurrence_rule.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Puts one repeat editor page in a full-screen window, or opens one dialog over such a page, and
// runs until the application quits. The first argument picks what is shown, and "dark" anywhere
// among the arguments switches the theme. The three editor choices fill the shared recurrence
// properties first and then build the page on them. Every other word gets the interval page, with
// a timer that opens the matching dialog over it. A word that matches nothing, "dark" in first
// place included, leaves just that page.
int lessonDialogsDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString which = args.value(1, QStringLiteral("rule-weekly"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    QWidget window;
    window.setObjectName(QStringLiteral("demoWindow"));
    window.setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the background does not spread to the pages and
    // dialogs inside the window.
    window.setStyleSheet(QStringLiteral("#demoWindow { background: %1; }")
                             .arg(AppThemeColors::current().bg.name()));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.setGeometry(app.primaryScreen()->geometry());
    window.show();

    const QDate start(2024, 5, 30);
    auto props = std::make_shared<RecurrenceProperties>();
    props->recurrenceType = RecurrenceType::weekly;
    // 30 May 2024 is a Thursday, so the start's own weekday is among the chosen ones, listed ahead
    // of Monday.
    props->weekDays = {CalendarWeekDay::thursday, CalendarWeekDay::monday};
    props->interval = 2;
    if (which == QLatin1String("rule-weekly")) {
        layout->addWidget(new CustomRecurrenceRule(start, props));
    } else if (which == QLatin1String("rule-monthly")) {
        props->recurrenceType = RecurrenceType::monthly;
        // Minus one stands for the last week of the month, where the 30th, May's fifth Thursday,
        // falls.
        props->week = -1;
        layout->addWidget(new CustomRecurrenceRule(start, props));
    } else if (which == QLatin1String("end")) {
        props->recurrenceRange = RecurrenceRange::endDate;
        layout->addWidget(new CustomRecurrenceEndPage(start, props));
    } else if (which == QLatin1String("interval")) {
        layout->addWidget(new CustomRecurrenceIntervalPage(props));
    } else {
        // The dialogs open over a page.
        layout->addWidget(new CustomRecurrenceIntervalPage(props));
        // The zero timer fires once app.exec() runs, when the window is already shown. The word is
        // captured by value, and using the window as context drops the call if the window goes
        // first.
        QTimer::singleShot(0, &window, [&window, which] {
            if (which == QLatin1String("conflict")) {
                QList<NewLessonEntity> lessons;
                // An empty title and a very long one sit among short ones, to show how the rows
                // cope with both.
                const QStringList titles{QStringLiteral("钢琴 · 王小明"), QString(),
                                         QStringLiteral("Maths with Emily Thompson-Whitaker and her brother"),
                                         QStringLiteral("英语口语"), QStringLiteral("书法")};
                // Needs at least one colour for each title, as the loop reads both lists by the
                // same index.
                const QList<QRgb> colors{0xFF01A1EF, 0xFF4CAF50, 0xFFD20100, 0xFF8B1FA9, 0xFFE3BA09};
                for (int i = 0; i < titles.size(); ++i) {
                    NewLessonEntity lesson;
                    lesson.title = titles.at(i);
                    lesson.color = QColor::fromRgba(colors.at(i));
                    // The lessons follow each other without a gap: the first runs from 9:00 to
                    // 10:00, the fifth from 13:00 to 14:00.
                    lesson.startTime = QDateTime(QDate(2024, 5, 30), QTime(9 + i, 0));
                    lesson.endTime = lesson.startTime.addSecs(3600);
                    lessons << lesson;
                }
                showLessonConflictDialog(&window, lessons, {});
            } else if (which == QLatin1String("color")) {
                showCalendarColorPicker(&window, Constants::colorNames(), 5);
            } else if (which == QLatin1String("update")) {
                SelectUpdateScopeDialog::show(&window, true);
            } else if (which == QLatin1String("delete-finished")) {
                showDeleteFinishedLessonDialog(&window, QStringLiteral("钢琴小组课"),
                                               {{QStringLiteral("王小明"), 1.5}, {QStringLiteral("Emily Zhao"), 2}});
            } else if (which == QLatin1String("delete")) {
                DeleteRecurrenceDialog::show(&window, {QStringLiteral("这是一节循环课程，请选择删除范围。"),
                                                       QStringLiteral("仅删除 2024年5月30日 这节课"),
                                                       QStringLiteral("删除 2024年5月30日 及之后的所有课程")});
            }
        });
    }
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(lessonDialogsDemo)
