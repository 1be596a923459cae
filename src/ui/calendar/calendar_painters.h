#pragma once

#include "core/calendar/appointment.h"
#include "core/calendar/time_region.h"
#include "ui/theme/app_theme_colors.h"

#include <QDate>
#include <QRectF>
#include <functional>

class QPainter;

// Slot: a lesson in a time-slot view. MonthAgenda: a row of the agenda under the month.
enum class AppointmentPaintForm { Slot, MonthAgenda };

// Draw one appointment into rect. Called on every paint: keep it cheap and cache text.
using AppointmentPainter = std::function<void(QPainter &painter, const QRectF &rect,
                                              const Appointment &appointment,
                                              AppointmentPaintForm form,
                                              const AppThemeColors &colors)>;

// Draw the header of a month in the schedule view's list into rect; month is its first day.
using MonthHeaderPainter = std::function<void(QPainter &painter, const QRectF &rect,
                                              const QDate &month, const AppThemeColors &colors)>;

// Draw one occurrence of a time region into rect (clipped to the visible hours).
using TimeRegionPainter = std::function<void(QPainter &painter, const QRectF &rect,
                                             const TimeRegion &region,
                                             const AppThemeColors &colors)>;
