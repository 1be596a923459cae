#pragma once

#include "ui/widgets/line_glyph.h"

#include <QWidget>

// One line picture as a fixed-size widget that lets clicks through, for layouts.
class GlyphView : public QWidget {
public:
    GlyphView(LineGlyph::Painter paint, QColor ink, int size, QWidget *parent = nullptr);
    void setInk(const QColor &ink);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LineGlyph::Painter m_paint;
    QColor m_ink;
};
