#pragma once

#include "core/bean/note/lesson_note_media_item.h"

#include <QList>
#include <QWidget>
#include <memory>

class NoteMediaThumb;
class QHBoxLayout;

// The media of one section in a row, 80 high, scrolling sideways when they outgrow it; hidden
// while the section has none (this edition offers no add tile).
class NoteMediaStrip : public QWidget {
    Q_OBJECT
public:
    using MediaRef = std::shared_ptr<LessonNoteMediaItem>;

    explicit NoteMediaStrip(const QString &sectionKey, QWidget *parent = nullptr);

    // Redraws the tiles; a new list of items rebuilds them.
    void setItems(const QList<MediaRef> &items);
    QList<NoteMediaThumb *> thumbs() const { return m_thumbs; }

Q_SIGNALS:
    void tapped(const MediaRef &item);
    void longPressed(const MediaRef &item);

private:
    QHBoxLayout *m_row;
    QList<MediaRef> m_items;
    QList<NoteMediaThumb *> m_thumbs;
};
