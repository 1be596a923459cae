#pragma once

#include "core/calendar/calendar_view_type.h"

#include <QMetaType>

// Test data rows carry views; declared once for the folder's tests, which build as one program.
Q_DECLARE_METATYPE(CalendarViewType)
