#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>

class LessonTagManagerLogic;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The lesson tag catalogue as a page: a row per tag with edit and delete, and a button to add
// one. Leaving it by the back arrow or "done" stores the catalogue and closes with true.
class LessonTagManager : public Page {
    Q_OBJECT
public:
    explicit LessonTagManager(QWidget *parent = nullptr);

    LessonTagManagerLogic *logic() const { return m_logic; }

    // Shows the page over the window's pages and completes with true once it saved.
    static QCoro::Task<bool> open();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void finish();
    QCoro::Task<void> addTag();
    QCoro::Task<void> editTag(int index);
    QCoro::Task<void> deleteTag(int index);

    LessonTagManagerLogic *m_logic;
    QLabel *m_count;
    QWidget *m_card;
    QVBoxLayout *m_rows;
    QScrollArea *m_scroll;
    QWidget *m_addBar;
    QPushButton *m_add;
};
