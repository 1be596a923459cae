#include "core/util/icu_date_format.h"

#include <QHash>
#include <QLocale>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {
icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString &localeName)
{
    // "zh_Hant" in our texts is ICU's "zh_Hant" too; the plain names pass unchanged.
    return icu::Locale::createFromName(localeName.toLatin1().constData());
}

// The timetable's month title is on the first screen, and ICU's date formatting loads about
// 4 MiB of locale data and rules when first used. For these skeletons Qt's own locale data
// gives ICU's text: each entry is the Qt form of ICU's best pattern for that language, and the
// tests hold every entry to ICU's answer.
struct QtForm {
    QLatin1StringView skeleton;
    QLatin1StringView localeName;
    const char16_t *format;
};
constexpr QtForm qtForms[] = {
    {QLatin1StringView("yMMM"), QLatin1StringView("zh"), u"yyyy年M月"},
    {QLatin1StringView("yMMM"), QLatin1StringView("zh_Hant"), u"yyyy年M月"},
    {QLatin1StringView("yMMM"), QLatin1StringView("ja"), u"yyyy年M月"},
    {QLatin1StringView("yMMM"), QLatin1StringView("ko"), u"yyyy년 MMM"},
    {QLatin1StringView("yMMM"), QLatin1StringView("en"), u"MMM yyyy"},
};

std::optional<QString> formatWithQt(const QDateTime &dateTime, const QString &skeleton,
                                    const QString &localeName)
{
    for (const QtForm &form : qtForms) {
        if (form.skeleton != skeleton || form.localeName != localeName)
            continue;
        const QDateTime local = dateTime.toLocalTime();
        // ICU counts days before its 1582 cutover in the Julian calendar, Qt in the Gregorian
        // one; and ICU's "y" does not pad where "yyyy" does.
        if (local.date().year() < 1583 || local.date().year() > 9999)
            return std::nullopt;
        return QLocale(localeName).toString(local, QString::fromUtf16(form.format));
    }
    return std::nullopt;
}

QString format(const QDateTime &dateTime, const icu::UnicodeString &pattern, const QString &localeName)
{
    // ICU fixes its default zone once per process; follow Qt's local zone on every call.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // A formatter takes about half a millisecond to make, and a list formats a date per row:
    // those made are kept per thread, as a formatter is not to be shared between threads.
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formatters;
    const QString key = localeName + QLatin1Char('\n') + QLatin1StringView(zone) + QLatin1Char('\n')
        + QString(reinterpret_cast<const QChar *>(pattern.getBuffer()), pattern.length());
    std::shared_ptr<icu::SimpleDateFormat> formatter = formatters.value(key);
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter = std::make_shared<icu::SimpleDateFormat>(pattern, icuLocale(localeName), status);
        if (U_FAILURE(status))
            return {};
        formatter->adoptTimeZone(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(zone.constData(), int32_t(zone.size())))));
        if (formatters.size() >= 64)
            formatters.clear();
        formatters.insert(key, formatter);
    }
    icu::UnicodeString out;
    formatter->format(UDate(dateTime.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

icu::UnicodeString bestIcuPattern(const QString &skeleton, const QString &localeName)
{
    const icu::Locale locale = icuLocale(localeName);
    // A pattern generator takes a millisecond to make; its answer never changes for a locale.
    thread_local QHash<QString, icu::UnicodeString> bestPatterns;
    const QString key = localeName + QLatin1Char('\n') + skeleton;
    auto known = bestPatterns.constFind(key);
    if (known == bestPatterns.cend()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return {};
        const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
        if (U_FAILURE(status))
            return {};
        known = bestPatterns.insert(key, pattern);
    }
    return *known;
}
} // namespace

QString IcuDateFormat::formatSkeleton(const QDateTime &dateTime, const QString &skeleton,
                                      const QString &localeName)
{
    if (std::optional<QString> text = formatWithQt(dateTime, skeleton, localeName))
        return *text;
    const icu::UnicodeString pattern = bestIcuPattern(skeleton, localeName);
    return pattern.isEmpty() ? QString() : format(dateTime, pattern, localeName);
}

QString IcuDateFormat::bestPattern(const QString &skeleton, const QString &localeName)
{
    return fromIcu(bestIcuPattern(skeleton, localeName));
}

QString IcuDateFormat::formatPattern(const QDateTime &dateTime, const QString &pattern,
                                     const QString &localeName)
{
    return format(dateTime, toIcu(pattern), localeName);
}
