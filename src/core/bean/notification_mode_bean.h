#pragma once

#include "core/bean/select_item_bean.h"

// An entry of the reminder-mode list; it carries no data.
class NotificationModeBean : public SelectItemBean {};
