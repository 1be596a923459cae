#pragma once

#include "core/app/app_lifecycle.h"
#include "core/eventbus/event_subscriptions.h"
#include "ui/routers/page.h"

class Clock;
class HomeNavigation;
class HomeTabStack;

// The main screen: four tabs kept alive while switching, a rail on wide windows and a bottom
// bar on narrow ones.
class HomePage : public Page {
    Q_OBJECT
public:
    static constexpr int wideWindowWidth = 900;
    static constexpr int tabCount = 4;
    // Away longer than this, the timetable reloads on return.
    static constexpr qint64 refreshAfterSeconds = 59;

    explicit HomePage(const Clock &clock, QWidget *parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    // The tab's page, built now if it was not yet.
    QWidget *tabPage(int index);
    HomeNavigation *navigation() const { return m_navigation; }

Q_SIGNALS:
    // The user came back after more than a minute away while signed in; the lesson cache
    // reloads.
    void timetableRefreshDue();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changePage(int index);
    void onSwitchTab(const QVariant &payload);
    void onLifecycle(AppLifecycleState state);
    void applyLayout();
    QWidget *buildTab(int index, QWidget *parent);
    // Server requests and the tabs out of sight, which the first frame does not need.
    void afterFirstFrame();

    const Clock &m_clock;
    int m_currentIndex = 0;
    bool m_firstFrameDone = false;
    HomeTabStack *m_tabs;
    HomeNavigation *m_navigation;
    class QBoxLayout *m_layout;
    EventSubscriptions m_events;
    BackgroundTimer m_background;
};
