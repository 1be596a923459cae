#pragma once

#include "core/bean/recruit/recruit_activity.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

class AppBar;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RecruitActivityListLogic;

// The tutor's recruiting activities: status tabs with counts, a search, the activity cards and
// from each card its leads, poster, promoters and editor, or ending and taking down a
// recruiting activity. Cards are made as they scroll into view.
class RecruitActivityListPage : public Page {
    Q_OBJECT
public:
    explicit RecruitActivityListPage(QWidget *parent = nullptr);
    ~RecruitActivityListPage() override;

    RecruitActivityListLogic *logic() const { return m_logic; }
    bool isWideLayout() const { return m_wide; }
    bool isSearching() const { return m_searching; }
    // Loads the list again (the refresh button and F5 too).
    void reload();
    void toggleSearch();

    // The screens it opens, as objects (stand-ins for those still to come).
    static Page *editorPage(const std::optional<RecruitActivity> &activity);
    static Page *leadListPage(const RecruitActivity &activity);
    static Page *promoterPage(const RecruitActivity &activity);
    static Page *teacherProfilePage();
    static Page *posterPage(const RecruitActivitySummary &summary);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildList();
    QWidget *buildStateView(const QString &icon, const QString &title, const QString &text, QWidget *action);
    QWidget *buildTabs();
    // Adds card rows until the visible part of the list is filled.
    void fillRows();
    void placeCreateButton();
    QCoro::Task<void> open(Page *page, bool reloadAfter);
    QCoro::Task<void> openEditor(std::optional<RecruitActivity> activity);
    // The card's actions as a menu under its ⋮ button.
    QCoro::Task<void> showActions(RecruitActivitySummary summary, QPointer<QWidget> button);
    QCoro::Task<void> openPoster(RecruitActivitySummary summary);
    QCoro::Task<void> changeStatus(RecruitActivitySummary summary, qint64 status);

    RecruitActivityListLogic *m_logic;
    AppBar *m_bar;
    QLineEdit *m_search;
    QPushButton *m_searchButton;
    QPushButton *m_create;
    QStackedWidget *m_body;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_content;
    QVBoxLayout *m_rows = nullptr;
    QList<RecruitActivitySummary> m_pending; // visible activities not yet made into cards
    bool m_wide = false;
    bool m_searching = false;
};
