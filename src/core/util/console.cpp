/*
 * Sends the text through Qt's info-level message log.
 */
#include "core/util/console.h"

#include <QDebug>
#include <QString>

void Console::line(const QString &text)
{
    qInfo().noquote() << text;
}
