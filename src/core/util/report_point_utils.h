#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

// The analytics calls: page starts and ends, and usage events with their values. This edition
// has no analytics service, so they record nothing; the calls stay where the screens make
// them. Tests can watch them through a recorder.
class ReportPointUtils {
public:
    static void onPageStart(const QString &route);
    static void onPageEnd(const QString &route);
    static void onEvent(const QString &name, const QVariantMap &values = {});

    // Gets every call as (call, name, values), call being "onPageStart", "onPageEnd" or
    // "onEvent"; an empty recorder ends the watch.
    using Recorder = std::function<void(const QString &call, const QString &name, const QVariantMap &values)>;
    static void setRecorderForTesting(Recorder recorder);
};
