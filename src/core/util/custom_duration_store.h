#pragma once

#include "core/bean/duration_bean.h"

#include <QList>
#include <QMap>

// How often each custom lesson duration was confirmed, kept in "customDurationUsage".
class CustomDurationStore {
public:
    static inline const QString preferenceKey = QStringLiteral("customDurationUsage");

    // Counts one confirmation; standard durations and non-positive minutes are not counted.
    static void record(int minutes);
    // The three most used custom durations: by count, then by minutes.
    static QList<DurationBean> topCustom();

    static bool isStandard(int minutes);

private:
    static QMap<QString, qint64> read();
};
