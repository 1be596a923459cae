#pragma once

#include "core/app/service_locator.h"

#include <memory>

// The registered controller of type Logic, made, registered and started on first use. The
// registration closes it when it goes.
template <class Logic, class... Args>
Logic *statisticsLogicFor(Args &&...args)
{
    auto &locator = ServiceLocator::instance();
    if (Logic *found = locator.find<Logic>())
        return found;
    std::shared_ptr<Logic> made(new Logic(std::forward<Args>(args)...), [](Logic *logic) {
        logic->onClose();
        delete logic;
    });
    Logic *logic = locator.put<Logic>(made);
    logic->onInit();
    return logic;
}
