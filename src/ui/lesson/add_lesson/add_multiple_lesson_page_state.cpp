/*
 * Keeps the several-students form's title and joined ids derived from the member list. A change of
 * members updates the list, then the title unless it was edited, then the ids, and emits changed()
 * last so that listeners find all three in agreement. useStudentNames() drops the edited mark, so
 * the title follows the names again.
 */
#include "ui/lesson/add_lesson/add_multiple_lesson_page_state.h"

#include "core/util/grapheme_text.h"

#include <QStringList>

AddMultipleLessonPageState::AddMultipleLessonPageState(std::shared_ptr<LessonForm> form, QObject *parent)
    : BaseAddLessonPageState(std::move(form), parent)
{
}

void AddMultipleLessonPageState::setMembers(const QList<Member> &members)
{
    m_members = members;
    if (!m_titleEdited)
        generateTitleByMembers();
    setFormMemberIds();
    Q_EMIT changed();
}

void AddMultipleLessonPageState::removeMemberAt(int index)
{
    // An index outside the list is ignored, and changed() is not emitted.
    if (index < 0 || index >= m_members.size())
        return;
    m_members.removeAt(index);
    if (!m_titleEdited)
        generateTitleByMembers();
    setFormMemberIds();
    Q_EMIT changed();
}

void AddMultipleLessonPageState::useStudentNames()
{
    m_titleEdited = false;
    generateTitleByMembers();
    Q_EMIT changed();
}

QString AddMultipleLessonPageState::generateTitle(const QList<Member> &members)
{
    QStringList names;
    for (const Member &member : members)
        names << member.name;
    const QString joined = names.join(QLatin1Char(','));
    // The commas count towards the limit of 6: "Ann,Bo" stays whole, while "Ann,Bob" has 7 and
    // becomes "Ann,Bo...".
    if (GraphemeText::count(joined) <= generatedTitleLimit)
        return joined;
    return GraphemeText::left(joined, generatedTitleLimit) + QStringLiteral("...");
}

void AddMultipleLessonPageState::generateTitleByMembers()
{
    m_titleText = generateTitle(m_members);
    m_form->title = m_titleText;
    Q_EMIT titleReset(m_titleText);
}

void AddMultipleLessonPageState::setFormMemberIds()
{
    QStringList ids;
    for (const Member &member : std::as_const(m_members))
        ids << member.id.value_or(QString());
    // No members gives no value rather than an empty string. A member without an id keeps its
    // place, so 3, none and 5 give "3,,5".
    m_form->memberIds = ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.join(QLatin1Char(',')));
}
#include "moc_add_multiple_lesson_page_state.cpp"
