#pragma once

#include "ui/app/placeholder_page.h"

#include <QCoro/QCoroTask>

// The timetable settings page. It stands in until the settings screen arrives: it changes
// nothing and closes with nothing.
class LessonTableSettingPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit LessonTableSettingPage(QWidget *parent = nullptr);

    // Pushes the page and completes with its result: nothing when nothing changed, else
    // {"timeSlotViewSettings", "lessonTableMonthViewStyle", "showAddButton",
    // "lessonTableDividerOpacity"}.
    static QCoro::Task<QVariant> open();
};
