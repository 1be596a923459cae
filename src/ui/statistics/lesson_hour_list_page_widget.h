#pragma once

#include "ui/routers/page.h"

#include <memory>

class LessonHourListPageLogic;
class LoadStateLayout;
class QVBoxLayout;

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

    std::shared_ptr<LessonHourListPageLogic> m_logic;
    LoadStateLayout *m_body = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
