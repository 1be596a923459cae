/*
 * Converts recurrence rule text to editable RecurrenceProperties and back. fromRule lets libical
 * parse the text, takes defaults from the series start and then overrides them by frequency;
 * toRule checks the fields and joins the parts, giving an empty string when they do not form a
 * rule. Weekdays cross three numberings on the way: libical's from Sunday 1, the Monday 1 to
 * Sunday 7 used by dayOfWeek, and CalendarWeekDay. The small helpers translate between them, so a
 * day value must not skip its helper.
 */
#include "recurrence_properties.h"

#include "recurrence_ical.h"

#include <QStringList>
#include <algorithm>

namespace {

const char *const kWeekdayCodes[] = { "MO", "TU", "WE", "TH", "FR", "SA", "SU" };

int icalDayToDayOfWeek(int icalDay)
{
    // libical counts Sunday 1 ... Saturday 7.
    return icalDay == ICAL_SUNDAY_WEEKDAY ? 7 : icalDay - 1;
}

QString frequencyName(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::daily:
        return QStringLiteral("DAILY");
    case RecurrenceType::weekly:
        return QStringLiteral("WEEKLY");
    case RecurrenceType::monthly:
        return QStringLiteral("MONTHLY");
    case RecurrenceType::yearly:
        return QStringLiteral("YEARLY");
    }
    return {};
}

// The day within the month: BYDAY with BYSETPOS for the n-th weekday, else BYMONTHDAY; false
// when the properties leave it incomplete.
bool appendDayInMonth(QStringList &parts, const RecurrenceProperties &props)
{
    // A week of 0 selects the day of the month; any other value selects the n-th weekday. Week 2
    // with dayOfWeek 1 gives BYDAY=MO;BYSETPOS=2.
    if (props.week != 0) {
        const QString code = weekdayCode(props.dayOfWeek);
        if (code.isEmpty())
            return false;
        parts << QStringLiteral("BYDAY=") + code << QStringLiteral("BYSETPOS=%1").arg(props.week);
        return true;
    }
    // -1 counts from the end and means the last day of the month; 0 and other negative values are
    // refused.
    if (props.dayOfMonth != -1 && (props.dayOfMonth < 1 || props.dayOfMonth > 31))
        return false;
    parts << QStringLiteral("BYMONTHDAY=%1").arg(props.dayOfMonth);
    return true;
}

} // namespace

QString weekdayCode(int dayOfWeek)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QLatin1String(kWeekdayCodes[dayOfWeek - 1]);
}

// The match is case-sensitive and ignores only surrounding spaces. Anything else, "2MO" included,
// gives 0, which weekdayCode in turn maps to an empty string.
int dayOfWeekFromCode(const QString &code)
{
    const QString trimmed = code.trimmed();
    for (int i = 0; i < 7; ++i) {
        if (trimmed == QLatin1String(kWeekdayCodes[i]))
            return i + 1;
    }
    return 0;
}

int dayOfWeekOf(CalendarWeekDay day)
{
    return day == CalendarWeekDay::sunday ? 7 : static_cast<int>(day);
}

CalendarWeekDay calendarWeekDay(int dayOfWeek)
{
    // The remainder turns Sunday's 7 into 0 and leaves Monday to Saturday at 1 to 6; dayOfWeekOf
    // is the inverse.
    return static_cast<CalendarWeekDay>(dayOfWeek % 7);
}

std::optional<RecurrenceProperties> RecurrenceProperties::fromRule(
    const QString &rule, const QDateTime &start)
{
    const std::optional<icalrecurrencetype> parsed = RecurrenceIcal::parse(rule);
    if (!parsed)
        return std::nullopt;
    const QDate startDay = start.toLocalTime().date();

    RecurrenceProperties props;
    props.startDate = start;
    props.interval = parsed->interval;
    // A rule such as FREQ=MONTHLY names no day, so the local day and month of the start stand in;
    // a BY part found below replaces them.
    props.dayOfMonth = startDay.isValid() ? startDay.day() : 1;
    props.month = startDay.isValid() ? startDay.month() : 1;

    const QList<int> days = RecurrenceIcal::byList(parsed->by_day);
    const QList<int> monthDays = RecurrenceIcal::byList(parsed->by_month_day);
    const QList<int> months = RecurrenceIcal::byList(parsed->by_month);
    const QList<int> setPositions = RecurrenceIcal::byList(parsed->by_set_pos);

    // One weekday with a position ("2MO", or "MO" with BYSETPOS) is the n-th weekday of the
    // month; without any position it reads as the first.
    auto readNthWeekday = [&] {
        const short day = static_cast<short>(days.first());
        props.dayOfWeek
            = icalDayToDayOfWeek(RecurrenceIcal::ical().icalrecurrencetype_day_day_of_week(day));
        // "2MO" gives position 2 and "-1FR" gives -1. A position of 0 means the day carried none,
        // and only then is BYSETPOS consulted.
        const int position = RecurrenceIcal::ical().icalrecurrencetype_day_position(day);
        props.week = position != 0 ? position : (setPositions.isEmpty() ? 1 : setPositions.first());
    };

    switch (parsed->freq) {
    case ICAL_WEEKLY_RECURRENCE:
        props.recurrenceType = RecurrenceType::weekly;
        for (int day : days) {
            const CalendarWeekDay weekDay = calendarWeekDay(icalDayToDayOfWeek(day));
            if (!props.weekDays.contains(weekDay))
                props.weekDays.append(weekDay);
        }
        // The order follows the enum values, so Sunday, at 0, comes before Monday.
        std::sort(props.weekDays.begin(), props.weekDays.end());
        // Without BYDAY a weekly series repeats on the weekday of its start. If the start is
        // invalid too, the list stays empty and toRule returns an empty string.
        if (props.weekDays.isEmpty() && startDay.isValid())
            props.weekDays.append(calendarWeekDay(startDay.dayOfWeek()));
        break;
    case ICAL_MONTHLY_RECURRENCE:
        props.recurrenceType = RecurrenceType::monthly;
        // BYMONTHDAY takes precedence over BYDAY, and only its first value is kept: "1,15" reads
        // as 1.
        if (!monthDays.isEmpty())
            props.dayOfMonth = monthDays.first();
        else if (!days.isEmpty())
            readNthWeekday();
        break;
    case ICAL_YEARLY_RECURRENCE:
        props.recurrenceType = RecurrenceType::yearly;
        if (!months.isEmpty())
            props.month = RecurrenceIcal::ical().icalrecurrencetype_month_month(
                static_cast<short>(months.first()));
        if (!monthDays.isEmpty())
            props.dayOfMonth = monthDays.first();
        else if (!days.isEmpty())
            readNthWeekday();
        break;
    default:
        props.recurrenceType = RecurrenceType::daily;
        break;
    }

    if (parsed->count > 0) {
        props.recurrenceRange = RecurrenceRange::count;
        props.recurrenceCount = parsed->count;
    } else if (RecurrenceIcal::hasUntil(*parsed)) {
        props.recurrenceRange = RecurrenceRange::endDate;
        // Only the local date is kept. toRule writes the end of that day, so an UNTIL at noon
        // comes back as 23:59:59 local time.
        props.endDate = RecurrenceIcal::untilWallTime(*parsed).date();
    }
    return props;
}

QString RecurrenceProperties::toRule(const QDateTime &start, const QDateTime &end) const
{
    // The order is checked only when both times are valid; neither of them goes into the rule
    // text.
    if (start.isValid() && end.isValid() && end <= start)
        return {};
    if (interval < 1)
        return {};

    QStringList parts { QStringLiteral("FREQ=") + frequencyName(recurrenceType),
        QStringLiteral("INTERVAL=%1").arg(interval) };
    switch (recurrenceType) {
    case RecurrenceType::daily:
        break;
    case RecurrenceType::weekly: {
        QList<CalendarWeekDay> sorted = weekDays;
        std::sort(sorted.begin(), sorted.end());
        // std::unique removes only neighbouring duplicates, so the sort has to come first.
        // Wednesday, Monday, Wednesday ends up as BYDAY=MO,WE.
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        if (sorted.isEmpty())
            return {};
        QStringList codes;
        for (CalendarWeekDay day : sorted)
            codes << weekdayCode(dayOfWeekOf(day));
        parts << QStringLiteral("BYDAY=") + codes.join(QLatin1Char(','));
        break;
    }
    case RecurrenceType::monthly:
        if (!appendDayInMonth(parts, *this))
            return {};
        break;
    case RecurrenceType::yearly:
        if (month < 1 || month > 12)
            return {};
        parts << QStringLiteral("BYMONTH=%1").arg(month);
        if (!appendDayInMonth(parts, *this))
            return {};
        break;
    }

    switch (recurrenceRange) {
    case RecurrenceRange::noEndDate:
        break;
    case RecurrenceRange::count:
        if (recurrenceCount < 1)
            return {};
        parts << QStringLiteral("COUNT=%1").arg(recurrenceCount);
        break;
    case RecurrenceRange::endDate: {
        if (!endDate.isValid())
            return {};
        // The end date is inclusive: the series may run to the last second of that local day.
        const QDateTime until = QDateTime(endDate, QTime(23, 59, 59)).toUTC();
        // The quotes keep T and Z as literal letters, and Z is true only because of the toUTC()
        // above. At UTC+2, an end date of 10 March 2024 is written as 20240310T215959Z, which
        // untilWallTime reads back as 10 March in the same zone.
        parts << QStringLiteral("UNTIL=") + until.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        break;
    }
    }
    return parts.join(QLatin1Char(';'));
}
