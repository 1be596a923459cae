#pragma once

#include "core/bean/select_item_bean.h"

// An option for a lesson state; it carries no data.
class LessonStateBean : public SelectItemBean {};
