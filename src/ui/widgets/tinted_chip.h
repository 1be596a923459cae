#pragma once

#include <QColor>
#include <QWidget>

class ElidedLabel;
class QPainter;

// A pill on a tint of a colour holding a name in an ink of that colour: the students of a
// lesson. Keyboard focus rings it in the ink; one that acts on a tap deepens its tint under
// the pointer and emits tapped() on a click, Enter or Space.
class TintedChip : public QWidget {
    Q_OBJECT
public:
    // The colour's opacity in the pill, at rest and under the pointer.
    struct Tint {
        float rest;
        float hover;
    };

Q_SIGNALS:
    void tapped();
    void removeRequested();

protected:
    TintedChip(const QColor &color, const QColor &ink, Tint tint, bool tappable, QWidget *parent);

    // The name in the ink on one line, cut with an ellipsis past maxWidth.
    ElidedLabel *addName(const QString &name, const QString &objectName, int maxWidth);
    void paintPill(QPainter &painter) const;

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    QColor m_color;
    QColor m_ink;

private:
    Tint m_tint;
    bool m_tappable;
};
