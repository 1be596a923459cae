#pragma once

#include "core/json/json_convert.h"

// The converter the app uses: date-times also from milliseconds and from text with or without
// a zone (as local time), colours from ARGB numbers in text.
class MyJsonConvert : public JsonConvert {
public:
    using JsonConvert::JsonConvert;

protected:
    std::optional<QDateTime> asDateTime(const QJsonValue &value) const override;
    std::optional<QColor> asColor(const QJsonValue &value) const override;
};
