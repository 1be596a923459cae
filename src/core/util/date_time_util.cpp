/*
 * Describes a date or time text as a Format value and writes date-times with it through ICU. Small
 * helpers fill that value from a fixed pattern or from skeletons, and two of them choose between
 * these by flavour. The DATEFORMAT functions return the description for later use, while the
 * formatLesson and formatLocale functions apply it at once. The locale is settled when a Format is
 * built, so one that is kept does not follow a later change of language.
 */
#include "core/util/date_time_util.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"

namespace {
// Used by byFlavor whatever the text language is, so weekdays in the china flavour stay Chinese.
const QString chinaLocale = QStringLiteral("zh_CN");

DateTimeUtil::Format pattern(const QString &pattern, const QString &localeName)
{
    return { DateTimeUtil::Format::Kind::Pattern, { pattern }, localeName };
}

DateTimeUtil::Format skeletons(QStringList skeletons)
{
    // A skeleton names only the fields and leaves order and separators to the locale: MMMd gives
    // "May 3" in English and "5月3日" in Chinese.
    return { DateTimeUtil::Format::Kind::Skeletons, std::move(skeletons),
        DateTimeUtil::textLocaleName() };
}

// The china pattern in zh_CN, or the skeletons in the current text locale.
DateTimeUtil::Format byFlavor(
    AppFlavor flavor, const QString &chinaPattern, QStringList globalSkeletons)
{
    return flavor == AppFlavor::china ? pattern(chinaPattern, chinaLocale)
                                      : skeletons(std::move(globalSkeletons));
}
// Like byFlavor, for texts holding a clock time: its day period follows the text language, so
// an English window never shows "下午".
DateTimeUtil::Format timeByFlavor(
    AppFlavor flavor, const QString &chinaPattern, QStringList globalSkeletons)
{
    // Only the locale differs from byFlavor: with "a hh:mm", 15:05 reads "PM 03:05" in English and
    // "下午 03:05" in Chinese.
    return flavor == AppFlavor::china ? pattern(chinaPattern, DateTimeUtil::textLocaleName())
                                      : skeletons(std::move(globalSkeletons));
}
} // namespace

// The fields are copied, not converted: 08:00 UTC is written as 08:00 even in a UTC+8 zone, where
// a conversion would give 16:00.
QString DateTimeUtil::Format::format(const QDateTime &dateTime) const
{
    // ICU writes an instant in the local zone; a date-time of another zone keeps its own fields.
    const QDateTime fields = dateTime.timeSpec() == Qt::LocalTime
        ? dateTime
        : QDateTime(dateTime.date(), dateTime.time());
    // A pattern format uses only its first part.
    if (kind == Kind::Pattern)
        return IcuDateFormat::formatPattern(fields, parts.value(0), localeName);
    QStringList written;
    // One ICU call per skeleton keeps the given order: yMd followed by Hm puts the date before the
    // clock time in every locale.
    for (const QString &skeleton : parts)
        written.append(IcuDateFormat::formatSkeleton(fields, skeleton, localeName));
    return written.join(u' ');
}

QString DateTimeUtil::textLocaleName()
{
    const auto texts = L();
    return texts ? texts->localeName() : QStringLiteral("zh");
}

// The flavour is ignored: both write 24-hour digits, so 3 in the afternoon is 15:00.
DateTimeUtil::Format DateTimeUtil::DATEFORMAT_HH_MM_CN(AppFlavor)
{
    return pattern(QStringLiteral("HH:mm"), textLocaleName());
}

DateTimeUtil::Format DateTimeUtil::DATEFORMAT_A_HH_MM_CN(AppFlavor flavor)
{
    // In the global flavour, jm lets the locale choose the clock: 15:05 is "3:05 PM" in US English
    // and 15:05 in German.
    return timeByFlavor(flavor, QStringLiteral("a hh:mm"), { QStringLiteral("jm") });
}

DateTimeUtil::Format DateTimeUtil::DATEFORMAT_YYYY_MM_DD_EEE_CN(AppFlavor flavor)
{
    return byFlavor(flavor, QStringLiteral("yyyy年MM月dd日 EEE"), { QStringLiteral("yMMMEd") });
}

DateTimeUtil::Format DateTimeUtil::DATEFORMAT_YYYY_MM_DD_SIMPLE_CN(AppFlavor flavor)
{
    // Hm asks for the 24-hour clock, unlike jm, so both flavours show hours from 0 to 23.
    return byFlavor(flavor, QStringLiteral("yyyy-MM-dd HH:mm"),
        { QStringLiteral("yMd"), QStringLiteral("Hm") });
}

DateTimeUtil::Format DateTimeUtil::DATEFORMAT_YYYY_MM_CN(AppFlavor flavor)
{
    return byFlavor(flavor, QStringLiteral("yyyy年MM月"), { QStringLiteral("yMMMM") });
}

DateTimeUtil::Format DateTimeUtil::DATEFORMAT_YYYY_MM_DD_CN(AppFlavor flavor)
{
    return byFlavor(flavor, QStringLiteral("yyyy年MM月dd日"), { QStringLiteral("yMMMd") });
}

DateTimeUtil::Format DateTimeUtil::DATEFORMAT_YYYY_MM_DD_CN_(AppFlavor)
{
    // The flavour plays no part, so year, month and day keep this order everywhere.
    return pattern(QStringLiteral("yyyy-MM-dd"), textLocaleName());
}

DateTimeUtil::Format DateTimeUtil::DATEFORMAT_YYYY_MM_DD_A_HH_MM_CN(AppFlavor flavor)
{
    return timeByFlavor(flavor, QStringLiteral("yyyy-MM-dd a hh:mm"),
        { QStringLiteral("yMd"), QStringLiteral("jm") });
}

DateTimeUtil::Format DateTimeUtil::DATEFORMAT_YYYY_MM_DD_SS_SIMPLE_CN(AppFlavor)
{
    return pattern(QStringLiteral("yyyy-MM-dd HH:mm:ss"), textLocaleName());
}

// The single h leaves the hour unpadded: in Chinese, five past nine in the morning is "上午 9:05"
// here and "上午 09:05" in formatLessonTime2.
QString DateTimeUtil::formatLessonTime(const QDateTime &dateTime, AppFlavor flavor)
{
    return timeByFlavor(flavor, QStringLiteral("a h:mm"), { QStringLiteral("jm") })
        .format(dateTime);
}

QString DateTimeUtil::formatLessonTime2(const QDateTime &dateTime, AppFlavor flavor)
{
    return timeByFlavor(flavor, QStringLiteral("a hh:mm"), { QStringLiteral("jm") })
        .format(dateTime);
}

// In the china flavour month and day are unpadded, "5月3日" against "05月03日" in
// formatLessonDateComma; the global texts of the two are the same.
QString DateTimeUtil::formatLessonDate(const QDateTime &dateTime, AppFlavor flavor)
{
    return byFlavor(flavor, QStringLiteral("yyyy年M月d日 · EEE"), { QStringLiteral("yMMMEd") })
        .format(dateTime);
}

QString DateTimeUtil::formatLessonDateComma(const QDateTime &dateTime, AppFlavor flavor)
{
    return byFlavor(flavor, QStringLiteral("yyyy年MM月dd日, EEE"), { QStringLiteral("yMMMEd") })
        .format(dateTime);
}

QString DateTimeUtil::formatLessonMonthDay(const QDateTime &dateTime, AppFlavor flavor)
{
    return byFlavor(flavor, QStringLiteral("M月d日"), { QStringLiteral("MMMd") }).format(dateTime);
}

// Takes no flavour: this function and the two after it use skeletons in the text language in both.
QString DateTimeUtil::formatLocaleDate(const QDateTime &dateTime)
{
    return skeletons({ QStringLiteral("yMMMd") }).format(dateTime);
}

QString DateTimeUtil::formatLocaleMonthDay(const QDateTime &dateTime)
{
    return skeletons({ QStringLiteral("MMMd") }).format(dateTime);
}

QString DateTimeUtil::formatLocaleDateWithWeekday(const QDateTime &dateTime)
{
    return skeletons({ QStringLiteral("yMMMEd") }).format(dateTime);
}

QDateTime DateTimeUtil::getEndOfDay(const QDateTime &dateTime)
{
    // Unlike Format::format, this converts to local time first, so 20:00 UTC on the 1st gives the
    // end of the 2nd in UTC+8.
    return QDateTime(dateTime.toLocalTime().date(), QTime(23, 59, 59, 999));
}
