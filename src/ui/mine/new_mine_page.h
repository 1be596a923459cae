#pragma once

#include <QWidget>
#include <memory>

class AppBar;
class Clock;
class MineLogic;
class MineMenuCard;
class MineMenuRow;
class MineProfileRow;
class MineRecruitCard;
class MineStatTiles;
class QPushButton;

// The "mine" tab: the account at a glance, this month's figures, the recruiting entry and
// two menu cards. It shows MineLogic's values and forwards every action.
class NewMinePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 720;

    // Registers a MineLogic and starts it; one already registered stays and is used.
    explicit NewMinePage(const Clock &clock, QWidget *parent = nullptr);
    ~NewMinePage() override;

    MineLogic *logic() const { return m_logic; }
    MineProfileRow *profileRow() const { return m_profile; }
    MineStatTiles *statTiles() const { return m_stats; }
    MineRecruitCard *recruitCard() const { return m_recruit; }
    MineMenuRow *bookingRow() const { return m_bookingRow; }

    // "", "7", "99+" for 0, 7, 100.
    static QString bookingBadge(int count);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildMenus(QWidget *parent);
    void refresh(const QString &id);
    void refreshProfile();
    void refreshStats();
    void onStatTap(int index);
    void onProfileTap();
    void restyle();

    std::shared_ptr<MineLogic> m_ownedLogic;
    MineLogic *m_logic = nullptr;
    AppBar *m_bar = nullptr;
    QPushButton *m_settings = nullptr;
    MineProfileRow *m_profile = nullptr;
    MineStatTiles *m_stats = nullptr;
    MineRecruitCard *m_recruit = nullptr;
    MineMenuRow *m_bookingRow = nullptr;
};
