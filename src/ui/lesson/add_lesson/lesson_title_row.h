#pragma once

#include <QWidget>

class BaseAddLessonPageState;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The title row of the several-students and temporary tabs: the label and a counter over a
// one-line field of at most eight characters with a clear button; on the several-students tab
// also the button that brings the names back once the tutor has typed.
class LessonTitleRow : public QWidget {
    Q_OBJECT
public:
    LessonTitleRow(BaseAddLessonPageState *logic, bool offerStudentNames, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    void unfocus();
    void refresh();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onEdited(const QString &text);

    BaseAddLessonPageState *m_logic;
    bool m_offerStudentNames;
    QLabel *m_counter;
    QLineEdit *m_field;
    QToolButton *m_clear;
    QPushButton *m_useNames;
};
