/*
 * Declares the student screens' icon functions. They share one signature of painter, target
 * rectangle and ink, the same arguments MemberDetailRow passes to its icon painter, so a function
 * from here can be handed over as an icon. A new picture should keep that signature.
 */
#pragma once

#include "ui/widgets/line_glyph.h"

// The line pictures of the student screens, on LineGlyph's 24-unit grid.
namespace MemberGlyphs {
void search(QPainter &painter, const QRectF &target, const QColor &ink);
void sort(QPainter &painter, const QRectF &target, const QColor &ink);
void people(QPainter &painter, const QRectF &target, const QColor &ink);
void plus(QPainter &painter, const QRectF &target, const QColor &ink);
void tag(QPainter &painter, const QRectF &target, const QColor &ink);
void pencil(QPainter &painter, const QRectF &target, const QColor &ink);
void cross(QPainter &painter, const QRectF &target, const QColor &ink);
void calendar(QPainter &painter, const QRectF &target, const QColor &ink);
void progress(QPainter &painter, const QRectF &target, const QColor &ink);
void history(QPainter &painter, const QRectF &target, const QColor &ink);
void phone(QPainter &painter, const QRectF &target, const QColor &ink);
void location(QPainter &painter, const QRectF &target, const QColor &ink);
} // namespace MemberGlyphs
