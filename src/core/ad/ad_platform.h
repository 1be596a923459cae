#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QObject;

// The adapter of one ad network. No adapter exists in this edition.
class AdPlatform {
public:
    virtual ~AdPlatform() = default;

    virtual QCoro::Task<void> showInterstitial(QString placementId) = 0;
    virtual QCoro::Task<void> preloadInterstitial(QString placementId, QString userId) = 0;
    virtual QCoro::Task<bool> showSplash() = 0;
    virtual QCoro::Task<void> preloadNative(QString placementId, int width, int height,
                                            QString userId) = 0;
    // A view for the screen to place, owned by the caller; nullptr when there is none.
    virtual QCoro::Task<QObject *> buildNativeView(QString placementId, int width, int height) = 0;
};
