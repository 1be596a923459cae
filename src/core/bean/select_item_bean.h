#pragma once

#include <QString>

// The base of the option records of short choice lists.
class SelectItemBean {
public:
    virtual ~SelectItemBean() = default;
    // What the option dialog shows; only the repeat presets define it.
    virtual QString getValueStr() const { return {}; }
};
