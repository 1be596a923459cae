#pragma once

#include <QCoro/QCoroTask>

// Completed once, when the session bootstrap has handed over to the home shell.
class SessionReadyGate {
public:
    static void markReady();
    static bool isReady();
    // Finishes once the gate is ready; at once when it already is.
    static QCoro::Task<void> waitUntilReady();
    static void resetForTesting();
};
