#pragma once

#include "ui/routers/page.h"

class QScrollArea;

// The recruiting tools' illustrated guide: a hero, four steps and what to check before
// publishing. Nothing to do on it but read and go back.
class RecruitTutorialPage : public Page {
    Q_OBJECT
public:
    explicit RecruitTutorialPage(QWidget *parent = nullptr);
    bool isWideLayout() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildContent();

    QScrollArea *m_scroll;
    bool m_wide = false;
    bool m_built = false;
};
