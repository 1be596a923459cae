/*
 * Folds each JSON record added to a family into one form, then walks a later record beside that
 * form and returns the path of the first value of another type. A form is itself JSON: an object
 * keeps a form for each key, a list holds at most one entry, and null accepts any type. Adding and
 * checking both build their key with familyOf, so a record meets the form it helped to make.
 */
#include "stored_forms.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
enum class StoredKind { object, array, text, number, boolean, null };

// Undefined falls in with null here, so callers that tell the two apart must test for it first.
StoredKind storedKindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return StoredKind::object;
    case QJsonValue::Array:
        return StoredKind::array;
    case QJsonValue::String:
        return StoredKind::text;
    case QJsonValue::Double:
        return StoredKind::number;
    case QJsonValue::Bool:
        return StoredKind::boolean;
    default:
        return StoredKind::null;
    }
}

// The form of values the service wrote, all of a list's entries in one: where they differ in
// type, or one is null, any value stands.
QJsonValue mergedForm(const QJsonValue &form, const QJsonValue &value);

// A list's form: its entries merged into one, starting from entry (undefined: none yet).
QJsonValue listForm(QJsonValue entry, const QJsonArray &items)
{
    // The entries 1, "a", 2 take the form from 1 to null, where it stays.
    for (const QJsonValue &item : items)
        entry = mergedForm(entry, item);
    return entry.isUndefined() ? QJsonArray() : QJsonArray{entry};
}

QJsonValue formOf(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject form = value.toObject();
        for (auto it = form.begin(); it != form.end(); ++it)
            it.value() = formOf(it.value());
        return form;
    }
    if (value.isArray())
        return listForm(QJsonValue::Undefined, value.toArray());
    return value;
}

QJsonValue mergedForm(const QJsonValue &form, const QJsonValue &value)
{
    if (form.isUndefined())
        return formOf(value);
    // Null is final: no later value can narrow the form again.
    if (form.isNull() || value.isUndefined())
        return form;
    if (storedKindOf(form) != storedKindOf(value))
        return QJsonValue::Null;
    if (form.isObject()) {
        QJsonObject merged = form.toObject();
        const QJsonObject object = value.toObject();
        // Keys only the form has stay, and a key new to it reads as undefined, so it starts from
        // this value's own form.
        for (auto it = object.begin(); it != object.end(); ++it)
            merged.insert(it.key(), mergedForm(merged.value(it.key()), it.value()));
        return merged;
    }
    if (form.isArray())
        return listForm(form.toArray().isEmpty() ? QJsonValue(QJsonValue::Undefined) : form.toArray().first(),
                        value.toArray());
    return form;
}

QString storedKindMismatch(const QJsonValue &written, const QJsonValue &stored, const QString &at)
{
    // Must come before the types are compared: an unknown key is undefined, which would count as
    // null and differ from any text or number.
    if (written.isNull() || written.isUndefined() || stored.isNull())
        return {};
    // The record itself has an empty path, which would read as no mismatch, so it is reported as
    // ".".
    if (storedKindOf(written) != storedKindOf(stored))
        return at.isEmpty() ? u"."_s : at;
    if (written.isObject()) {
        const QJsonObject writtenObject = written.toObject();
        const QJsonObject storedObject = stored.toObject();
        // Only the stored record's keys are walked, so a key it lacks is no mismatch.
        for (auto it = storedObject.begin(); it != storedObject.end(); ++it) {
            const QString inner = at.isEmpty() ? it.key() : at + QLatin1Char('.') + it.key();
            if (QString found = storedKindMismatch(writtenObject.value(it.key()), it.value(), inner); !found.isEmpty())
                return found;
        }
    } else if (written.isArray() && !written.toArray().isEmpty()) {
        const QJsonValue pattern = written.toArray().first();
        const QJsonArray storedArray = stored.toArray();
        for (qsizetype index = 0; index < storedArray.size(); ++index)
            if (QString found = storedKindMismatch(pattern, storedArray.at(index), QStringLiteral("%1[%2]").arg(at).arg(index));
                !found.isEmpty())
                return found;
    }
    return {};
}
} // namespace

QString StoredForms::familyOf(const QString &family, const QString &id)
{
    // Each part has a form of its own, such as "parts/lessons"; elsewhere the id is ignored.
    return family == u"parts" ? family + u'/' + id : family;
}

void StoredForms::add(const QString &family, const QString &id, const QJsonValue &value)
{
    const QString key = familyOf(family, id);
    m_forms.insert(key, mergedForm(m_forms.value(key, QJsonValue::Undefined), value));
}

QString StoredForms::mismatch(const QString &family, const QString &id, const QJsonValue &value) const
{
    return storedKindMismatch(m_forms.value(familyOf(family, id), QJsonValue::Undefined), value, {});
}

QString StoredForms::fieldOf(const QString &path)
{
    // "restTimes[2]" gives "restTimes", while a bare "[2]" stays whole because its bracket is at
    // 0.
    QString last = path.section(u'.', -1);
    if (const qsizetype bracket = last.indexOf(u'['); bracket > 0)
        last.truncate(bracket);
    return last;
}
