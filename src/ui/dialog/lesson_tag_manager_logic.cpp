/*
 * Loads the stored tags once, at construction, and edits that copy, telling the page through
 * changed() after each edit.
 */
#include "ui/dialog/lesson_tag_manager_logic.h"

#include "core/util/lesson_tag_utils.h"

LessonTagManagerLogic::LessonTagManagerLogic(QObject *parent)
    : QObject(parent)
    , m_tags(LessonTagUtils::loadUserTags())
{
}

void LessonTagManagerLogic::addTag(LessonTag tag)
{
    // Read before the append: with three tags in the list the new one gets 3.
    tag.order = m_tags.size();
    m_tags.append(std::move(tag));
    Q_EMIT changed();
}

void LessonTagManagerLogic::replaceTag(const LessonTag &tag)
{
    for (LessonTag &entry : m_tags) {
        if (entry.id == tag.id) {
            entry = tag;
            break;
        }
    }
    // Emitted even when no entry has the id; the page then rebuilds the same rows.
    Q_EMIT changed();
}

void LessonTagManagerLogic::removeTag(const QString &id)
{
    m_tags.removeIf([&](const LessonTag &tag) { return tag.id == id; });
    Q_EMIT changed();
}

void LessonTagManagerLogic::finish() const
{
    LessonTagUtils::saveUserTags(m_tags);
}
#include "moc_lesson_tag_manager_logic.cpp"
