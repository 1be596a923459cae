#include "ui/lesson_table/lesson_table_setting_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/routers/navigator.h"

LessonTableSettingPage::LessonTableSettingPage(QWidget *parent)
    : PlaceholderPage(L()->tableSettingTitle(), {}, parent)
{
    setObjectName(QStringLiteral("lessonTableSettingPage"));
}

QCoro::Task<QVariant> LessonTableSettingPage::open()
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return QVariant();
    auto *page = new LessonTableSettingPage;
    co_return co_await navigator->pushPageForResult(page);
}
#include "moc_lesson_table_setting_page.cpp"
