#pragma once

#include <QWidget>

class QLabel;

// A titled card that groups a recruiting screen's content: a hairline border, round corners,
// the title in bold and the content below it.
class RecruitSection : public QWidget {
    Q_OBJECT
public:
    RecruitSection(const QString &title, QWidget *content, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QWidget *m_content;
};
