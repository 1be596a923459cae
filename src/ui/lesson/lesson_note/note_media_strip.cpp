/*
 * Keeps a row of tiles in step with a section's media list and passes their clicks and long
 * presses on with the item concerned. Items are compared by pointer, so changes inside the same
 * items only redraw, while a different list or order rebuilds the tiles.
 */
#include "ui/lesson/lesson_note/note_media_strip.h"

#include "ui/lesson/lesson_note/note_media_thumb.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QScrollArea>

NoteMediaStrip::NoteMediaStrip(const QString &sectionKey, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noteMediaStrip_") + sectionKey);
    // A tile of 72 with the row's margins of 4 above and below.
    setFixedHeight(80);
    auto *scroll = new QScrollArea(this);
    AppTheme::setLook(scroll, Look::clearScroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget;
    m_row = new QHBoxLayout(row);
    m_row->setContentsMargins(0, 4, 0, 4);
    m_row->setSpacing(8);
    m_row->addStretch(1);
    scroll->setWidget(row);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    setVisible(false);
}

void NoteMediaStrip::setItems(const QList<MediaRef> &items)
{
    setVisible(!items.isEmpty());
    if (items == m_items) {
        for (NoteMediaThumb *thumb : std::as_const(m_thumbs)) {
            // Progress and status are read from the shared item, so the name is renewed along with
            // the picture.
            thumb->setAccessibleName(thumb->marks().join(QLatin1Char(' ')));
            thumb->update();
        }
        return;
    }
    qDeleteAll(m_thumbs);
    m_thumbs.clear();
    m_items = items;
    for (const MediaRef &item : items) {
        auto *thumb = new NoteMediaThumb(item);
        connect(thumb, &NoteMediaThumb::clicked, this, [this, item] { Q_EMIT tapped(item); });
        connect(thumb, &NoteMediaThumb::longPressed, this, [this, item] { Q_EMIT longPressed(item); });
        // The last entry is the stretch that keeps the tiles to the left; each tile goes in just
        // before it.
        m_row->insertWidget(m_row->count() - 1, thumb);
        m_thumbs.append(thumb);
    }
}
#include "moc_note_media_strip.cpp"
