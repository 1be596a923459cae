#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The blinking bar in the code input's current cell: visible for 500 ms, hidden for 500 ms.
// It lives only while its cell is current, so a fresh cursor starts visible and the blink
// stops with it.
class CustomCursorWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int blinkMs = 500;
    static constexpr QSize barSize{2, 25};

    explicit CustomCursorWidget(QWidget *parent = nullptr);

    bool isBlinkedOff() const { return m_hidden; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void createTimer();

    QTimer m_timer;
    QColor m_color;
    bool m_hidden = false;
};
