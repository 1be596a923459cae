#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A turning arc for work in progress.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 40, int strokeWidth = 5, QWidget *parent = nullptr);
    void setColor(const QColor &color) { m_color = color; }
    QColor color() const { return m_color; }
    // A view with a spinner (named name) of that colour in its centre: a screen's loading state.
    static QWidget *centred(int diameter, int strokeWidth, const QColor &color, const QString &name = {});
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    int m_strokeWidth;
    QColor m_color;
    QVariantAnimation *m_animation;
    int m_angle = 0;
};
