/*
 * Builds small styled widgets by writing theme colours into style sheets, with css and withAlpha
 * turning colours into the text those sheets need. Colours are read once, when a piece is made,
 * and stay in its style sheet.
 */
#include "ui/widgets/sheet_parts.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QPushButton>
#include <QWidget>

namespace SheetParts {

// Keeps the alpha, which the plain form of name() would drop: black at half opacity becomes
// #80000000.
QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// Replaces the colour's alpha instead of scaling it; opacity runs from 0 to 1. The colour is a
// copy, so the caller's stays as it was.
QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QWidget *handle(QWidget *parent, const QString &objectName)
{
    auto *grip = new QWidget(parent);
    grip->setObjectName(objectName);
    // A sheet centred on the window hides it: only one at the window's foot is dragged down.
    grip->setProperty("sheetGrip", true);
    grip->setFixedSize(36, 4);
    grip->setAttribute(Qt::WA_StyledBackground);
    grip->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                            .arg(css(AppThemeColors::current().border)));
    return grip;
}

QPushButton *button(const QString &text, const QColor &fill, const QColor &ink, QWidget *parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *result = new QPushButton(text, parent);
    result->setCursor(Qt::PointingHandCursor);
    // An invalid fill selects the outlined form: the surface colour behind a 1px border. The
    // disabled state below fades the same base colour to half opacity.
    const QString background = fill.isValid() ? css(fill) : css(c.surface);
    const QString outline = fill.isValid() ? QStringLiteral("none")
                                           : QStringLiteral("1px solid ") + css(c.border);
    AppTypography::setRole(result, TextRole::bodyStrong);
    result->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3;"
                                         " border-radius: 12px; padding: 12px 8px; }"
                                         " QPushButton:disabled { background: %4; }"
                                         " QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %5; }")
                              .arg(background, css(ink), outline,
                                   css(withAlpha(fill.isValid() ? fill : c.surface, 0.5)),
                                   css(withAlpha(c.primary, 0.6))));
    return result;
}

} // namespace SheetParts
