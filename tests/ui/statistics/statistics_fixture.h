#pragma once

// The statistics tab over the loopback service: a signed-in device, its timetable, the
// practice's dated figures, the lesson cache and the sign-in state, at a fixed time.
#include "core/app/clock.h"
#include "test_env.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/service/loading_overlay.h"
#include "core/service/user_state_service.h"
#include "core/util/async_event.h"
#include "fake_practice_api.h"
#include "lesson_detail_fixture.h"
#include "recording_overlay.h"
#include "ui/statistics/month_view_logic.h"

#include <QSignalSpy>
#include <QTest>
#include <type_traits>
#include <utility>

// A local time, and the same in milliseconds since the epoch.
inline QDateTime localAt(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}
inline qint64 localMsAt(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return localAt(y, m, d, h, min, s).toMSecsSinceEpoch();
}

// Records the routes a statistics screen opens; each push completes with finish(result). A push
// the test never finished ends with no result when the navigator goes, as a page that goes
// unclosed ends its opener's wait in the app.
class StatisticsNavigator : public RouteNavigator {
public:
    ~StatisticsNavigator() override { finish(); }
    QCoro::Task<QVariant> push(QString route, QVariantMap args = {}) override
    {
        pushed.append({route, args});
        auto result = std::make_shared<AsyncResult<QVariant>>();
        m_waiting.append(result);
        co_return co_await result->wait();
    }
    void finish(const QVariant &result = {})
    {
        for (const auto &waiting : std::exchange(m_waiting, {}))
            waiting->set(result);
    }
    QString lastRoute() const { return pushed.isEmpty() ? QString() : pushed.last().first; }
    QVariantMap lastArgs() const { return pushed.isEmpty() ? QVariantMap() : pushed.last().second; }

    QList<QPair<QString, QVariantMap>> pushed;

private:
    QList<std::shared_ptr<AsyncResult<QVariant>>> m_waiting;
};

struct StatisticsFixture : LessonService {
    // Sunday 16 March 2025, 10:30.
    static QDateTime sundayMorning() { return QDateTime(QDate(2025, 3, 16), QTime(10, 30)); }

    FixedClock clock{sundayMorning().toMSecsSinceEpoch()};
    std::unique_ptr<FakePracticeApi> practice;
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();

    StatisticsFixture()
    {
        practice = std::make_unique<FakePracticeApi>(*service, *devices);
        auto &locator = ServiceLocator::instance();
        locator.put(std::make_shared<UserStateService>(*storage, clock));
        locator.put<LoadingOverlay>(overlay);
    }
    ~StatisticsFixture() { ServiceLocator::instance().clear(); }

    // Routes opened from now on are recorded instead of shown.
    StatisticsNavigator &recordRoutes()
    {
        navigator = std::make_shared<StatisticsNavigator>();
        ServiceLocator::instance().put<RouteNavigator>(navigator);
        return *navigator;
    }
    std::shared_ptr<StatisticsNavigator> navigator;

    // The timetable's first load, of the week holding day; the cache then takes ranges.
    void firstLoad(const QDate &day)
    {
        const QDate sunday = day.addDays(-(day.dayOfWeek() % 7));
        cache->handleLoadMore(sunday, sunday.addDays(6));
    }
    QString addLesson(const QDateTime &start, int state, double hours = 1.0, const QString &title = QStringLiteral("钢琴"))
    {
        QJsonObject lesson = FakeLessonApi::single(start, 60, title);
        lesson.insert(QStringLiteral("states"), state);
        lesson.insert(QStringLiteral("lessonHour"), hours);
        return add(lesson);
    }
    // The period bodies sent to a path, as [start, end] in local time.
    QList<QPair<QDateTime, QDateTime>> periodsSentTo(const QString &path) const
    {
        QList<QPair<QDateTime, QDateTime>> periods;
        for (const TestService::Request &request : service->requestsTo(path)) {
            const QJsonObject body = request.json().toObject();
            periods.append({QDateTime::fromMSecsSinceEpoch(qint64(body.value(u"startDatetime").toDouble())),
                            QDateTime::fromMSecsSinceEpoch(qint64(body.value(u"endDatetime").toDouble()))});
        }
        return periods;
    }
    // A controller started and left to finish its first refresh; a month's income trend loads
    // beside the figures and redraws on its own, in either order.
    template <class Logic> std::unique_ptr<Logic> started()
    {
        auto logic = std::make_unique<Logic>(clock);
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        logic->onInit();
        const qsizetype redraws = std::is_same_v<Logic, MonthViewLogic> ? 2 : 1;
        if (!storage->getString(FramePrefs::userToken).isEmpty()
            && !QTest::qWaitFor([&] { return drawn.size() >= redraws; }, TestEnv::stateWaitMs))
            qWarning("the first refresh did not end");
        return logic;
    }
    void signOut()
    {
        TestEnv::await(storage->remove(FramePrefs::userToken));
    }
};
