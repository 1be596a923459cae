#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

class AppBar;
class LessonNoteLogic;
class LoadStateLayout;
class NoteBindTip;
class NoteFeedbackRow;
class NoteSectionCard;
class QPushButton;
class QScrollArea;

// The note of one lesson: the course card, the students' tip, the four texts with their media
// and a feedback row per student. It shows its controller's state and hands every action on;
// leaving with unsaved changes asks first.
class LessonNotePage : public Page {
    Q_OBJECT
public:
    explicit LessonNotePage(const QVariantMap &arguments, QWidget *parent = nullptr);
    ~LessonNotePage() override;

    LessonNoteLogic *logic() const { return m_logic; }
    // Asks the controller before a click beside the panel closes the page.
    bool mayClose() override;
    // Back, as the bar's arrow and Escape do: leaves once the controller agrees.
    QCoro::Task<void> leave();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh(const QString &id);
    void refreshBar();
    void refreshMedia();
    QWidget *buildContent();
    QWidget *buildCourseCard(QWidget *parent);
    QWidget *buildFeedbackCard(QWidget *parent);
    NoteSectionCard *buildSection(int section, QWidget *parent);

    LessonNoteLogic *m_logic;
    AppBar *m_bar;
    QPushButton *m_done;
    LoadStateLayout *m_body;
    QScrollArea *m_scroll;
    NoteBindTip *m_tip = nullptr;
    QList<NoteSectionCard *> m_sections;
    QList<NoteFeedbackRow *> m_rows;
    bool m_built = false;
    bool m_leaving = false;
};
