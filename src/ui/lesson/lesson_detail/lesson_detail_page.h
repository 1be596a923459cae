#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <memory>

class LessonDetailLogic;
class LoadStateLayout;
class QPushButton;
class QScrollArea;

// One lesson in the side panel: header, card of tags, colour, students and note, and the
// finish button while the lesson is unfinished. It shows its controller's state and hands
// every tap on as one of its signals; the bar's actions only once a lesson is loaded.
class LessonDetailPage : public Page {
    Q_OBJECT
public:
    explicit LessonDetailPage(const QVariantMap &arguments, QWidget *parent = nullptr);
    ~LessonDetailPage() override;

    LessonDetailLogic *logic() const { return m_logic.get(); }

    // Opens the per-student sheet for one entry of memberStates and applies what it closes with.
    QCoro::Task<void> showLessonStudentDetail(int index);

Q_SIGNALS:
    void deleteRequested();
    void editRequested();
    void tagsRequested();
    void colorRequested();
    void noteRequested();
    void addStudentRequested();
    // An index into the controller's memberStates.
    void studentRequested(int index);
    void studentRemoveRequested(int index);
    void finishRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh(const QString &id);
    QWidget *buildContent();
    void release();
    void connectStudents();

    std::shared_ptr<LessonDetailLogic> m_logic;
    LoadStateLayout *m_body;
    QScrollArea *m_scroll;
    QPushButton *m_finish;
    QPushButton *m_delete = nullptr;
    QPushButton *m_edit = nullptr;
    QMetaObject::Connection m_onClosed;
};
