/*
 * Reads and writes student tags as JSON and finds the colours for a colour key. Reading takes each
 * field through one text helper, so a value of another type is turned into text before a default
 * is considered.
 */
#include "core/bean/member/member_tag.h"

#include "core/json/json_read.h"

namespace {
QString memberTagTextOr(const QJsonObject &json, QStringView key, const QString &fallback)
{
    return JsonRead::toText(json.value(key)).value_or(fallback);
}
} // namespace

MemberTag MemberTag::fromJson(const QJsonObject &json)
{
    MemberTag tag;
    tag.id = memberTagTextOr(json, u"id", {});
    tag.label = memberTagTextOr(json, u"label", {});
    // Not checked against the palette: an unknown key is kept and written back by toJson, and only
    // the colour lookup replaces it.
    tag.colorKey = memberTagTextOr(json, u"colorKey", QStringLiteral("blue"));
    // Through its text form: "3" and 3 give 3, while 3.5 and "x" give 0.
    bool ok = false;
    const int order = memberTagTextOr(json, u"sortOrder", {}).toInt(&ok, 10);
    tag.sortOrder = ok ? order : 0;
    return tag;
}

QJsonObject MemberTag::toJson() const
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), label },
        { QStringLiteral("colorKey"), colorKey }, { QStringLiteral("sortOrder"), sortOrder } };
}

MemberTagColor MemberTag::memberTagColorOf(const QString &key)
{
    const QList<MemberTagColor> &palette = memberTagColors();
    for (const MemberTagColor &entry : palette)
        if (entry.key == key)
            return entry;
    // Relies on the palette being non-empty with blue at its head; reordering it would change this
    // fallback.
    return palette.first();
}
