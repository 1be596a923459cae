#pragma once

#include "core/bean/duration_bean.h"
#include "core/bean/lesson_state_bean.h"
#include "core/bean/lesson_table_hour_style.h"
#include "core/bean/lesson_table_month_view_style.h"
#include "core/bean/notification_minute_bean.h"
#include "core/bean/notification_mode_bean.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QUrl>

// The fixed option lists. Every read builds new records in the current language, so screens
// find an option again by its number, never by identity.
class Constants {
public:
    static QList<DurationBean> durationList();
    static QList<DurationBean> tableIntervalList();
    static QList<LessonTableHourStyle> lessonTableHourStyles();
    static QList<LessonTableMonthViewStyle> lessonTableMonthViewStyles();
    // The names of the 22 palette colours, in palette order.
    static QStringList colorNames();
    // The lesson and student palette the names belong to.
    static QList<QColor> paletteColors();
    // The name of a palette colour; empty for a colour outside the palette.
    static QString colorName(const QColor &color);
    static QUrl getPrivacyAgreement();

    static QList<LessonStateBean> lessonStateBeanList() { return QList<LessonStateBean>(3); }
    static QList<NotificationModeBean> notificationModeBeanList()
    {
        return QList<NotificationModeBean>(3);
    }
    static QList<NotificationMinuteBean> notificationMinuteBeanList()
    {
        return QList<NotificationMinuteBean>(6);
    }
};
