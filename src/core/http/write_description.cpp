#include "core/http/write_description.h"

#include "core/http/unsettled_write.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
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

QString writeDescriptionField(const QJsonObject &body, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *name : names) {
        const QJsonValue value = body.value(QStringView(name));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
        if (value.isDouble())
            return QString::number(value.toDouble(), 'g', 12);
    }
    return {};
}

// A time sent as milliseconds since the epoch, as the tutor would read it.
QString writeDescriptionTime(const QString &value)
{
    bool isNumber = false;
    const qint64 ms = value.toLongLong(&isNumber);
    if (!isNumber || ms < 946684800000LL)
        return value;
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
} // namespace

QString WriteDescription::of(const UnsettledWrite &write)
{
    // The screen's own words name the kind already.
    if (!write.label.isEmpty())
        return write.label;
    const auto texts = L();
    QString path = write.path.section(u'?', 0, 0);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    QStringList parts{writeDescriptionKind(path)};
    const QJsonObject body = write.via == UnsettledWrite::Via::upload ? write.upload.value(u"fields").toObject()
                                                                     : QJsonDocument::fromJson(write.body).object();
    const QString name = writeDescriptionField(body, {u"name", u"memberName", u"nickname", u"title", u"lessonName"});
    if (!name.isEmpty())
        parts.append(name);
    const QString hours = writeDescriptionField(body, {u"lessonHour", u"hours"});
    if (!hours.isEmpty())
        parts.append(hours + u' ' + texts->commonLessonHour());
    const QString amount = writeDescriptionField(body, {u"amount", u"price"});
    if (!amount.isEmpty())
        parts.append(texts->lessonHourDialogAmountValue(amount));
    const QString time = writeDescriptionField(body, {u"startTime", u"lessonDate", u"date", u"originalStartTime"});
    if (!time.isEmpty())
        parts.append(writeDescriptionTime(time));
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

QString WriteDescription::lessonNames(const QStringList &students, const QString &title)
{
    QStringList names;
    for (const QString &student : students)
        if (const QString name = student.trimmed(); !name.isEmpty() && !names.contains(name))
            names.append(name);
    // A lesson named after its student names it once.
    if (const QString named = title.trimmed(); !named.isEmpty() && !names.contains(named))
        names.append(named);
    return names.join(u' ');
}

QString WriteDescription::moment(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QString locale = L()->localeName();
    return IcuDateFormat::formatSkeleton(time, QStringLiteral("MMMd"), locale) + u' '
           + IcuDateFormat::formatSkeleton(time, QStringLiteral("E"), locale) + u' '
           + IcuDateFormat::formatSkeleton(time, QStringLiteral("Hm"), locale);
}
