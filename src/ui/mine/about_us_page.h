#pragma once

#include "core/bean/account/check_version_entity.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <optional>

class Clock;
class MineMenuRow;
class QLabel;
class TapArea;

// The about screen: icon and version, the update check (china flavour), contact and the two
// legal pages. Five quick taps on the icon open the A/B override page.
class AboutUsPage : public Page {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 600;
    static constexpr int headerHeight = 160;
    static constexpr int iconSize = 72;
    static constexpr int tapsToDebugPage = 5;
    // A tap later than this after the previous one starts a new series.
    static constexpr qint64 tapSeriesGapMs = 2000;
    static constexpr int wechatDelayMs = 1000;
    static constexpr const char *supportMailSubject = "Kestrova support";

    explicit AboutUsPage(const Clock &clock, QWidget *parent = nullptr);

    // Gives the tutor a way to reach support: the number to WeChat or the phone (china),
    // the e-mail address to the mail program (global); the contact is on the clipboard first.
    static void contactUs();

    QString versionText() const { return m_versionText; }
    const std::optional<CheckVersionEntity> &offeredVersion() const { return m_offer; }
    int tapCount() const { return m_tapCount; }
    bool isVersionInfoLoaded() const { return m_versionInfoLoaded; }
    bool supportsVersionUpdate() const;

    TapArea *iconButton() const { return m_icon; }
    QLabel *versionLabel() const { return m_versionLabel; }
    // Null in the global flavour.
    MineMenuRow *updateRow() const { return m_updateRow; }
    MineMenuRow *contactRow() const { return m_contactRow; }
    MineMenuRow *agreementRow() const { return m_agreementRow; }
    MineMenuRow *privacyRow() const { return m_privacyRow; }

Q_SIGNALS:
    // The version and, where it runs, the update check have been read.
    void versionInfoLoaded();

private:
    QCoro::Task<void> getVersionInfo();
    void onIconTap();
    void onUpdateTap();

    const Clock &m_clock;
    QString m_versionText;
    std::optional<CheckVersionEntity> m_offer;
    bool m_versionInfoLoaded = false;
    int m_tapCount = 0;
    std::optional<qint64> m_lastTapMs;

    TapArea *m_icon = nullptr;
    QLabel *m_versionLabel = nullptr;
    MineMenuRow *m_updateRow = nullptr;
    MineMenuRow *m_contactRow = nullptr;
    MineMenuRow *m_agreementRow = nullptr;
    MineMenuRow *m_privacyRow = nullptr;
};
