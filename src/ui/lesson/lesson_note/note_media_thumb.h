#pragma once

#include "core/bean/note/lesson_note_media_item.h"
#include "ui/widgets/tap_area.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QTimer>
#include <memory>

// One media item as a 72 by 72 tile: its picture, the video's length, the upload's progress or
// "重试", and "审核中" or "未通过". A click acts on it; a long press, a right click or Delete
// asks to remove it.
class NoteMediaThumb : public TapArea {
    Q_OBJECT
public:
    static constexpr int side = 72;
    static constexpr int longPressMs = 500;

    explicit NoteMediaThumb(std::shared_ptr<LessonNoteMediaItem> item, QWidget *parent = nullptr);

    const std::shared_ptr<LessonNoteMediaItem> &item() const { return m_item; }
    // The texts drawn over the picture, top to bottom; for tests and the accessible name.
    QStringList marks() const;
    bool showsPicture() const { return !m_picture.isNull(); }
    QSize sizeHint() const override { return QSize(side, side); }

Q_SIGNALS:
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QCoro::Task<void> loadPicture(QString address);

    std::shared_ptr<LessonNoteMediaItem> m_item;
    QImage m_picture;
    QTimer m_longPress;
    bool m_longPressed = false;
};
