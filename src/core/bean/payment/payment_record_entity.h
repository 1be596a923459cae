#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One renewal (positive hours) or refund (negative hours) of lesson hours.
class PaymentRecordEntity {
public:
    static constexpr const char *typeName = "PaymentRecordEntity";

    static PaymentRecordEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // The hours with their sign: "+5.0", "-2.0", "+1.5"; "0" for none, zero or not a number.
    QString getLessonHourStr() const;

    std::optional<QString> id;
    std::optional<QString> createDate; // as the server writes it; shown unchanged
    std::optional<double> lessonHour;
    std::optional<double> price;
    std::optional<QString> remark;
    std::optional<QString> memberId;
    std::optional<QString> name;
};
