#pragma once

#include <QWidget>

class AddMultipleLessonPageState;
class BaseAddLessonPageState;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The title row of the several-students and temporary tabs: the label and a counter over a
// one-line field of at most eight characters with a clear button; given the several-students
// tab's state, also the button that brings the names back once the tutor has typed.
class LessonTitleRow : public QWidget {
    Q_OBJECT
public:
    LessonTitleRow(BaseAddLessonPageState *logic, AddMultipleLessonPageState *names,
                   QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    void unfocus();
    void refresh();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onEdited(const QString &text);

    BaseAddLessonPageState *m_logic;
    AddMultipleLessonPageState *m_names;
    QLabel *m_counter;
    QLineEdit *m_field;
    QToolButton *m_clear;
    QPushButton *m_useNames;
};
