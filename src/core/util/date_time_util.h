#pragma once

#include "core/app/flavor.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The shared date and time formats. The china flavour writes fixed simplified-Chinese
// patterns, the global flavour locale skeletons in the language of the current texts; a few
// formats are the same in both. Every call builds its format anew and asks the flavour.
class DateTimeUtil {
public:
    // A fixed pattern, or one or more skeletons written one after another with a space.
    struct Format {
        enum class Kind { Pattern, Skeletons };
        Kind kind = Kind::Pattern;
        QStringList parts;
        QString localeName;

        // A date-time is written with the fields it carries (a UTC one with its UTC fields).
        QString format(const QDateTime &dateTime) const;
    };

    static Format DATEFORMAT_HH_MM_CN(AppFlavor flavor = Flavor::current());
    static Format DATEFORMAT_A_HH_MM_CN(AppFlavor flavor = Flavor::current());
    static Format DATEFORMAT_YYYY_MM_DD_EEE_CN(AppFlavor flavor = Flavor::current());
    static Format DATEFORMAT_YYYY_MM_DD_SIMPLE_CN(AppFlavor flavor = Flavor::current());
    static Format DATEFORMAT_YYYY_MM_CN(AppFlavor flavor = Flavor::current());
    static Format DATEFORMAT_YYYY_MM_DD_CN(AppFlavor flavor = Flavor::current());
    static Format DATEFORMAT_YYYY_MM_DD_CN_(AppFlavor flavor = Flavor::current());
    static Format DATEFORMAT_YYYY_MM_DD_A_HH_MM_CN(AppFlavor flavor = Flavor::current());
    static Format DATEFORMAT_YYYY_MM_DD_SS_SIMPLE_CN(AppFlavor flavor = Flavor::current());

    static QString formatLessonTime(
        const QDateTime &dateTime, AppFlavor flavor = Flavor::current());
    static QString formatLessonTime2(
        const QDateTime &dateTime, AppFlavor flavor = Flavor::current());
    static QString formatLessonDate(
        const QDateTime &dateTime, AppFlavor flavor = Flavor::current());
    static QString formatLessonDateComma(
        const QDateTime &dateTime, AppFlavor flavor = Flavor::current());
    static QString formatLessonMonthDay(
        const QDateTime &dateTime, AppFlavor flavor = Flavor::current());
    static QString formatLocaleDate(const QDateTime &dateTime);
    static QString formatLocaleMonthDay(const QDateTime &dateTime);
    static QString formatLocaleDateWithWeekday(const QDateTime &dateTime);

    // The same local day at 23:59:59.999.
    static QDateTime getEndOfDay(const QDateTime &dateTime);

    // The locale of the current texts ("zh" while none is set).
    static QString textLocaleName();
};
