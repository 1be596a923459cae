#pragma once

#include <QWidget>

class Clock;
class QStackedWidget;
class SegmentedControl;
class StatisticsLogic;
class StatisticsPeriodView;

// The statistics tab: while signed in, the day, month and custom views under a segmented
// bar; while signed out, the sign-in prompt. Each view is made when its tab is first shown;
// the tab and the period controllers are the registered ones, shared with every other
// statistics page. The selected tab survives signing out and in.
class StatisticsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWidget(const Clock &clock, QWidget *parent = nullptr);

    StatisticsLogic *logic() const { return m_logic; }
    SegmentedControl *tabBar() const { return m_tabBar; }
    int currentIndex() const;
    void setCurrentIndex(int index);
    // The view of a tab, or null while it was never shown.
    StatisticsPeriodView *view(int index) const;
    bool showsSignInPrompt() const;

private:
    QWidget *buildSignedIn();
    QWidget *buildSignInPrompt();
    void applyState();

    const Clock &m_clock;
    StatisticsLogic *m_logic;
    QStackedWidget *m_states;
    SegmentedControl *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<StatisticsPeriodView *> m_views;
};
