#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A page's top bar: a back button, the centred title and room for actions at the right.
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void addAction(QWidget *action);
    QPushButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_back;
    QLabel *m_title;
    QWidget *m_actions;
};
