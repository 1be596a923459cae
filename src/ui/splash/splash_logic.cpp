/*
 * Races the ad call against a timer and then emits one signal, chosen by the hotLaunch argument
 * given to onInit(). Both sides set the same shared event, and initData() waits for whichever
 * comes first.
 */
#include "ui/splash/splash_logic.h"

#include "core/util/async_event.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

SplashLogic::SplashLogic(AdCall showSplashAd, QObject *parent)
    : QObject(parent)
    , m_showSplashAd(std::move(showSplashAd))
{
}

void SplashLogic::onInit(const QVariant &arguments)
{
    m_hotLaunch = arguments.toMap().value(QStringLiteral("hotLaunch"), false).toBool();
    initData();
}

QCoro::Task<void> SplashLogic::initData()
{
    QPointer<SplashLogic> self(this);
    qInfo().noquote() << QStringLiteral("[Splash] initData start, isHotLaunch=")
                             + (m_hotLaunch ? QStringLiteral("true") : QStringLiteral("false"));
    // Whichever finishes first wins; the timer is not cancelled, so its line still appears.
    auto firstDone = std::make_shared<AsyncEvent>();
    // The timer has no context object, so it fires even after this controller is gone; its shared
    // pointer keeps the event alive.
    QTimer::singleShot(adTimeoutMs, [firstDone] {
        qInfo().noquote() << "[Splash] 5s timeout triggered, forcing navigation";
        firstDone->set();
    });
    // Captures nothing and takes parameters: those are copied into the coroutine's frame, while
    // captures would die with the lambda.
    auto adCall = [](AdCall call, std::shared_ptr<AsyncEvent> done) -> QCoro::Task<void> {
        const bool result = call ? co_await call() : false;
        qInfo().noquote() << QStringLiteral("[Splash] showSplashAd completed, result=")
                                 + (result ? QStringLiteral("true") : QStringLiteral("false"));
        done->set();
    };
    adCall(m_showSplashAd, firstDone);
    co_await firstDone->wait();
    if (!self)
        co_return;
    if (m_hotLaunch)
        Q_EMIT closeRequested();
    else
        Q_EMIT homeRequested();
}
#include "moc_splash_logic.cpp"
