#pragma once

#include <QString>

// Where unexpected states are reported. No crash-reporting service exists here: the default
// writes the message alone as one console line. A reporter put in the service locator takes
// its place (tests record the calls).
class ExceptionReporter {
public:
    virtual ~ExceptionReporter() = default;
    virtual void recordError(const QString &message) = 0;

    // To the registered reporter, or to the console. Never pass a token or personal data.
    static void report(const QString &message);
};
