/*
 * Turns one set of semantic colours into everything Qt needs to draw a light or a dark
 * application: a palette, a style sheet and single colours for code that paints by itself. Widgets
 * take part through dynamic properties: a look is stored as a role and a tone as a name, and
 * selectors in the sheet match both. Switching brightness goes through one entry point, which
 * records the choice first, then installs style, palette and sheet in that order and signals last.
 * The recorded brightness is the only state kept here, and other code reads it back while
 * painting.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/app_style.h"

#include "ui/theme/app_typography.h"
#include "ui/theme/theme_change.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <iterator>

namespace {
bool g_dark = false;
// Tells the first call of apply() from a repeat: g_dark starts as false, so without this flag a
// first request for the light look would pass for no change and install nothing.
bool g_applied = false;

constexpr TextTone tones[] = {
    TextTone::primary, TextTone::sub, TextTone::mute, TextTone::accent, TextTone::accentInk,
    TextTone::danger, TextTone::warn, TextTone::success, TextTone::successInk, TextTone::onPrimary,
    TextTone::onImage, TextTone::onImageSub,
};
// The list has 12 entries, so this holds only while onImageSub has the value 11. A tone put in
// before it raises that to 12 and stops the build until the list has it too. Keep onImageSub the
// last tone, as the expected count is derived from it.
static_assert(std::size(tones) == std::size_t(TextTone::onImageSub) + 1, "a rule for every tone");

// Writes one rule per tone, matching any widget whose tone property holds that name. An attribute
// selector outranks the plain QLabel rule wherever it stands, so a tone beats the default text
// colour. It loses to selectors that also name a type, such as QLabel[role="badge"] or the labels
// inside an inked card, which keep their own colour.
QString toneRules(bool dark)
{
    QString rules;
    for (TextTone tone : tones)
        rules += QStringLiteral("*[tone=\"%1\"] { color: %2; }\n")
                     .arg(AppTypography::toneName(tone),
                         AppTheme::cssColor(AppTheme::toneColor(tone, dark)));
    return rules;
}
} // namespace

// Selected text in the palette, filled primary buttons and the onPrimary tone all take this
// colour, so a change here moves the three together.
QColor AppTheme::onPrimary(bool dark)
{
    return dark ? QColor::fromRgba(0xFF0F172A) : QColor(Qt::white);
}

// Serves what the style sheet does not reach, such as links in rich text or code that asks a
// widget for its palette. Fields take surface2 as their base in both places, so the two must be
// changed together.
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
    // Must follow the calls above: setting a role without a group writes it for all groups, so an
    // earlier disabled colour would be overwritten by the main text colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.textMute);
    return p;
}

QColor AppTheme::onWarn(bool)
{
    // White on either warn reads below 4.5:1.
    return QColor::fromRgba(0xFF0F172A);
}

QColor AppTheme::onDanger(bool dark)
{
    return dark ? QColor::fromRgba(0xFF0F172A) : QColor(Qt::white);
}

// White at the given opacity out of 255. The onImageSub tone passes 217, about 85 percent, and
// reaches the style sheet as rgba(255, 255, 255, 217).
QColor AppTheme::onImage(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

// Equal to the primary colour of the built-in set, so it cannot be seen on a primary fill;
// focusRingOnPrimary() serves there. AppStyle draws the ring of a link with it, which keeps links
// and buttons alike.
QColor AppTheme::focusRing(bool dark)
{
    return dark ? AppThemeColors::dark().primary : AppThemeColors::light().primary;
}

// One dark ink for both brightnesses, used on the filled buttons, whether primary, danger,
// success, warn or blue, and on a ticked check box. On the standard blue it reads at about 5.7:1.
QColor AppTheme::focusRingOnPrimary()
{
    return QColor::fromRgba(0xFF0F172A);
}

// The light value is a colour of its own, not the muted text colour; it reads at about 5.1:1 on
// white.
QColor AppTheme::disabledText(bool dark)
{
    return dark ? AppThemeColors::dark().textMute : QColor::fromRgba(0xFF5F6F84);
}

QColor AppTheme::disabledIcon(bool dark)
{
    // The muted text colour in light; in dark half-way from it to the surface, for the same
    // 2.5:1 against the surface (the muted colour itself read as live there).
    return dark ? QColor::fromRgba(0xFF5A6678) : AppThemeColors::light().textMute;
}

// Shares primaryInk with the text of frameless and link buttons, so changing that colour also
// changes the hover fill of primary and pill buttons.
QColor AppTheme::primaryHover(bool dark)
{
    return dark ? AppThemeColors::dark().primaryInk : AppThemeColors::light().primaryInk;
}

QColor AppTheme::standardBlue()
{
    return QColor::fromRgba(0xFF2196F3);
}

// The short form has no room for alpha, so it is kept for opaque colours. Alpha is written as 0 to
// 255, not as a fraction: the faded primary, with alpha 89, ends in ", 89)" and shows at about 35
// percent.
QString AppTheme::cssColor(const QColor &color)
{
    return color.alpha() == 255 ? color.name(QColor::HexRgb)
                                : QStringLiteral("rgba(%1, %2, %3, %4)")
                                      .arg(color.red())
                                      .arg(color.green())
                                      .arg(color.blue())
                                      .arg(color.alpha());
}

// Takes the built-in set for the given brightness, not the colours handed to styleSheet(). Rich
// text built with the result keeps the colour it was given, so it has to be built again after a
// switch of brightness.
QColor AppTheme::toneColor(TextTone tone, bool dark)
{
    const AppThemeColors &c = dark ? AppThemeColors::dark() : AppThemeColors::light();
    switch (tone) {
    case TextTone::primary: return c.textPrimary;
    case TextTone::sub: return c.textSub;
    case TextTone::mute: return c.textMute;
    case TextTone::accent: return c.primary;
    case TextTone::accentInk: return c.primaryInk;
    case TextTone::danger: return c.danger;
    case TextTone::warn: return c.warn;
    case TextTone::success: return c.success;
    case TextTone::successInk: {
        // Mostly the main text, with a fifth of the success colour in it.
        constexpr double towardsText = 0.78;
        // Moves 78 percent of the way from the success colour to the text colour. A channel of
        // 0.60 in the first and 0.10 in the second gives 0.60 - 0.50 * 0.78 = 0.21. The result
        // lies between the two, so it stays within the 0 to 1 that fromRgbF accepts.
        const auto channel = [](float from, float to) { return from + (to - from) * float(towardsText); };
        return QColor::fromRgbF(channel(c.success.redF(), c.textPrimary.redF()),
                                channel(c.success.greenF(), c.textPrimary.greenF()),
                                channel(c.success.blueF(), c.textPrimary.blueF()));
    }
    case TextTone::onPrimary: return onPrimary(dark);
    case TextTone::onImage: return onImage();
    case TextTone::onImageSub: return onImage(217);
    }
    return c.textPrimary;
}

// These strings are the role values the selectors in styleSheet() look for, and several differ
// from the enumerator's name, as softPill does for softPillButton. A string changed on one side
// only raises no error: the widget just falls back to the general rules for its type. A new look
// needs a case here and its rules there.
QString AppTheme::lookName(Look look)
{
    switch (look) {
    case Look::primaryButton: return QStringLiteral("primary");
    case Look::pillButton: return QStringLiteral("pill");
    case Look::softPillButton: return QStringLiteral("softPill");
    case Look::bluePillButton: return QStringLiteral("bluePill");
    case Look::dangerButton: return QStringLiteral("danger");
    case Look::textButton: return QStringLiteral("text");
    case Look::subtleTextButton: return QStringLiteral("textSub");
    case Look::strongTextButton: return QStringLiteral("textStrong");
    case Look::linkButton: return QStringLiteral("link");
    case Look::plainTextButton: return QStringLiteral("plainText");
    case Look::brandButton: return QStringLiteral("brand");
    case Look::dangerTextButton: return QStringLiteral("dangerText");
    case Look::successButton: return QStringLiteral("success");
    case Look::dangerOutlineButton: return QStringLiteral("dangerOutline");
    case Look::page: return QStringLiteral("page");
    case Look::alertPrimaryButton: return QStringLiteral("alertPrimary");
    case Look::alertWarnButton: return QStringLiteral("alertWarn");
    case Look::alertPlainButton: return QStringLiteral("alertPlain");
    case Look::alertDangerFillButton: return QStringLiteral("alertDangerFill");
    case Look::chip: return QStringLiteral("chip");
    case Look::card: return QStringLiteral("card");
    case Look::dialogCard: return QStringLiteral("dialogCard");
    case Look::tintedCard: return QStringLiteral("tintedCard");
    case Look::insetCard: return QStringLiteral("insetCard");
    case Look::inkedCard: return QStringLiteral("inkedCard");
    case Look::tile: return QStringLiteral("tile");
    case Look::badge: return QStringLiteral("badge");
    case Look::warnBadge: return QStringLiteral("warnBadge");
    case Look::successBadge: return QStringLiteral("successBadge");
    case Look::fieldBox: return QStringLiteral("fieldBox");
    case Look::divider: return QStringLiteral("divider");
    case Look::clearScroll: return QStringLiteral("clearScroll");
    }
    return {};
}

void AppTheme::setLook(QWidget *widget, Look look)
{
    widget->setProperty("role", lookName(look));
    // A plain QWidget paints no background from a style sheet unless this attribute is set. These
    // looks may sit on such widgets; a new look for a bare surface belongs in this list, or its
    // colour will not show.
    if (look == Look::page || look == Look::card || look == Look::dialogCard || look == Look::tintedCard
        || look == Look::insetCard || look == Look::inkedCard || look == Look::tile || look == Look::divider)
        widget->setAttribute(Qt::WA_StyledBackground);
    // Property selectors are matched when a widget is polished, so a role changed afterwards would
    // not show by itself. Polishing again makes the style look anew. A widget not polished yet
    // needs nothing, as its first polish will find the role already set.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

// Fills a template whose names in braces stand for colours. The colours and the flag must describe
// the same brightness, because ring, hover, disabled and tone colours follow the flag alone. Where
// a border thickens on focus or selection, padding usually gives the pixel back so the text does
// not move: a plain button goes from 1 + 8 to 2 + 7 above its text, and from 1 + 16 to 2 + 15
// beside it. Frameless buttons instead carry a transparent 2px border that only changes colour.
// Change border and padding as a pair.
QString AppTheme::styleSheet(const AppThemeColors &c, bool dark)
{
    // Sizes and weights of text come from the text roles only; nothing below sets a font.
    QString sheet = QStringLiteral(R"(
QMainWindow, QDialog#appSurface { background: {bg}; }
QWidget[surface="true"] { background: {surface}; }
QLabel { color: {textPrimary}; }
{toneRules}
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox {
  background: {surface2}; color: {textPrimary}; border: 1px solid {border}; border-radius: 10px; padding: 8px 10px;
  selection-background-color: {primary}; selection-color: {onPrimary};
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid {primary}; }
QPushButton {
  background: {surface}; color: {textPrimary}; border: 1px solid {border}; border-radius: 8px; padding: 8px 16px;
}
QPushButton:hover { border-color: {primary}; background: {surface2}; }
QPushButton[focusVisible="true"]:focus { border: 2px solid {ring}; padding: 7px 15px; }
QPushButton:disabled { color: {disabled}; }
QPushButton[role="primary"], QPushButton[role="pill"] { background: {primary}; color: {onPrimary}; border: none; }
QPushButton[role="pill"] { border-radius: 24px; padding: 0 24px; }
QPushButton[role="softPill"] { background: {surface2}; color: {textSub}; border: none; border-radius: 24px; padding: 0 24px; }
QPushButton[role="softPill"]:hover { background: {border}; }
QPushButton[role="softPill"][focusVisible="true"]:focus { border: 2px solid {ring}; }
QPushButton[role="bluePill"] { background: {standardBlue}; color: #FFFFFF; border: none; border-radius: 25px; padding: 0 32px; }
QPushButton[role="bluePill"]:hover { background: {standardBlueHover}; }
QPushButton[role="bluePill"][focusVisible="true"]:focus { border: 2px solid {ringOnPrimary}; }
QPushButton[role="pill"]:disabled { background: {primaryFaded}; color: #FFFFFF; }
QPushButton[role="brand"] { background: #FFFFFF; color: #1F1F1F; border: 1px solid #DADCE0; border-radius: 24px; min-height: 48px; }
QPushButton[role="brand"]:hover { background: #F8FAFF; }
QPushButton[role="brand"][focusVisible="true"]:focus { border: 2px solid {ring}; }
QPushButton[role="primary"]:hover, QPushButton[role="pill"]:hover { background: {primaryHover}; }
QPushButton[role="primary"][focusVisible="true"]:focus, QPushButton[role="pill"][focusVisible="true"]:focus { border: 2px solid {ringOnPrimary}; }
QPushButton[role="primary"]:disabled { background: {surface2}; color: {disabled}; }
QPushButton[role="primary"][busy="true"]:disabled { background: {primary}; color: {onPrimary}; }
QPushButton[role="danger"] { background: {danger}; color: {onDanger}; border: none; }
QPushButton[role="danger"][focusVisible="true"]:focus { border: 2px solid {ringOnPrimary}; }
QPushButton[role="success"] { background: {success}; color: #FFFFFF; border: none; border-radius: 8px; padding: 4px 10px; }
QPushButton[role="success"][focusVisible="true"]:focus { border: 2px solid {ringOnPrimary}; padding: 2px 8px; }
QPushButton[role="text"], QPushButton[role="textSub"], QPushButton[role="textStrong"], QPushButton[role="link"],
QPushButton[role="dangerText"], QPushButton[role="plainText"] {
  background: transparent; border: 2px solid transparent; border-radius: 8px;
}
QPushButton[role="dangerText"] { color: {danger}; padding: 4px 8px; }
QPushButton[role="plainText"] { color: {textPrimary}; padding: 6px 8px; }
QPushButton[role="plainText"]:disabled { color: {textMute}; }
QPushButton[role="plainText"]:hover { background: {surface2}; }
QPushButton[role="plainText"][focusVisible="true"]:focus { border-color: {ring}; }
QPushButton[role="text"] { color: {primaryInk}; padding: 6px 12px; }
QPushButton[role="textSub"] { color: {textSub}; padding: 0 14px; }
QPushButton[role="textStrong"] { color: {primary}; padding: 0 14px; }
QPushButton[role="link"] { color: {primaryInk}; padding: 2px 4px; }
QPushButton[role="text"]:hover, QPushButton[role="textSub"]:hover, QPushButton[role="textStrong"]:hover,
QPushButton[role="link"]:hover, QPushButton[role="dangerText"]:hover { background: {primarySoft}; }
QPushButton[role="text"][focusVisible="true"]:focus, QPushButton[role="textSub"][focusVisible="true"]:focus, QPushButton[role="textStrong"][focusVisible="true"]:focus,
QPushButton[role="link"][focusVisible="true"]:focus, QPushButton[role="dangerText"][focusVisible="true"]:focus { border-color: {ring}; }
QPushButton[role="text"]:disabled, QPushButton[role="textSub"]:disabled, QPushButton[role="textStrong"]:disabled,
QPushButton[role="link"]:disabled { color: {disabled}; }
QPushButton[role="dangerOutline"] { background: transparent; color: {danger}; border: 1px solid {danger}; border-radius: 12px; }
QPushButton[role="dangerOutline"]:hover { border: 2px solid {danger}; }
QPushButton[role="dangerOutline"][focusVisible="true"]:focus { border: 2px solid {ring}; }
QPushButton[role="alertPrimary"], QPushButton[role="alertWarn"],
QPushButton[role="alertPlain"], QPushButton[role="alertDangerFill"] { border-radius: 12px; padding: 13px 8px; border: 1px solid {border}; background: {surface2}; }
QPushButton[role="alertPrimary"] { background: {primary}; color: #FFFFFF; border: none; }
QPushButton[role="alertWarn"] { background: {warn}; color: {onWarn}; border: none; }
QPushButton[role="alertDangerFill"] { background: {danger}; color: {onDanger}; border: none; }
QPushButton[role="alertPlain"] { color: {textSub}; }
QPushButton[role="alertPlain"]:hover { border-color: {primary}; }
QPushButton[role="alertPrimary"][focusVisible="true"]:focus, QPushButton[role="alertWarn"][focusVisible="true"]:focus,
QPushButton[role="alertDangerFill"][focusVisible="true"]:focus { border: 2px solid {ringOnPrimary}; padding: 11px 6px; }
QPushButton[role="alertPlain"][focusVisible="true"]:focus { border: 2px solid {ring}; padding: 12px 7px; }
QPushButton[role="alertPlain"]:disabled { color: {disabled}; }
QPushButton[role="chip"] {
  background: {surface2}; color: {textPrimary}; border: 1px solid {border}; border-radius: 10px; padding: 10px 4px;
}
QPushButton[role="chip"]:hover { border-color: {primary}; }
QPushButton[role="chip"][focusVisible="true"]:focus { border: 2px solid {ring}; padding: 9px 3px; }
QPushButton[role="chip"][selected="true"] { background: {primarySoft}; color: {primary}; border: 2px solid {primary}; padding: 9px 3px; }
QWidget[role="page"] { background: {bg}; }
QWidget[role="card"] { background: {surface}; border: 1px solid {border}; border-radius: 14px; }
QWidget[role="tile"] { background: {surface2}; border: none; border-radius: 12px; }
QLabel[role="badge"] { color: {primary}; background: {primarySoft}; border-radius: 6px; padding: 1px 6px; }
QLabel[role="warnBadge"] { color: {warn}; background: {warnSoft}; border-radius: 6px; padding: 1px 6px; }
QLabel[role="successBadge"] { color: {success}; background: {successSoft}; border-radius: 6px; padding: 1px 6px; }
QWidget[role="card"][selected="true"] { border: 2px solid {primary}; }
QPushButton[role="chip"][compact="true"] { padding: 3px 12px; }
QWidget[role="dialogCard"] { background: {surface}; border: none; border-radius: 16px; }
QWidget[role="insetCard"] { background: {surface2}; border: none; border-radius: 16px; }
QWidget[role="insetCard"] QLabel { background: transparent; }
QWidget[role="inkedCard"] { background: {inked}; border-radius: 12px; }
QWidget[role="inkedCard"] QLabel { color: {surface}; background: transparent; }
QWidget[role="inkedCard"] QPushButton { color: {surface}; background: transparent; border: 1px solid {surface}; border-radius: 8px; padding: 4px 10px; }
QWidget[role="inkedCard"] QPushButton:hover { border-width: 2px; padding: 3px 9px; }
QScrollArea[role="clearScroll"] QScrollBar:vertical { margin: 14px 4px 14px 0; }
QWidget[role="tintedCard"] { background: {primarySoft}; border: none; border-radius: 14px; }
QWidget[role="card"] QLabel, QWidget[role="dialogCard"] QLabel, QWidget[role="tintedCard"] QLabel { background: transparent; border: none; }
QFrame[role="fieldBox"] { background: {surface2}; border: 1px solid {border}; border-radius: 10px; }
QFrame[role="fieldBox"][selected="true"] { border: 2px solid {primary}; }
QLineEdit[role="bare"] { background: transparent; border: none; padding: 10px 0; }
QRadioButton, QCheckBox { color: {textPrimary}; spacing: 10px; }
QRadioButton { padding: 8px 0; }
QRadioButton::indicator { width: 12px; height: 12px; border-radius: 8px; border: 2px solid {textSub}; background: transparent; }
QRadioButton::indicator:checked { width: 8px; height: 8px; border: 4px solid {primary}; background: {surface}; }
QRadioButton::indicator:hover, QCheckBox::indicator:hover { border-color: {primary}; }
QRadioButton:focus, QCheckBox:focus, QPushButton:focus, QToolButton:focus { outline: none; }
QCheckBox::indicator { width: 16px; height: 16px; border-radius: 5px; border: 2px solid {textSub}; background: {surface}; }
QCheckBox[focusVisible="true"]::indicator:focus { border-color: {ring}; }
QCheckBox::indicator:checked { border: 2px solid {primary}; background: {primary}; image: url({check}); }
QCheckBox[focusVisible="true"]::indicator:checked:focus { border-color: {ringOnPrimary}; }
QWidget[role="divider"] { background: {border}; max-height: 1px; min-height: 1px; border: none; }
QScrollArea[role="clearScroll"], QScrollArea[role="clearScroll"] > QWidget > QWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; }
QScrollBar::handle:vertical { background: {borderSoft}; border-radius: 5px; min-height: 24px; }
QScrollBar::handle:vertical:hover { background: {border}; }
QScrollBar:horizontal { background: transparent; height: 10px; }
QScrollBar::handle:horizontal { background: {borderSoft}; border-radius: 5px; min-width: 24px; }
QScrollBar::handle:horizontal:hover { background: {border}; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: {surface}; }
QCalendarWidget QToolButton { color: {textPrimary}; background: transparent; border: 2px solid transparent; border-radius: 8px; padding: 4px 8px; }
QCalendarWidget QToolButton:hover { background: {surface2}; }
QCalendarWidget QToolButton[focusVisible="true"]:focus { border-color: {ring}; }
QCalendarWidget QAbstractItemView { background: {surface}; color: {textPrimary}; selection-background-color: {primary}; selection-color: {onPrimary}; outline: 0; }
QCalendarWidget QAbstractItemView:disabled { color: {textMute}; }
QToolTip { background: {surface}; color: {textPrimary}; border: 1px solid {border}; }
QMenu { background: {surface}; color: {textPrimary}; border: 1px solid {border}; padding: 6px 0; }
QMenu::item { min-height: 40px; padding: 0 24px 0 12px; background: transparent; color: {textPrimary}; }
QMenu::item:selected { background: {surface2}; }
QMenu::icon { padding-left: 12px; }
)");
    // Each name includes both braces, so {surface} cannot match inside {surface2} and the order of
    // entries does not matter. A name used in the template but absent here would stay in the sheet
    // as text and spoil its rule. The soft grounds are their base colour at alpha 31, about 12
    // percent, so what lies beneath tints them. The blue's hover divides its brightness by 1.12,
    // from 243 to about 217.
    const std::pair<const char *, QColor> names[] = {
        {"{bg}", c.bg},
        {"{surface2}", c.surface2},
        {"{surface}", c.surface},
        {"{borderSoft}", c.borderSoft},
        {"{border}", c.border},
        {"{textPrimary}", c.textPrimary},
        {"{textSub}", c.textSub},
        {"{textMute}", c.textMute},
        {"{primaryInk}", c.primaryInk},
        {"{primarySoft}", c.primarySoft},
        {"{primaryHover}", primaryHover(dark)},
        {"{primaryFaded}", QColor(c.primary.red(), c.primary.green(), c.primary.blue(), 89)},
        {"{primary}", c.primary},
        // Opaque: a toast over a page's text would read through.
        {"{inked}", c.textPrimary},
        {"{standardBlueHover}", standardBlue().darker(112)},
        {"{standardBlue}", standardBlue()},
        {"{danger}", c.danger},
        {"{warnSoft}", QColor(c.warn.red(), c.warn.green(), c.warn.blue(), 31)},
        {"{warn}", c.warn},
        {"{successSoft}", QColor(c.success.red(), c.success.green(), c.success.blue(), 31)},
        {"{success}", c.success},
        {"{onPrimary}", onPrimary(dark)},
        {"{onWarn}", onWarn(dark)},
        {"{onDanger}", onDanger(dark)},
        {"{ringOnPrimary}", focusRingOnPrimary()},
        {"{ring}", focusRing(dark)},
        {"{disabled}", disabledText(dark)},
    };
    for (const auto &[name, color] : names)
        sheet.replace(QLatin1String(name), AppTheme::cssColor(color));
    // The tick is a picture and takes no colour from the sheet, so each brightness has its own
    // file.
    sheet.replace(QLatin1String("{check}"), dark ? QStringLiteral(":/images/check_dark.svg")
                                                  : QStringLiteral(":/images/check_light.svg"));
    // Arrives with its colours already written out, so it does not depend on the loop above.
    sheet.replace(QLatin1String("{toneRules}"), toneRules(dark));
    // Coming last, the text role rules win over a rule above of equal weight that sets the same
    // property.
    return sheet + AppTypography::roleRules();
}

// Safe to call repeatedly with the same value, which returns before any work and sends no signal.
// Needs a live QApplication, and must run on the GUI thread since it restyles widgets.
void AppTheme::apply(QApplication &app, bool dark)
{
    // A new style sheet re-polishes every widget: skip it when nothing changes.
    if (g_applied && g_dark == dark)
        return;
    g_applied = true;
    // Recorded before anything is installed, because widgets may repaint or be polished during the
    // calls below, and AppStyle asks isDark() for ring and icon colours. Set later, they would get
    // those of the previous brightness.
    g_dark = dark;
    const AppThemeColors &colors = dark ? AppThemeColors::dark() : AppThemeColors::light();
    // The application takes ownership of the new style, and the proxy owns the Fusion style inside
    // it, so nothing is deleted here. Should Fusion be unavailable, the current style stays and
    // the palette and sheet are still applied.
    if (auto *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new AppStyle(fusion));
    // Comes after setStyle(), since changing the style can put the application's palette back to
    // defaults.
    app.setPalette(palette(colors, dark));
    app.setStyleSheet(styleSheet(colors, dark));
    // Sent last, so a directly connected slot finds the flag, palette and sheet already new and
    // can rebuild its own colours from them.
    Q_EMIT ThemeChange::instance().changed(dark);
}

// Answers false until apply() has run, so colours picked earlier are the light ones.
bool AppTheme::isDark()
{
    return g_dark;
}
