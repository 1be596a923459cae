#pragma once

#include "core/bean/select_item_bean.h"

#include <QList>

// One absence reason, labelled in the current language.
class UnSignedReasonItem : public SelectItemBean {
public:
    explicit UnSignedReasonItem(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

// Leave, absent, other: built anew from the current texts on every call.
QList<UnSignedReasonItem> UnSignedReasonList();
