#pragma once

#include "ui/widgets/bar_surface.h"

class QLabel;
class QPushButton;

// A page's top bar: a back button, the centred title and room for actions at the right.
class AppBar : public BarSurface {
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // A small line under the title; hidden while empty.
    void setSubtitle(const QString &subtitle);
    void addAction(QWidget *action);
    QPushButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();

private:
    QPushButton *m_back;
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_actions;
};
