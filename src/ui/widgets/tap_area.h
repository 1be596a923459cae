#pragma once

#include <QWidget>

class QPainter;

// A custom-drawn area that reacts to a click, Enter or Space as one button, with the hover,
// pressed and focus looks drawn by paintInteraction.
class TapArea : public QWidget {
    Q_OBJECT
public:
    // The ring shows only while the keyboard drives the focus here.
    bool showsFocusRing() const { return hasFocus() && m_focusVisible; }
    explicit TapArea(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    // Draws the hover or pressed shade over the shape and, with keyboard focus, a ring.
    void paintInteraction(QPainter &painter, const QRectF &shape, qreal radius,
                          const QColor &shade) const;
    bool isPressed() const { return m_pressed; }
    // The ink to draw with: the theme's disabled text while the area takes no clicks.
    QColor inkFor(const QColor &enabled) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_pressed = false;
    bool m_hovered = false;
    bool m_focusVisible = false;
};
