#pragma once

#include <QString>
#include <functional>

struct AppThemeColors;
class QLabel;
class QPushButton;
class QWidget;

// Pieces of the promoter and teacher-page screens, drawn in the current look and restyled
// when the look is switched.
namespace RecruitPageParts {
// Gives a page's body the style rules made from the current colours, again after each switch.
void styleBody(QWidget *body, std::function<QString(const AppThemeColors &)> rules);
// An outlined button in the primary colour with a leading icon.
QPushButton *outlinedButton(const QString &text, const QString &icon);
// A filled button in the primary colour with a leading icon.
QPushButton *filledButton(const QString &text, const QString &icon);
// The centred loading ring, and the error column: cloud-off icon, the text, "重新加载".
QWidget *loadingView(const QString &name);
QWidget *errorView(const QString &name, QLabel **text, QPushButton **retry);
} // namespace RecruitPageParts
