#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The scrolling body of a form-like page: a clear scroll area and a column in it.
namespace ScrollColumn {
// A scroll area without a frame or a sideways bar that shows what lies under it.
QScrollArea *area(QWidget *parent = nullptr);
// A column in host, at most maxWidth wide, within margins; its layout is returned to be filled
// (its parentWidget() is the column).
QVBoxLayout *column(QWidget *host, int maxWidth, const QMargins &margins, int spacing);
// Fills page with its bar over a scroll area holding such a column, whose layout is returned.
QVBoxLayout *underBar(QWidget *page, QWidget *bar, int maxWidth, const QMargins &margins, int spacing);
} // namespace ScrollColumn
