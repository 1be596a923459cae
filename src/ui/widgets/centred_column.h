#pragma once

#include <QMargins>

class QVBoxLayout;
class QWidget;

// The layout of a page with a bar on top and a column below it, centred and at most
// maxWidth wide; the column's own layout is returned for the page to fill.
namespace CentredColumn {
QVBoxLayout *install(QWidget *page, QWidget *bar, int maxWidth, const QMargins &margins);
}
