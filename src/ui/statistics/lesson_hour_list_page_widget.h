#pragma once

#include "ui/routers/page.h"

#include <memory>

class LazyRowColumn;
class LessonHourListPageLogic;
class LoadStateLayout;

// "/statisticsLessonHourList": every student's consumed hours in a period, one row each,
// opening that student's lesson records.
class LessonHourListPageWidget : public Page {
    Q_OBJECT
public:
    explicit LessonHourListPageWidget(const QVariant &arguments, QWidget *parent = nullptr);

    LessonHourListPageLogic *logic() const { return m_logic.get(); }
    LoadStateLayout *body() const { return m_body; }

private:
    void rebuild();
    QWidget *makeRow(int row);

    std::shared_ptr<LessonHourListPageLogic> m_logic;
    LoadStateLayout *m_body = nullptr;
    LazyRowColumn *m_rows = nullptr;
};
