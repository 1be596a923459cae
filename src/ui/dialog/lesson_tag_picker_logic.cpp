/*
 * Keeps a list of chosen ids beside a loaded catalogue and answers with the catalogue tags whose
 * ids are in it. The constructor fills the list; toggle() and reload() alter it and emit changed()
 * last, so a listener reads the new state. An id the catalogue lacks may stay in the list until
 * reload() drops it, but selectedTags() never returns it.
 */
#include "ui/dialog/lesson_tag_picker_logic.h"

#include "core/util/lesson_tag_utils.h"

#include <algorithm>

LessonTagPickerLogic::LessonTagPickerLogic(const QList<LessonTag> &currentTags, QObject *parent)
    : QObject(parent)
    , m_allTags(LessonTagUtils::loadUserTags())
{
    for (const LessonTag &tag : currentTags)
        if (!m_selectedIds.contains(tag.id))
            m_selectedIds.append(tag.id);
    for (const LessonTag &tag : currentTags) {
        const QString name = LessonTagUtils::nameText(tag);
        // The search stops at the first entry of that name, so of two catalogue tags named alike
        // only the earlier is preselected this way.
        const auto match = std::find_if(m_allTags.cbegin(), m_allTags.cend(), [&](const LessonTag &entry) {
            return LessonTagUtils::nameText(entry) == name;
        });
        if (match != m_allTags.cend() && !m_selectedIds.contains(match->id))
            m_selectedIds.append(match->id);
    }
}

void LessonTagPickerLogic::toggle(const QString &id)
{
    if (!m_selectedIds.removeOne(id))
        m_selectedIds.append(id);
    Q_EMIT changed();
}

QList<LessonTag> LessonTagPickerLogic::selectedTags() const
{
    QList<LessonTag> selected;
    for (const LessonTag &tag : m_allTags)
        if (m_selectedIds.contains(tag.id))
            selected.append(tag);
    return selected;
}

void LessonTagPickerLogic::reload()
{
    m_allTags = LessonTagUtils::loadUserTags();
    m_selectedIds.removeIf([this](const QString &id) {
        return std::none_of(m_allTags.cbegin(), m_allTags.cend(),
                            [&](const LessonTag &tag) { return tag.id == id; });
    });
    Q_EMIT changed();
}
#include "moc_lesson_tag_picker_logic.cpp"
