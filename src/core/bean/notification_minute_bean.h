#pragma once

#include "core/bean/select_item_bean.h"

// An entry of the reminder lead-time list; it carries no data.
class NotificationMinuteBean : public SelectItemBean {};
