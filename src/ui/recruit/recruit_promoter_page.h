#pragma once

#include "core/bean/recruit/recruit_activity.h"
#include "core/bean/recruit/recruit_promoter.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

class AppBar;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// The promoters of one activity with their figures: adding and editing them while the activity
// recruits, disabling and enabling them, and the poster of each one's own code.
class RecruitPromoterPage : public Page {
    Q_OBJECT
public:
    explicit RecruitPromoterPage(const RecruitActivity &activity, QWidget *parent = nullptr);
    ~RecruitPromoterPage() override;

    bool canManage() const;
    bool isLoading() const { return m_loading; }
    bool isWideLayout() const { return m_wide; }
    QList<RecruitPromoterSummary> promoters() const { return m_promoters; }

    // Loads the list again (the refresh button and F5 too).
    QCoro::Task<void> load();
    QCoro::Task<void> showEditor(std::optional<RecruitPromoter> promoter);
    QCoro::Task<void> changeStatus(RecruitPromoter promoter);
    QCoro::Task<void> openCode(QString promoterId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildContent();
    QWidget *buildIntro();
    QWidget *buildEmpty();
    QWidget *buildCard(const RecruitPromoterSummary &summary);
    void placeAddButton();

    RecruitActivity m_activity;
    QList<RecruitPromoterSummary> m_promoters;
    std::optional<QString> m_error;
    bool m_loading = true;
    bool m_wide = false;
    int m_generation = 0;
    AppBar *m_bar;
    QStackedWidget *m_body;
    QScrollArea *m_scroll;
    QLabel *m_errorText = nullptr;
    QPushButton *m_add = nullptr;
};
