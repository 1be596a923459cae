#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One booking request of a student, waiting for the tutor.
class BookingItem {
public:
    QString lessonId;
    QString title;
    QDateTime startTime;
    QDateTime endTime;
    double lessonHour = 0;
    QString memberName;
    // ARGB.
    std::optional<qint64> memberColor;

    // Raises JsonConvertError when a time or the hours cannot be read.
    static BookingItem fromMap(const QJsonObject &map);

    // "2024年5月15日 周三  15:00 - 16:30" in the language of the texts.
    QString timeStr() const;
    // Whole hours without decimals, others as their shortest text: 2, 1.5.
    QString hoursText() const;
};
