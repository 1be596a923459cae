#pragma once

#include "core/bean/select_item_bean.h"

// 0 the month grid with the selected day's lessons below, 1 the grid filled with lessons.
class LessonTableMonthViewStyle : public SelectItemBean {
public:
    LessonTableMonthViewStyle(int value, QString label) : value(value), label(std::move(label)) {}
    int value;
    QString label;
};
