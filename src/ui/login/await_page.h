#pragma once

#include <QCoro/QCoroTask>
#include <QVariant>

class Page;

// The sign-in pages open one another as pages without a route name and wait for the result.
namespace AwaitPage {
// Shows the page on top of the window's stack and completes with its result once it closes
// (nothing, and the page deleted, when there is no navigator).
QCoro::Task<QVariant> push(Page *page);
} // namespace AwaitPage
