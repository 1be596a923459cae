#pragma once

#include "core/bean/select_item_bean.h"

// 0 the 12-hour clock, 1 the 24-hour clock.
class LessonTableHourStyle : public SelectItemBean {
public:
    LessonTableHourStyle(int value, QString label) : value(value), label(std::move(label)) {}
    int value;
    QString label;
};
