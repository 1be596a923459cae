#pragma once

#include "ui/routers/page.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AddLessonLogic;
class BaseAddLessonPage;
class BaseAddLessonPageState;
class QPushButton;
class QStackedWidget;

// One tab of the new-lesson page: its label, its state and its form view, made when first
// shown.
struct TabInfo {
    QString label;
    BaseAddLessonPageState *state = nullptr;
    BaseAddLessonPage *page = nullptr;
};

// The screen on which the tutor adds a lesson: three tabs (one student, several students,
// a temporary lesson), each its own form, and the save bar that saves the tab shown.
class AddLessonPage : public Page {
    Q_OBJECT
public:
    // selectedDateTime is the slot or day chosen on the timetable (rounded up to five
    // minutes); scheduleId the timetable's schedule, if it has one.
    AddLessonPage(const QDateTime &selectedDateTime, bool showGuide,
                  const std::optional<QString> &scheduleId, QWidget *parent = nullptr);

    // How every opener shows the page: pushed over the window's pages; it closes itself after
    // a save and gives no result.
    static AddLessonPage *open(const QDateTime &selectedDateTime, bool showGuide = false,
                               const std::optional<QString> &scheduleId = std::nullopt);

    AddLessonLogic *logic() const { return m_logic; }
    // The tab's form view, made now if it has not shown yet.
    BaseAddLessonPage *tab(int index);
    // The tab's state, made with the page; its view may not be made yet.
    BaseAddLessonPageState *state(int index) const
    {
        return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).state : nullptr;
    }
    bool tabMade(int index) const { return index >= 0 && index < m_tabs.size() && m_tabs.at(index).page; }
    void setCurrentTab(int index);
    // Typed text, and anything chosen on a tab too, is asked about before it is thrown away.
    bool mayClose() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startGuide();

    AddLessonLogic *m_logic;
    QList<QPushButton *> m_tabButtons;
    QList<TabInfo> m_tabs;
    QStackedWidget *m_stack;
    QPushButton *m_save;
    bool m_showGuide;
    bool m_guideStarted = false;
};
