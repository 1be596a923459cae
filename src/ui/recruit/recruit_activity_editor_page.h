#pragma once

#include "core/app/clock.h"
#include "core/bean/recruit/recruit_activity.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <optional>

class AppBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RecruitActivityCover;
class RecruitActivityEditorForm;
class RecruitActivityEditorLogic;

// Creates a recruiting activity or edits one, with a live cover preview beside the form on
// wide windows and above it on narrow ones. Closes with true once the activity was saved, or
// published and its poster closed; with nothing when left otherwise.
class RecruitActivityEditorPage : public Page {
    Q_OBJECT
public:
    explicit RecruitActivityEditorPage(const std::optional<RecruitActivity> &activity,
                                       const Clock &clock = Clock::system(), QWidget *parent = nullptr);
    ~RecruitActivityEditorPage() override;

    RecruitActivityEditorLogic *logic() const { return m_logic; }
    RecruitActivityEditorForm *form() const { return m_form; }
    bool isWideLayout() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildNarrow();
    QWidget *buildWide();
    void placeForm();
    void refresh();
    void refreshPreview();
    QCoro::Task<void> saveAndClose();
    QCoro::Task<void> publish();
    QCoro::Task<void> pickDeadline();
    QCoro::Task<void> pickCategory();
    QCoro::Task<void> pickAudience();

    RecruitActivityEditorLogic *m_logic;
    AppBar *m_bar;
    RecruitActivityEditorForm *m_form;
    QStackedWidget *m_layouts;
    QVBoxLayout *m_narrowColumn = nullptr;
    QVBoxLayout *m_wideColumn = nullptr;
    RecruitActivityCover *m_narrowCover = nullptr;
    RecruitActivityCover *m_wideCover = nullptr;
    bool m_wide = false;
};
