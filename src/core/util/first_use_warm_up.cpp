#include "core/util/first_use_warm_up.h"

#include "core/bean/member/pinyin_initial.h"
#include "core/util/icu_date_format.h"
#include "core/util/worker_thread.h"

#include <QDateTime>
#include <atomic>

namespace {
std::atomic_bool firstUseWarmUpStarted{false};
std::atomic_bool firstUseWarmUpDone{false};

QCoro::Task<void> firstUseWarmUp(QString localeName)
{
    auto warm = [localeName] {
        PinyinInitial::prepare();
        // ICU keeps the locale's calendar, symbols and pattern data for every thread; what a
        // thread makes from them is cheap.
        const QDateTime now = QDateTime::currentDateTime();
        IcuDateFormat::formatSkeleton(now, QStringLiteral("yMMMEd"), localeName);
        IcuDateFormat::formatPattern(now, QStringLiteral("a hh:mm"), localeName);
        return true;
    };
    co_await WorkerThread::run(std::move(warm));
    firstUseWarmUpDone = true;
}
} // namespace

void FirstUseWarmUp::start(const QString &localeName)
{
    if (firstUseWarmUpStarted.exchange(true))
        return;
    firstUseWarmUp(localeName);
}

bool FirstUseWarmUp::isDone()
{
    return firstUseWarmUpDone;
}
