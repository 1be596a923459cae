#pragma once

#include "core/calendar/calendar_view_type.h"
#include "ui/app/placeholder_page.h"

// Sharing the timetable as a picture. It stands in until the sharing screen arrives: it shows
// the view it starts with and closes with nothing.
class ShareLessonTablePage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ShareLessonTablePage(CalendarViewType initialView, QWidget *parent = nullptr);

    static void open(CalendarViewType initialView);
};
