#pragma once

#include "core/app/service_locator.h"
#include "ui/routers/page.h"

#include <memory>

// Puts a drill-down page's controller in the service locator for as long as the page is open,
// so every opening has a fresh one, and closes the controller (onClose, where it has one) with
// the page.
template <class Logic>
void statisticsRegisterWhileOpen(Page *page, const std::shared_ptr<Logic> &logic)
{
    ServiceLocator::instance().put(logic);
    const Logic *registered = logic.get();
    // A page destroyed unclosed closes after its members are gone: only the weak pointer is used.
    QObject::connect(page, &Page::closed, page, [registered, weak = std::weak_ptr<Logic>(logic)] {
        if (ServiceLocator::instance().find<Logic>() == registered)
            ServiceLocator::instance().remove<Logic>();
        if constexpr (requires(Logic &l) { l.onClose(); }) {
            if (const std::shared_ptr<Logic> alive = weak.lock())
                alive->onClose();
        }
    });
}
