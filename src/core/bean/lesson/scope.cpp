/*
 * Gives each lesson scope its fixed text, for instance "Scope.series" for the value 2.
 */
#include "core/bean/lesson/scope.h"

QString scopeText(Scope scope)
{
    switch (scope) {
    case Scope::current: return QStringLiteral("Scope.current");
    case Scope::current_after: return QStringLiteral("Scope.current_after");
    case Scope::series: return QStringLiteral("Scope.series");
    case Scope::single: return QStringLiteral("Scope.single");
    }
    // Reached only by a number cast to Scope that matches none of its values.
    return {};
}
