#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <optional>

// One tag of the tutor's lesson-tag catalogue: a short label or an icon on two colours.
class LessonTag {
public:
    // Missing or null values take their defaults; a present value of another type raises
    // JsonConvertError.
    static LessonTag fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // "#RRGGBB", "#AARRGGBB" or the same without "#"; six digits get an opaque alpha, other
    // lengths are read as they are. Nothing for text that is not hexadecimal.
    static std::optional<QColor> hexToColor(const QString &text);
    std::optional<QColor> getColor() const { return hexToColor(color); }
    std::optional<QColor> getTextColor() const { return hexToColor(textColor); }

    // The first user-perceived character of the label (an emoji or flag stays whole).
    std::optional<QString> displayChar() const;

    bool operator==(const LessonTag &other) const { return id == other.id; }

    QString id;
    std::optional<QString> label;
    std::optional<QString> icon;
    QString color = QStringLiteral("#2563EB");
    QString textColor = QStringLiteral("#FFFFFF");
    bool isDefault = false;
    qint64 order = 0;
};
