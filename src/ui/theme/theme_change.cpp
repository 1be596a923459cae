/*
 * Ties callbacks to one shared notifier; they run without its dark flag and must look up the theme
 * themselves.
 */
#include "ui/theme/theme_change.h"

ThemeChange &ThemeChange::instance()
{
    static ThemeChange notifier;
    return notifier;
}

QMetaObject::Connection ThemeChange::follow(QObject *context, std::function<void()> restyle)
{
    return connect(&instance(), &ThemeChange::changed, context, [restyle = std::move(restyle)] { restyle(); });
}

#include "moc_theme_change.cpp"
