#pragma once

#include <QColor>
#include <QString>

class QWidget;
class QPushButton;

// Pieces the sheets and dialogs share.
namespace SheetParts {
QString css(const QColor &color);
QColor withAlpha(QColor color, double opacity);
// The grey grip at the top of a sheet; shown only while the sheet sits at the window's foot.
QWidget *handle(QWidget *parent, const QString &objectName = QStringLiteral("sheetHandle"));
// A 12-radius button of the dialogs: filled with fill, or outlined when fill is invalid.
QPushButton *button(const QString &text, const QColor &fill, const QColor &ink, QWidget *parent);
} // namespace SheetParts
