#include "ui/lesson_table/share_lesson_table_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/routers/navigator.h"

ShareLessonTablePage::ShareLessonTablePage(CalendarViewType initialView, QWidget *parent)
    : PlaceholderPage(L()->scheduleShare(),
                      QVariantMap{{QStringLiteral("initialView"), int(initialView)}}, parent)
{
    setObjectName(QStringLiteral("shareLessonTablePage"));
}

void ShareLessonTablePage::open(CalendarViewType initialView)
{
    if (Navigator *navigator = Navigator::instance())
        navigator->pushPage(new ShareLessonTablePage(initialView));
}
#include "moc_share_lesson_table_page.cpp"
