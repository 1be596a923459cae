#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <functional>

// The launch screen's controller: gives the launch ad at most five seconds, then goes home.
class SplashLogic : public QObject {
    Q_OBJECT
public:
    static constexpr int adTimeoutMs = 5000;
    using AdCall = std::function<QCoro::Task<bool>()>;

    // Without an ad platform the ad call answers false at once.
    explicit SplashLogic(AdCall showSplashAd = {}, QObject *parent = nullptr);

    void onInit(const QVariant &arguments);
    QCoro::Task<void> initData();
    bool isHotLaunch() const { return m_hotLaunch; }

Q_SIGNALS:
    // Hot launch: close the launch screen. Otherwise: replace it with "/homePage".
    void closeRequested();
    void homeRequested();

private:
    AdCall m_showSplashAd;
    bool m_hotLaunch = false;
};
