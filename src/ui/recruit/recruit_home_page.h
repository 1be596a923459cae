#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class RecruitHomeLogic;
class RecruitToolCard;

// The recruiting module's entry: four figures over all activities and leads, the ways to
// activities, the teacher page and leads, the usage steps, and on the first visit the offer
// of the tutorial. Every screen it opens makes it load again when it closes.
class RecruitHomePage : public Page {
    Q_OBJECT
public:
    explicit RecruitHomePage(QWidget *parent = nullptr);
    ~RecruitHomePage() override;

    RecruitHomeLogic *logic() const { return m_logic; }
    bool isWideLayout() const { return m_wide; }
    // Loads both lists again (the refresh button and F5 too).
    void reload();

    // The screens it opens, as objects, until they exist.
    static Page *activityEditorPage();
    static Page *activityListPage();
    static Page *teacherProfilePage();
    static Page *leadListPage();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildContent();
    QWidget *buildErrorCard(const QString &message);
    QWidget *buildFigures();
    QWidget *buildMainCard();
    QWidget *buildUsage();
    // Pushes the page, waits until it closes, then loads again.
    QCoro::Task<void> open(Page *page);
    QCoro::Task<void> maybeShowTutorialPrompt();

    RecruitHomeLogic *m_logic;
    QStackedWidget *m_body;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_content;
    bool m_wide = false;
    bool m_firstFrameSeen = false;
};
