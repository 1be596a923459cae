/*
 * Holds the process-wide JSON converter and the app's readings of date-times and colours, which
 * hand the parsing to JsonRead.
 */
#include "core/json/my_json_convert.h"

namespace {
// Replaced only at start-up, before any other thread converts.
std::unique_ptr<JsonConvert> &jsonConvertSlot()
{
    static std::unique_ptr<JsonConvert> converter
        = std::make_unique<MyJsonConvert>(std::make_unique<JsonConvertClassCollection>());
    return converter;
}
} // namespace

JsonConvert &jsonConvert()
{
    return *jsonConvertSlot();
}

void setJsonConvert(std::unique_ptr<JsonConvert> converter)
{
    // Null is ignored so that jsonConvert() can dereference the slot without a check.
    if (!converter)
        return;
    // The old converter is destroyed here, so references obtained earlier from jsonConvert() end
    // with it.
    jsonConvertSlot() = std::move(converter);
}

std::optional<QDateTime> MyJsonConvert::asDateTime(const QJsonValue &value) const
{
    return JsonRead::toDateTime(value);
}

std::optional<QColor> MyJsonConvert::asColor(const QJsonValue &value) const
{
    if (const auto result = JsonRead::toColor(value))
        return result;
    // An unreadable colour raises an error, whereas asDateTime passes the empty result on.
    throw JsonConvertError(QStringLiteral("not a colour value: ") + JsonRead::describe(value));
}
