/*
 * Passes each call on to the shared AdManager instance; the coroutine tasks go back to the caller
 * as they are.
 */
#include "core/ad/ad_utils.h"

#include "core/ad/ad_manager.h"

QCoro::Task<void> AdUtils::showFinishLessonInterstitial()
{
    return AdManager::instance().showInterstitialAd();
}

QCoro::Task<void> AdUtils::preloadFinishLessonInterstitial()
{
    return AdManager::instance().preloadInterstitialAd();
}

void AdUtils::setSplashAdShowDateTime()
{
    AdManager::instance().setSplashAdShowDateTime();
}
