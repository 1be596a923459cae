/*
 * Declares three coroutines that show a picker over the given widget and complete with the chosen
 * value, or with nullopt when the sheet is dismissed.
 */
#pragma once

#include "core/bean/duration_bean.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QTime>
#include <optional>

class QWidget;

// Date, time and lesson-duration pickers as modal cards over the window. Cancel, Escape and
// a click outside give nothing.
namespace PickerSheet {
// Default limits of the date picker, used when a caller passes none. Only their dates are used,
// and both end days can be chosen.
inline const QDateTime defaultFirstDate{QDate(1900, 1, 1), QTime(0, 0)};
inline const QDateTime defaultLastDate{QDate(2100, 1, 1), QTime(0, 0)};

// A picked day comes back at midnight; Done without a pick returns initialDate with its time.
QCoro::Task<std::optional<QDateTime>> showDatePickerSheet(QWidget *context, QDateTime initialDate,
                                                          QString title,
                                                          QDateTime firstDate = defaultFirstDate,
                                                          QDateTime lastDate = defaultLastDate);
// The minute wheel moves in fives, plus the initial minute when it lies between two steps.
QCoro::Task<std::optional<QTime>> showTimePickerSheet(QWidget *context, QTime initialTime,
                                                      QString title);
QCoro::Task<std::optional<DurationBean>> showDurationPickerSheet(QWidget *context,
                                                                 DurationBean current,
                                                                 QString title,
                                                                 int minMinute = 5,
                                                                 int maxMinute = 300);
} // namespace PickerSheet
