#pragma once

#include "ui/widgets/tap_area.h"

class QVariantAnimation;

// One of a feedback row's five stars: lit, a filled amber star grown to 1.2; else an outline
// in the border colour. The size change animates over 150 ms.
class RatingStar : public TapArea {
    Q_OBJECT
public:
    static constexpr int side = 22;
    static constexpr QRgb litColor = 0xFFF59E0B;

    RatingStar(int number, QWidget *parent = nullptr);

    int number() const { return m_number; }
    bool isLit() const { return m_lit; }
    void setLit(bool lit);
    QSize sizeHint() const override { return QSize(side + 6, side + 6); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_number;
    bool m_lit = false;
    qreal m_scale = 1;
    QVariantAnimation *m_animation;
};
