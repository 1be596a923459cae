#include "core/app/service_locator.h"

#include "core/eventbus/event_bus.h"

ServiceLocator &ServiceLocator::instance()
{
    // Services leave the event bus as they are destroyed, so the bus must outlive the locator;
    // statics end in the reverse order they were made.
    EventBus::bus();
    static ServiceLocator locator;
    return locator;
}
