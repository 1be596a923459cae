#include "core/util/icu_date_format.h"

#include <QHash>
#include <QTimeZone>
#include <memory>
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

QString format(const QDateTime &dateTime, const icu::UnicodeString &pattern,
               const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    // ICU fixes its default zone once per process; follow Qt's local zone on every call.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zone.constData(), int32_t(zone.size())))));
    icu::UnicodeString out;
    formatter.format(UDate(dateTime.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}
} // namespace

QString IcuDateFormat::formatSkeleton(const QDateTime &dateTime, const QString &skeleton,
                                      const QString &localeName)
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
    return format(dateTime, *known, locale);
}

QString IcuDateFormat::formatPattern(const QDateTime &dateTime, const QString &pattern,
                                     const QString &localeName)
{
    return format(dateTime, toIcu(pattern), icuLocale(localeName));
}
