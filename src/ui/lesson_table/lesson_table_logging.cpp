/*
 * Defines the logging category that the timetable controller's warnings go to.
 */
#include "ui/lesson_table/lesson_table_logging.h"

Q_LOGGING_CATEGORY(lcTimetable, "kestrova.timetable")
