#pragma once

#include <QKeySequence>
#include <QString>

// A button's tooltip that names its keyboard shortcut: "回到今天 (T)".
inline QString shortcutTooltip(const QString &text, const QKeySequence &keys)
{
    return text + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
}
