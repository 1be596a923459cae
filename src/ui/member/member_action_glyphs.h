#pragma once

#include "ui/widgets/line_glyph.h"

// The line pictures of the hour reconciliation and the invitations, on LineGlyph's grid.
namespace MemberActionGlyphs {
void arrowRight(QPainter &painter, const QRectF &target, const QColor &ink);
// Two turning arrows with a mark: figures out of step.
void syncProblem(QPainter &painter, const QRectF &target, const QColor &ink);
// A ledger with a tick: checking the hours.
void ledger(QPainter &painter, const QRectF &target, const QColor &ink);
void link(QPainter &painter, const QRectF &target, const QColor &ink);
void copy(QPainter &painter, const QRectF &target, const QColor &ink);
void checkCircle(QPainter &painter, const QRectF &target, const QColor &ink);
} // namespace MemberActionGlyphs
