#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;

// A soft shadow under a widget, painted by a see-through sibling just beneath it from a small
// blurred tile stretched to the widget's size. QGraphicsDropShadowEffect renders its widget into
// a picture and blurs it again on every update inside it, so a caret's blink or a spinner's
// frame in a side panel cost a blur of the whole panel; this shadow repaints only when its
// widget moves or resizes. Owned by the widget it shades.
class DropShadow : public QObject {
    Q_OBJECT
public:
    struct Look {
        int blurRadius = 32;
        QPoint offset;
        // Of the widget's own rounded shape; 0 for a plain rectangle.
        int cornerRadius = 0;
        // An invalid colour takes the theme's shadow colour at each paint.
        QColor color;
    };

    // Shades target, in place of the shadow it had.
    static void set(QWidget *target, const Look &look);
    // The widget that paints target's shadow, or null.
    static QWidget *painterOf(const QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DropShadow(QWidget *target, const Look &look);
    ~DropShadow() override;
    void follow();
    void paint();

    QWidget *m_target;
    Look m_look;
    QPointer<QWidget> m_painter;
};
