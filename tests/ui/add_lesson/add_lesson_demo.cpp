// Shows the new-lesson page, for looking at it by hand:
//   tests_ui add_lesson_demo single|multiple|temp|repeat [dark]
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "ui/lesson/add_lesson/add_lesson_page.h"
#include "ui/lesson/add_lesson/add_multiple_lesson_page.h"
#include "ui/lesson/add_lesson/add_single_lesson_page.h"
#include "ui/lesson/add_lesson/base_add_lesson_page.h"
#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
Member addLessonDemoStudent(const QString &id, const QString &name, QRgb color)
{
    Member member(name);
    member.id = id;
    member.color = QColor::fromRgba(color);
    return member;
}
} // namespace

int addLessonDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument names the form, while "dark" may stand anywhere. Given alone, "dark" is
    // therefore also taken as the form's name and ends in the last branch, on the third tab.
    const QString which = args.value(1, QStringLiteral("single"));
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new AddLessonPage(QDateTime(QDate(2024, 5, 1), QTime(14, 3)), false, std::nullopt);
    // The layout makes the page a child of the window, which deletes it on return.
    layout->addWidget(page);
    if (which == QLatin1String("single")) {
        // The cast is unchecked, so tab 0 has to stay the one-student page; the same goes for tab
        // 1 and the several-student page below.
        static_cast<AddSingleLessonPage *>(page->tab(0))->state()->setSingleMember(addLessonDemoStudent(QStringLiteral("1"), QStringLiteral("王小明"), 0xFFE47C73));
    } else if (which == QLatin1String("multiple")) {
        page->setCurrentTab(1);
        // The third student has a long name and the fourth none, so both cases can be looked at.
        static_cast<AddMultipleLessonPage *>(page->tab(1))->state()->setMembers({addLessonDemoStudent(QStringLiteral("1"), QStringLiteral("Anna"), 0xFF4CAF50),
                                           addLessonDemoStudent(QStringLiteral("2"), QStringLiteral("Bo"), 0xFF3D4FB5),
                                           addLessonDemoStudent(QStringLiteral("3"), QStringLiteral("Emily Thompson-Whitaker"), 0xFFE3BA09),
                                           addLessonDemoStudent(QStringLiteral("4"), QString(), 0xFF8B1FA9)});
        page->tab(1)->logic()->stepLessonHour(true);
    } else {
        // Takes "temp" and any unknown word; "repeat" only adds to it.
        page->setCurrentTab(2);
        if (which == QLatin1String("repeat")) {
            page->tab(2)->logic()->setRepeat(true);
            // Runs once app.exec() turns the event loop, so after the window is shown. With the
            // page as context, the call is dropped if the page is gone by then.
            QTimer::singleShot(0, page, [page] { page->tab(2)->logic()->chooseReminder(30); });
        }
    }
    window.setGeometry(app.primaryScreen()->geometry());
    window.show();
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(addLessonDemo)
