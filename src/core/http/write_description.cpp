/*
 * Turns a stored write into one line of words, its parts joined by " · ". A label given by the
 * screen is used as it stands; without one, the path gives the kind, and the body gives a name,
 * hours, an amount and a time, each left out when nothing usable is found. The day and time
 * helpers format in the app's locale and pass through unbroken(), so a line can wrap between the
 * pieces but not inside one.
 */
#include "core/http/write_description.h"

#include "core/http/unsettled_write.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Matches by prefix, so the path must come without a leading slash or it falls through to the
// setting kind.
QString writeDescriptionKind(const QString &path)
{
    const auto texts = L();
    if (path.startsWith(u"paymentRecord/"))
        return texts->writeKindPayment();
    if (path.startsWith(u"member"))
        return texts->roleStudent();
    if (path.startsWith(u"lesson") || path.startsWith(u"schedule/") || path.startsWith(u"teacherRestTime/"))
        return texts->writeKindLesson();
    if (path.startsWith(u"recruit/"))
        return texts->writeKindRecruit();
    return texts->writeKindSetting();
}

// The order of names is their precedence: the first that holds non-blank text or a number wins,
// and other types are passed over.
QString writeDescriptionField(const QJsonObject &body, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *name : names) {
        const QJsonValue value = body.value(QStringView(name));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
        // Twelve significant digits print 2000.0 as "2000" and 1.5 as "1.5".
        if (value.isDouble())
            return QString::number(value.toDouble(), 'g', 12);
    }
    return {};
}

// The first of the fields holding a time, as the tutor reads a lesson's: a date sent alone
// stays a date.
QString writeDescriptionTime(const QJsonObject &body, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *name : names) {
        const QJsonValue value = body.value(QStringView(name));
        const QString text = JsonRead::textForm(value).trimmed();
        // The length check keeps "2025-12-18" a day, while a longer text that begins with a date
        // goes on to be read with its time.
        if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid() && text.size() == 10)
            return WriteDescription::day(date);
        // A number too small to be a time of this practice is not one.
        if (const std::optional<QDateTime> time = JsonRead::toDateTime(value); time && time->date().year() >= 2000)
            return WriteDescription::moment(*time);
        if (!text.isEmpty() && !value.isNull() && !value.isUndefined())
            return text;
    }
    return {};
}
} // namespace

QString WriteDescription::of(const UnsettledWrite &write)
{
    // The screen's own words name the kind already.
    if (!write.label.isEmpty())
        return write.label;
    const auto texts = L();
    // "/member/add?id=3" becomes "member/add", the form the prefix tests need.
    QString path = write.path.section(u'?', 0, 0);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    QStringList parts{writeDescriptionKind(path)};
    // An upload keeps its text parts under "fields"; a body that is not a JSON object gives an
    // empty one, and the words are then the kind alone.
    const QJsonObject body = write.via == UnsettledWrite::Via::upload ? write.upload.value(u"fields").toObject()
                                                                     : QJsonDocument::fromJson(write.body).object();
    const QString name = writeDescriptionField(body, {u"name", u"memberName", u"nickname", u"title", u"lessonName"});
    if (!name.isEmpty())
        parts.append(name);
    const QString hours = writeDescriptionField(body, {u"lessonHour", u"hours"});
    if (!hours.isEmpty())
        parts.append(hours + u' ' + texts->commonLessonHour());
    // A form sends 0 for a fee left empty: no fee was typed.
    const QString amount = writeDescriptionField(body, {u"amount", u"price"});
    // The comparison is numeric, so "0.00" is dropped too, as is text that does not parse as a
    // number.
    if (!amount.isEmpty() && amount.toDouble() != 0)
        parts.append(texts->lessonHourDialogAmountValue(amount));
    const QString time = writeDescriptionTime(body, {u"startTime", u"lessonDate", u"date", u"originalStartTime"});
    if (!time.isEmpty())
        parts.append(time);
    return parts.join(QStringLiteral(" · "));
}

QString WriteDescription::words(const QString &kind, const QStringList &parts)
{
    QStringList said{kind};
    for (const QString &part : parts)
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            said.append(trimmed);
    return said.join(QStringLiteral(" · "));
}

QStringList WriteDescription::lessonNames(const QStringList &students, const QString &title)
{
    const QString named = title.trimmed();
    QStringList names;
    // With the title "Math", the students "Ann ", "Bo", "Ann" and "Math" give "Ann, Bo" where the
    // comma is the Latin one.
    for (const QString &student : students)
        // A lesson named after its student names it once.
        if (const QString name = student.trimmed(); !name.isEmpty() && name != named && !names.contains(name))
            names.append(name);
    const QString locale = L()->localeName();
    const bool enumerationComma = locale.startsWith(u"zh") || locale.startsWith(u"ja");
    // Either part may be empty; words() skips it.
    return {named, names.join(enumerationComma ? QStringLiteral("、") : QStringLiteral(", "))};
}

QString WriteDescription::moment(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    // The plain space is the one place where the moment may wrap. The qualified name is needed
    // because the parameter hides the function time().
    return day(time.date()) + u' ' + WriteDescription::time(time);
}

QString WriteDescription::time(const QDateTime &time)
{
    return time.isValid() ? unbroken(IcuDateFormat::formatSkeleton(time, QStringLiteral("Hm"), L()->localeName()))
                          : QString();
}

QString WriteDescription::unbroken(const QString &piece)
{
    const QChar joiner(0x2060);
    QString kept;
    // Each character but the last can bring a joiner, so n characters need at most 2n - 1: "15:00"
    // grows from 5 to 9.
    kept.reserve(piece.size() * 2);
    for (qsizetype at = 0; at < piece.size(); ++at) {
        const QChar character = piece.at(at);
        kept.append(character.isSpace() ? QChar(QChar::Nbsp) : character);
        // Never inside a surrogate pair.
        if (at + 1 < piece.size() && !character.isHighSurrogate())
            kept.append(joiner);
    }
    return kept;
}

QString WriteDescription::day(const QDate &date)
{
    if (!date.isValid())
        return {};
    const QString locale = L()->localeName();
    // Noon: a day's midnight may not exist where the clocks change at it.
    const QDateTime noon(date, QTime(12, 0));
    return unbroken(IcuDateFormat::formatSkeleton(noon, QStringLiteral("MMMd"), locale) + u' '
                    + IcuDateFormat::formatSkeleton(noon, QStringLiteral("E"), locale));
}
