#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

// The type of every value the service writes in each family of its stored records (object,
// list, text, number, true or false), taken from what it wrote there: the same forms check a
// change before it is stored and a stored record at a start, so a value the service took is
// never one its next start refuses. A null, written or stored, stands for any; a key the forms
// do not know takes any value.
class StoredForms {
public:
    // The family a record's form is kept under: the family, or for the rest of a part
    // ("parts", "lessons") the part itself.
    static QString familyOf(const QString &family, const QString &id);

    // Merges a written record's values into its family's form.
    void add(const QString &family, const QString &id, const QJsonValue &value);
    bool isEmpty() const { return m_forms.isEmpty(); }

    // Where the record holds a value of another type than its family's form, as a path inside
    // it ("color", "restTimes[2].weekday"): empty when none.
    QString mismatch(const QString &family, const QString &id, const QJsonValue &value) const;

    // The key a path names last, without its place in a list: "weekday" for
    // "restTimes[2].weekday".
    static QString fieldOf(const QString &path);

private:
    QHash<QString, QJsonValue> m_forms;
};
