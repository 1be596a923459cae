/*
 * Rewrites a stored state so that ids such as "lesson-12", "booking-4" and "s3" become plain
 * numbers. apply() reads the counters and the student ids in use, sends the sections through
 * IdRenumbering::walk() and puts the advanced counters back. One IdRenumbering serves all
 * sections, because its table of given numbers keeps references between them matching. Running it
 * again on the result changes nothing, as plain numbers have none of the old forms.
 */
#include "local_id_migration.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {
// The fields that name a lesson or a student; "memberIds" holds students joined by ",".
const QSet<QString> &idMigrationFields()
{
    // Strings under other names stay as they are, so a title that happens to read "s1" is not
    // renamed.
    static const QSet<QString> fields{QStringLiteral("id"),       QStringLiteral("lessonId"),
                                      QStringLiteral("recurrenceId"), QStringLiteral("memberId"),
                                      QStringLiteral("member_id"), QStringLiteral("lesson_id"),
                                      QStringLiteral("memberIds")};
    return fields;
}

// The sections whose records name lessons and students.
const QStringList &idMigrationSections()
{
    // Bookings and students get their numbers in the order they are met, so the order of this list
    // affects which number each one gets.
    static const QStringList sections{QStringLiteral("lessons"), QStringLiteral("members"),
                                      QStringLiteral("practice"), QStringLiteral("notes"),
                                      QStringLiteral("recruit"), QStringLiteral("studentLessons")};
    return sections;
}

// Remembers each id it has replaced and hands out new numbers from two counters, one for bookings
// and one for students.
class IdRenumbering {
public:
    IdRenumbering(qint64 nextLesson, qint64 nextStudent, QSet<QString> studentIds)
        : m_nextLesson(nextLesson)
        , m_nextStudent(nextStudent)
        , m_studentIds(std::move(studentIds))
    {
    }

    // The id's number, or the text unchanged when it is none of the old forms.
    QString renamed(const QString &id)
    {
        // The patterns cover the whole id: "lesson-12" becomes "12", but "lesson-12-a" is left
        // alone.
        static const QRegularExpression lesson(QStringLiteral("^lesson-(\\d+)$"));
        static const QRegularExpression booking(QStringLiteral("^booking-\\d+$"));
        static const QRegularExpression student(QStringLiteral("^s\\d+$"));
        // Asked first, so an id met again gets the same number instead of using up another one.
        if (const auto found = m_given.constFind(id); found != m_given.cend())
            return *found;
        QString number;
        // A lesson's old number came from the same counter as every other id: it is unique.
        if (const QRegularExpressionMatch match = lesson.match(id); match.hasMatch())
            number = match.captured(1);
        else if (booking.match(id).hasMatch())
            number = QString::number(m_nextLesson++);
        else if (student.match(id).hasMatch())
            number = freeStudentNumber();
        else
            return id;
        // Only replaced ids are kept, which is what lets changedAny() tell whether the state was
        // touched.
        m_given.insert(id, number);
        return number;
    }
    bool changedAny() const { return !m_given.isEmpty(); }
    qint64 nextLesson() const { return m_nextLesson; }
    qint64 nextStudent() const { return m_nextStudent; }

    // Copies the value with its ids replaced. field is the name the value stands under; an array
    // passes its own name on to its items, so strings in a list are judged by the name of the
    // list.
    QJsonValue walk(const QJsonValue &value, const QString &field)
    {
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            QJsonObject moved;
            for (auto it = object.begin(); it != object.end(); ++it) {
                // Maps kept by lesson (exclusions, students' states, notes, refusals).
                const QString key = renamedKey(it.key());
                moved.insert(key, walk(it.value(), it.key()));
            }
            return moved;
        }
        if (value.isArray()) {
            QJsonArray moved;
            for (const QJsonValue &item : value.toArray())
                moved.append(walk(item, field));
            return moved;
        }
        // A number under "id" passes unchanged, since the old forms are all text.
        if (!value.isString() || !idMigrationFields().contains(field))
            return value;
        if (field == QLatin1String("memberIds")) {
            // Each id is renamed by itself and the order kept; an empty text stays empty.
            QStringList ids = value.toString().split(QLatin1Char(','));
            for (QString &id : ids)
                id = renamed(id);
            return ids.join(QLatin1Char(','));
        }
        return renamed(value.toString());
    }

private:
    QString renamedKey(const QString &key)
    {
        // Only lesson and booking forms are replaced as keys. A key such as "s1" stays, though the
        // same text under an id field would be renamed.
        static const QRegularExpression lessonKey(QStringLiteral("^(lesson|booking)-\\d+$"));
        return lessonKey.match(key).hasMatch() ? renamed(key) : key;
    }
    QString freeStudentNumber()
    {
        // Skips numbers that students already have: with "1" and "2" taken and the counter at 1,
        // the result is "3" and the counter moves to 4.
        QString number;
        do
            number = QString::number(m_nextStudent++);
        while (m_studentIds.contains(number));
        m_studentIds.insert(number);
        return number;
    }

    qint64 m_nextLesson;
    qint64 m_nextStudent;
    QSet<QString> m_studentIds;
    QHash<QString, QString> m_given;
};
} // namespace

// Works on a copy and replaces state at the very end; when it returns false, state is as it was.
bool LocalIdMigration::apply(QJsonObject &state)
{
    QJsonObject lessons = state.value(u"lessons").toObject();
    QJsonObject members = state.value(u"members").toObject();
    QSet<QString> studentIds;
    // Collected before any renaming, so numbers held by students later in the list are also
    // avoided.
    for (const QJsonValue &student : members.value(u"students").toArray())
        studentIds.insert(student.toObject().value(u"id").toString());
    // A missing counter starts at 1.
    IdRenumbering renumbering(lessons.value(u"nextId").toInteger(1), members.value(u"nextStudentId").toInteger(1),
                              studentIds);
    QJsonObject migrated = state;
    for (const QString &section : idMigrationSections())
        if (state.contains(section))
            migrated.insert(section, renumbering.walk(state.value(section), section));
    if (!renumbering.changedAny())
        return false;
    // Past every number handed out, so none comes again.
    lessons = migrated.value(u"lessons").toObject();
    lessons.insert(QStringLiteral("nextId"), renumbering.nextLesson());
    migrated.insert(QStringLiteral("lessons"), lessons);
    // Read again from the migrated state, like the lessons above. The copy taken at the start
    // still has the old ids, and putting it back would undo the renaming.
    members = migrated.value(u"members").toObject();
    members.insert(QStringLiteral("nextStudentId"), renumbering.nextStudent());
    migrated.insert(QStringLiteral("members"), members);
    state = migrated;
    return true;
}
