#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointF>
#include <QWidget>

// A picture over the window that zooms (wheel, + and -) and moves (drag, arrow keys); a click
// on it without dragging, or Escape, closes it.
class NoteImageViewer : public QWidget {
    Q_OBJECT
public:
    explicit NoteImageViewer(QWidget *parent = nullptr);

    // Opens the picture at an http or https address over the window; completes once closed.
    static QCoro::Task<void> show(QWidget *context, QString address);

    void setImage(const QImage &image);
    bool hasImage() const { return !m_image.isNull(); }
    qreal zoom() const { return m_zoom; }
    QPointF offset() const { return m_offset; }
    void zoomBy(qreal factor);
    QSize sizeHint() const override;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF pictureRect() const;

    QImage m_image;
    qreal m_zoom = 1;
    QPointF m_offset;
    QPointF m_pressAt;
    QPointF m_offsetAtPress;
    bool m_dragged = false;
};
