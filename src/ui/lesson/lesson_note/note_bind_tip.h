#pragma once

#include <QWidget>

class QPushButton;

// Tells the tutor what the students who bound their WeChat see, with "去绑定" when the lesson
// has students and a close mark that hides the tip for good.
class NoteBindTip : public QWidget {
    Q_OBJECT
public:
    NoteBindTip(bool hasStudents, QWidget *parent = nullptr);

Q_SIGNALS:
    void bindRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
};
