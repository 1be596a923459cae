#pragma once

#include <QJsonObject>

// The limits of the ad layer; written only, never read from a reply.
struct AdConfigEntity {
    bool splashEnable = false;
    int splashInterval = 4;
    int splashIntervalMinute = 60;
    int splashDailyLimit = 8;
    bool finishLessonAdEnable = true;
    int finishLessonAdDailyLimit = 3;
    int finishLessonAdIntervalMinute = 5;

    QJsonObject toJson() const;
};
