#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QVariantAnimation;

// A turning arc for work in progress.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 40, int strokeWidth = 5, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // Turns over a still picture of what lies under it (what its ancestors paint there, not
    // what may cover it), taken after its first frame (and again once it moves in its window,
    // shows again or the look switches), so that each frame repaints its own square only. For
    // a spinner over a ground that stays as it is while it turns (a loading card, a page's
    // loading view); see-through, every frame repainted each widget beneath it.
    void setKeepsGround(bool keeps);
    // A view with a spinner (named name) of that colour in its centre: a screen's loading state.
    static QWidget *centred(int diameter, int strokeWidth, const QColor &color, const QString &name = {});
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void turn(int angle);
    bool groundFits() const;
    void takeGround();
    void dropGround();

    int m_diameter;
    int m_strokeWidth;
    QColor m_color;
    QVariantAnimation *m_animation;
    int m_angle = 0;
    bool m_keepsGround = false;
    bool m_painted = false;
    QPixmap m_ground;
    QPoint m_groundAt;
};
