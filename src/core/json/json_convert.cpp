#include "core/json/json_convert.h"

#include <QDebug>

Q_LOGGING_CATEGORY(lcJson, "kestrova.json")

JsonConvertClassCollection &JsonConvert::collection()
{
    static JsonConvertClassCollection registry;
    return registry;
}

void JsonConvert::printAsTFailure(const QString &typeName, const QString &reason)
{
    qCInfo(lcJson).noquote() << QStringLiteral("asT<") + typeName + QStringLiteral("> ") + reason;
}

void JsonConvert::printLeftOut(const QString &typeName, const QString &reason)
{
    qCInfo(lcJson).noquote() << typeName + QStringLiteral(" left out of its list: ") + reason;
}

void JsonConvert::printNotFound(const QString &typeName)
{
    qCInfo(lcJson).noquote() << typeName + QStringLiteral(" not found");
}

QString JsonConvert::unimplemented(const QString &typeName)
{
    return typeName + QStringLiteral(" unimplemented,you can try running the app again");
}

QString JsonConvert::notAMap(const QJsonValue &value, const QString &typeName)
{
    return QStringLiteral("a value that is not a map cannot become ") + typeName + QStringLiteral(": ")
           + JsonRead::describe(value);
}
