/*
 * Keeps the tab's signed-in flag current: onInit subscribes to the login and logout events, then
 * initData reads the present state, and each of these paths ends in redraw.
 */
#include "ui/statistics/statistics_logic.h"

#include "core/app/service_locator.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/user_state_service.h"

StatisticsLogic::StatisticsLogic(QObject *parent)
    : QObject(parent)
{
    const auto texts = L();
    m_tabs = {texts->statTabDay(), texts->statTabMonth(), texts->exportCustomCount()};
}

void StatisticsLogic::onInit()
{
    m_events.on(Events::onLogin, [this](const QVariant &) {
        m_isLogin = true;
        Q_EMIT redraw();
    });
    m_events.on(Events::onLogout, [this](const QVariant &) {
        m_isLogin = false;
        Q_EMIT redraw();
    });
    initData();
}

void StatisticsLogic::initData()
{
    auto *users = locate<UserStateService>();
    // Without a user service the tab counts as signed out.
    m_isLogin = users && users->isLogin();
    Q_EMIT redraw();
}

void StatisticsLogic::onClose()
{
    m_events.clear();
}

QCoro::Task<void> StatisticsLogic::login()
{
    // With no service registered this finishes at once and changes nothing.
    if (auto *users = locate<UserStateService>())
        co_await users->login();
}
