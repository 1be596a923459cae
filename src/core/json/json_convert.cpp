/*
 * Supplies the non-template half of the converter: default date-time and colour readings, access
 * to the registry, and the wording of log lines and errors. The header's templates call
 * asDateTime() and asColor() through jsonConvert(), so overrides in the installed converter take
 * effect. What these raise, convertElement() turns into a printed line and an empty result.
 */
#include "core/json/json_convert.h"

#include <QDebug>

Q_LOGGING_CATEGORY(lcJson, "kestrova.json")

JsonConvert::JsonConvert(std::unique_ptr<JsonConvertClassCollection> collection)
    : m_collection(std::move(collection))
{
}

JsonConvert::~JsonConvert() = default;

JsonConvertClassCollection &JsonConvert::collection()
{
    // The converter in use owns the registry, so a reference taken here must not outlive that
    // converter.
    return *jsonConvert().m_collection;
}

std::optional<QDateTime> JsonConvert::asDateTime(const QJsonValue &value) const
{
    // A number arrives as its digits, so 1700000000000 is not ISO text and raises here.
    const QDateTime parsed = QDateTime::fromString(JsonRead::textForm(value), Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw JsonConvertError(QStringLiteral("FormatException: Invalid date format ")
                               + JsonRead::describe(value));
    return parsed;
}

std::optional<QColor> JsonConvert::asColor(const QJsonValue &) const
{
    throw JsonConvertError(unimplemented(QStringLiteral("Color")));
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
