#pragma once

#include "ui/routers/page.h"

class StatisticsWidget;

// The statistics tab pushed on its own, under a back bar; it shares the tab's controllers.
class StatisticsPage : public Page {
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget *parent = nullptr);
    StatisticsWidget *content() const { return m_content; }

private:
    StatisticsWidget *m_content;
};
