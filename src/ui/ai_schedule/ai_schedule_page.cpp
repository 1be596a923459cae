#include "ui/ai_schedule/ai_schedule_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/routers/navigator.h"

namespace {
QVariantMap argumentsOf(const std::optional<QString> &scheduleId)
{
    QVariantMap arguments;
    if (scheduleId)
        arguments.insert(QStringLiteral("scheduleId"), *scheduleId);
    return arguments;
}
} // namespace

AiSchedulePage::AiSchedulePage(const std::optional<QString> &scheduleId, QWidget *parent)
    : PlaceholderPage(L()->aiScheduleTitle(), argumentsOf(scheduleId), parent)
{
    setObjectName(QStringLiteral("aiSchedulePage"));
}

bool AiSchedulePage::supportsLocale(const QLocale &locale)
{
    // QLocale already holds the canonical codes and fills in the script a region implies.
    if (locale.language() != QLocale::Chinese)
        return false;
    if (locale.script() == QLocale::TraditionalHanScript)
        return false;
    const QLocale::Territory territory = locale.territory();
    return territory != QLocale::Taiwan && territory != QLocale::HongKong
        && territory != QLocale::Macao;
}

QCoro::Task<void> AiSchedulePage::open(std::optional<QString> scheduleId)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    auto *page = new AiSchedulePage(scheduleId);
    co_await navigator->pushPageForResult(page);
}
#include "moc_ai_schedule_page.cpp"
