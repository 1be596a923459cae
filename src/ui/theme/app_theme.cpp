#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QStyleFactory>

namespace {
bool g_dark = false;
bool g_applied = false;

QString css(const QColor &color)
{
    return color.alpha() == 255 ? color.name(QColor::HexRgb)
                                : QStringLiteral("rgba(%1, %2, %3, %4)")
                                      .arg(color.red())
                                      .arg(color.green())
                                      .arg(color.blue())
                                      .arg(color.alpha());
}
} // namespace

QColor AppTheme::onPrimary(bool dark)
{
    return dark ? QColor::fromRgba(0xFF0F172A) : QColor(Qt::white);
}

QPalette AppTheme::palette(const AppThemeColors &c, bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, c.bg);
    p.setColor(QPalette::WindowText, c.textPrimary);
    p.setColor(QPalette::Base, c.surface2);
    p.setColor(QPalette::AlternateBase, c.surface);
    p.setColor(QPalette::Text, c.textPrimary);
    p.setColor(QPalette::PlaceholderText, c.textMute);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.textPrimary);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, onPrimary(dark));
    p.setColor(QPalette::ToolTipBase, c.surface);
    p.setColor(QPalette::ToolTipText, c.textPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::Mid, c.border);
    p.setColor(QPalette::Shadow, c.shadow);
    p.setColor(QPalette::BrightText, c.danger);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.textMute);
    return p;
}

QString AppTheme::styleSheet(const AppThemeColors &c, bool dark)
{
    return QStringLiteral(R"(
QMainWindow, QDialog#appSurface { background: %1; }
QWidget[surface="true"] { background: %2; }
QLabel { color: %6; }
QLabel[role="title"] { color: %6; font-size: 17px; font-weight: 600; }
QLabel[role="dialogTitle"] { color: %6; font-size: 18px; font-weight: 600; }
QLabel[role="sub"] { color: %7; }
QLabel[role="hint"] { color: %8; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox {
  background: %3; color: %6; border: 1px solid %4; border-radius: 10px; padding: 8px 10px;
  selection-background-color: %9; selection-color: %13;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid %9; }
QPushButton {
  background: %2; color: %6; border: 1px solid %4; border-radius: 8px; padding: 8px 16px;
}
QPushButton:hover { border-color: %9; }
QPushButton:disabled { color: %8; }
QPushButton[role="primary"] { background: %9; color: %13; border: none; }
QPushButton[role="primary"]:disabled { background: %11; color: %8; }
QPushButton[role="danger"] { background: %12; color: #FFFFFF; border: none; }
QPushButton[role="text"] { background: transparent; border: none; color: %10; }
QPushButton[role="textSub"] { background: transparent; border: none; color: %7; font-size: 15px; padding: 0 16px; }
QPushButton[role="textStrong"] { background: transparent; border: none; color: %9; font-size: 15px; font-weight: 600; padding: 0 16px; }
QLabel[role="sheetTitle"] { color: %6; font-size: 16px; font-weight: 600; }
QLabel[role="section"] { color: %7; font-size: 12px; font-weight: 600; letter-spacing: 0.4px; }
QLabel[role="error"] { color: %12; font-size: 12px; }
QPushButton[role="chip"] {
  background: %3; color: %6; border: 1px solid %4; border-radius: 10px; padding: 10px 4px;
  font-size: 14px; font-weight: 500;
}
QPushButton[role="chip"][selected="true"] {
  background: %11; color: %9; border: 2px solid %9; font-weight: 600;
}
QFrame[role="fieldBox"] { background: %3; border: 1px solid %4; border-radius: 10px; }
QFrame[role="fieldBox"][selected="true"] { border: 2px solid %9; }
QLineEdit[role="bare"] { background: transparent; border: none; padding: 10px 0; font-size: 15px; }
QRadioButton { color: %6; spacing: 10px; padding: 8px 0; }
QRadioButton::indicator { width: 12px; height: 12px; border-radius: 8px; border: 2px solid %8; background: transparent; }
QRadioButton::indicator:checked { width: 8px; height: 8px; border: 4px solid %9; background: %2; }
QFrame[role="divider"] { background: %4; max-height: 1px; min-height: 1px; }
QScrollBar:vertical { background: transparent; width: 10px; }
QScrollBar::handle:vertical { background: %5; border-radius: 5px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; }
QToolTip { background: %2; color: %6; border: 1px solid %4; }
)")
        .arg(css(c.bg), css(c.surface), css(c.surface2), css(c.border), css(c.borderSoft),
             css(c.textPrimary), css(c.textSub), css(c.textMute), css(c.primary))
        .arg(css(c.primaryInk), css(c.primarySoft), css(c.danger), css(onPrimary(dark)));
}

void AppTheme::apply(QApplication &app, bool dark)
{
    // A new style sheet re-polishes every widget: skip it when nothing changes.
    if (g_applied && g_dark == dark)
        return;
    g_applied = true;
    g_dark = dark;
    const AppThemeColors &colors = dark ? AppThemeColors::dark() : AppThemeColors::light();
    if (auto *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(palette(colors, dark));
    app.setStyleSheet(styleSheet(colors, dark));
}

bool AppTheme::isDark()
{
    return g_dark;
}
