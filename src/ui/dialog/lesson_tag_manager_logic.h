#pragma once

#include "core/bean/note/lesson_tag.h"

#include <QList>
#include <QObject>

// The catalogue being edited in the tag manager. Changes stay in memory until finish() stores
// the whole list.
class LessonTagManagerLogic : public QObject {
    Q_OBJECT
public:
    explicit LessonTagManagerLogic(QObject *parent = nullptr);

    const QList<LessonTag> &tags() const { return m_tags; }
    int totalCount() const { return int(m_tags.size()); }
    // A new tag goes last, its order the number of tags before it.
    void addTag(LessonTag tag);
    // An edited tag takes the place of the first tag with its id.
    void replaceTag(const LessonTag &tag);
    // Every tag with the id goes; the others keep their orders.
    void removeTag(const QString &id);
    void finish() const;

Q_SIGNALS:
    void changed();

private:
    QList<LessonTag> m_tags;
};
