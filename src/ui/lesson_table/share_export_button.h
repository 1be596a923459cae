#pragma once

#include "ui/widgets/tap_area.h"

#include <QPoint>

// The share page's floating "导出课表" button: a click opens the outputs, a drag moves it.
class ShareExportButton : public TapArea {
    Q_OBJECT
public:
    explicit ShareExportButton(QWidget *parent = nullptr);

    bool isDragging() const { return m_dragging; }

Q_SIGNALS:
    void dragStarted();
    // The pointer moved by delta since the last report.
    void dragMoved(QPoint delta);
    void dragFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint m_pressGlobal;
    QPoint m_lastGlobal;
    bool m_tracking = false;
    bool m_dragging = false;
};
