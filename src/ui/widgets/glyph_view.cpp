/*
 * Calls the stored painter over the widget's whole square at each repaint, passing the ink anew,
 * so setInk() needs only an update().
 */
#include "ui/widgets/glyph_view.h"

#include <QPainter>

GlyphView::GlyphView(LineGlyph::Painter paint, QColor ink, int size, QWidget *parent)
    : QWidget(parent)
    , m_paint(std::move(paint))
    , m_ink(std::move(ink))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::setInk(const QColor &ink)
{
    m_ink = ink;
    update();
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_paint(painter, QRectF(rect()), m_ink);
}
