#pragma once

#include "core/bean/note/lesson_tag.h"

#include <QList>
#include <QObject>
#include <QStringList>

// What the lesson tag picker holds: the catalogue and the chosen ids. Only catalogue tags
// count as chosen, so a lesson's tag that the catalogue no longer has is dropped on confirm.
class LessonTagPickerLogic : public QObject {
    Q_OBJECT
public:
    // currentTags come preselected by id and, since tags read from a lesson carry no
    // catalogue id, by name text too.
    explicit LessonTagPickerLogic(const QList<LessonTag> &currentTags, QObject *parent = nullptr);

    const QList<LessonTag> &allTags() const { return m_allTags; }
    bool isSelected(const QString &id) const { return m_selectedIds.contains(id); }
    void toggle(const QString &id);
    // The chosen catalogue tags in catalogue order.
    QList<LessonTag> selectedTags() const;
    // The catalogue afresh after the manager saved it; choices of deleted tags go.
    void reload();

Q_SIGNALS:
    void changed();

private:
    QList<LessonTag> m_allTags;
    // Kept in the order chosen.
    QStringList m_selectedIds;
};
