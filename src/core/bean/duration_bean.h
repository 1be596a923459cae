#pragma once

#include "core/bean/select_item_bean.h"

// A lesson duration: index 5 marks a custom duration, minutes -1 the entry that opens the
// free input.
class DurationBean : public SelectItemBean {
public:
    static constexpr int customIndex = 5;
    static constexpr int customEntryMinutes = -1;

    DurationBean() = default;
    DurationBean(int index, QString label, int minutes)
        : index(index), label(std::move(label)), minutes(minutes) {}

    int index = 0;
    QString label;
    int minutes = 0;
};
