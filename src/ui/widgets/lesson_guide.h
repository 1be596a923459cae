#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A short guided tour: each step dims the window around one widget and explains it (a title
// over the text when it has one); a click or a key moves on, and the last one closes the tour.
class LessonGuide : public QWidget {
    Q_OBJECT
public:
    struct Step {
        QPointer<QWidget> target;
        QString text;
        // Shown above the text when given.
        QString title = {};
    };

    static LessonGuide *start(QWidget *host, QList<Step> steps);
    int stepIndex() const { return m_index; }
    QString stepText() const;
    QString stepTitle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    LessonGuide(QWidget *window, QList<Step> steps);
    void next();
    QRect targetRect() const;

    QList<Step> m_steps;
    int m_index = 0;
};
