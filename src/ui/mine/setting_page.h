#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>

class SettingTile;
class StorageService;
class ToggleSwitch;

// "/setting": the account (only when a session token was stored at open), the dark mode, the
// lessons' preference and the legal pages. The account section starts the personal-data
// export and the account's deletion.
class SettingPage : public Page {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 600;

    explicit SettingPage(QWidget *parent = nullptr);

    bool signedIn() const { return m_signedIn; }
    SettingTile *tile(const QString &name) const;
    ToggleSwitch *darkModeSwitch() const;
    ToggleSwitch *lessonSwitch() const;

    // The flows of the account section; each completes when its last step is done.
    QCoro::Task<void> cancelAccount();
    QCoro::Task<void> exportPersonalData();

private:
    QWidget *section(const QString &title, const QList<SettingTile *> &tiles, QWidget *parent);
    void setDarkMode(bool dark);
    void setAllowFinish(bool allow);
    void refreshSubtitles();

    StorageService *m_storage = nullptr;
    bool m_signedIn = false;
    bool m_isDarMode = false;
    bool m_allowFinishWhenInsufficientHours = true;
    SettingTile *m_darkTile = nullptr;
    SettingTile *m_lessonTile = nullptr;
};
