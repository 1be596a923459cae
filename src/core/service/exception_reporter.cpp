/*
 * Passes an error message to the reporter registered at that moment, else to qWarning.
 */
#include "core/service/exception_reporter.h"

#include "core/app/service_locator.h"

#include <QDebug>

void ExceptionReporter::report(const QString &message)
{
    if (auto *reporter = locate<ExceptionReporter>()) {
        reporter->recordError(message);
        return;
    }
    qWarning().noquote() << message;
}
