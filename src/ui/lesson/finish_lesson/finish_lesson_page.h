#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <memory>

class FinishLessonLogic;
class LoadStateLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Spinner;

// The screen of "/FinishLessonPage": the students' attendance, billing and hours, counted in
// a bar on top and finished by the bar at the bottom. In view mode it shows the settlement
// without any control. It draws its controller's state and forwards every tap.
class FinishLessonPage : public Page {
    Q_OBJECT
public:
    explicit FinishLessonPage(const QVariantMap &arguments, QWidget *parent = nullptr);
    ~FinishLessonPage() override;

    FinishLessonLogic *logic() const { return m_logic.get(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void rebuildList();
    QWidget *buildBar();
    QWidget *buildStatistics();
    QWidget *buildList();
    void stepHours(int index, double delta);
    QCoro::Task<void> editHours(int index);
    QCoro::Task<void> pickReason(int index);
    void release();

    std::shared_ptr<FinishLessonLogic> m_logic;
    QLabel *m_subtitle = nullptr;
    QLabel *m_signedCount = nullptr;
    QLabel *m_lowCount = nullptr;
    Spinner *m_spinner = nullptr;
    QPushButton *m_markAll = nullptr;
    QPushButton *m_confirm = nullptr;
    QWidget *m_confirmBar = nullptr;
    LoadStateLayout *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QMetaObject::Connection m_onClosed;
    bool m_rebuildPending = false;
};
