#pragma once

#include <QCoro/QCoroTask>

// Shortcuts to the ad manager for the screens that ask for ads.
namespace AdUtils {
QCoro::Task<void> showFinishLessonInterstitial();
QCoro::Task<void> preloadFinishLessonInterstitial();
void setSplashAdShowDateTime();
} // namespace AdUtils
