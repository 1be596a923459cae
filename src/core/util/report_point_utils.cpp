/*
 * Passes page starts, page ends and events to one recorder shared by the whole process, and drops
 * them while none is set.
 */
#include "core/util/report_point_utils.h"

namespace {
ReportPointUtils::Recorder &reportPointRecorder()
{
    // Created empty on first use; the reference returned lets setRecorderForTesting replace it in
    // place.
    static ReportPointUtils::Recorder recorder;
    return recorder;
}

void reportPoint(const QString &call, const QString &name, const QVariantMap &values)
{
    if (const ReportPointUtils::Recorder &recorder = reportPointRecorder())
        recorder(call, name, values);
}
} // namespace

void ReportPointUtils::onPageStart(const QString &route)
{
    reportPoint(QStringLiteral("onPageStart"), route, {});
}

void ReportPointUtils::onPageEnd(const QString &route)
{
    reportPoint(QStringLiteral("onPageEnd"), route, {});
}

void ReportPointUtils::onEvent(const QString &name, const QVariantMap &values)
{
    reportPoint(QStringLiteral("onEvent"), name, values);
}

void ReportPointUtils::setRecorderForTesting(Recorder recorder)
{
    reportPointRecorder() = std::move(recorder);
}
