#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Pieces of the recruiting screens that keep the light look in either theme: the promoter
// and teacher-page screens are drawn as the mini-program shows them.
namespace RecruitLightParts {
// Gives a subtree the light palette and the light theme's style rules (tones, looks).
void applyLightLook(QWidget *widget, const QString &extraRules = {});
// An outlined button in the light primary colour with a leading icon.
QPushButton *outlinedButton(const QString &text, const QString &icon);
// A filled button in the light primary colour with a leading icon.
QPushButton *filledButton(const QString &text, const QString &icon);
// The centred loading ring, and the error column: cloud-off icon, the text, "重新加载".
QWidget *loadingView(const QString &name);
QWidget *errorView(const QString &name, QLabel **text, QPushButton **retry);
} // namespace RecruitLightParts
