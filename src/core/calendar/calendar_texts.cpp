/*
 * Provides the calendar's fixed labels and formats its dates. Each label is asked of
 * SfLocalizationsAppDelegate first and falls back to a text chosen here by language, with English
 * as the last resort. Date patterns are rewritten by toQtPattern letter run by letter run before
 * QLocale formats them, since the two notations differ for weekdays and the AM/PM marker.
 */
#include "core/calendar/calendar_texts.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/sf_localizations_app_delegate.h"

#include <QDateTime>

namespace CalendarTexts {

namespace {
// Date-format letters to QLocale's: E -> d (weekday names), a -> AP.
QString toQtPattern(const QString &pattern)
{
    QString out;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == QLatin1Char('\'')) {
            // Quoted text is copied with its quotes, which QLocale understands too, so an E or a
            // inside it is not rewritten. Without a closing quote the rest of the pattern is
            // copied.
            const int close = pattern.indexOf(QLatin1Char('\''), i + 1);
            const int end = close < 0 ? int(pattern.size()) : close + 1;
            out += pattern.mid(i, end - i);
            i = end;
            continue;
        }
        // Runs shorter than four give the short weekday name: "EEE, d MMM" becomes "ddd, d MMM",
        // and EEEE becomes dddd.
        if (c == QLatin1Char('E'))
            out += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
        else if (c == QLatin1Char('a'))
            out += QStringLiteral("AP");
        else
            out += QString(run, c);
        i += run;
    }
    return out;
}
} // namespace

QLocale locale()
{
    return QLocale(L()->localeName());
}

QString noEvents()
{
    const QLocale current = locale();
    // The switch below is reached only when the delegate has no label for this locale.
    if (auto label = SfLocalizationsAppDelegate::noEventsLabel(current))
        return *label;
    switch (current.language()) {
    case QLocale::Japanese:
        return QStringLiteral("予定はありません");
    case QLocale::Korean:
        return QStringLiteral("일정 없음");
    default:
        return QStringLiteral("No events");
    }
}

QString noSelectedDate()
{
    const QLocale current = locale();
    if (auto label = SfLocalizationsAppDelegate::noSelectedDateLabel(current))
        return *label;
    switch (current.language()) {
    case QLocale::Japanese:
        return QStringLiteral("日付が選択されていません");
    case QLocale::Korean:
        return QStringLiteral("선택된 날짜 없음");
    default:
        return QStringLiteral("No selected date");
    }
}

QString format(const QDateTime &dateTime, const QString &pattern, const QLocale &locale)
{
    return locale.toString(dateTime, toQtPattern(pattern));
}

} // namespace CalendarTexts
