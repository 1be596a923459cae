#pragma once

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

// The shared looks of controls and surfaces; widgets pick one and write no style of their own.
enum class Look {
    primaryButton,    // filled in the primary colour
    pillButton,       // white on the primary colour, round ends for a height of 48
    softPillButton,   // secondary text on the second surface, round ends for a height of 48
    bluePillButton,   // white on the standard blue, round ends for a height of 50
    dangerButton,     // filled in the danger colour
    successButton,    // white on the success colour, small
    textButton,       // no frame, primary-ink text
    subtleTextButton, // no frame, secondary text, 15
    strongTextButton, // no frame, primary text, 15 semibold
    linkButton,       // no frame and no padding, primary-ink text
    plainTextButton,  // no frame, main text; muted while disabled
    brandButton,      // a third party's sign-in button in its own colours
    dangerTextButton, // no frame, danger text
    dangerOutlineButton, // danger text in a danger outline
    alertPrimaryButton, // the confirmation dialog's buttons: white on primary (an action),
    alertWarnButton,    // dark ink on warn (a sheet's own answer, not a question's),
    alertPlainButton,   // secondary text on the second surface (the safe answer),
    alertDangerFillButton, // the danger colour filled (an action that destroys)
    chip,             // a choice among several
    page,             // the page background
    card,             // a surface with a hairline border and round corners
    dialogCard,       // the surface of a dialog: round corners, no border
    tintedCard,       // a pale accent surface
    insetCard,        // the second surface with round corners, inside a page
    inkedCard,        // toasts and the loading card: inverted, so they stand out on either theme
    tile,             // a small square on the second surface, holding an icon
    badge,            // a short accent label on a pale accent ground
    warnBadge,        // a short warning label on a pale warning ground
    successBadge,     // a short success label on a pale success ground
    fieldBox,         // the frame around a bare field and its decorations
    divider,          // a hairline
    clearScroll,      // a scroll area that shows what lies under it
};

// The application's look in two brightnesses, built from the semantic colours.
class AppTheme {
public:
    static QPalette palette(const AppThemeColors &colors, bool dark);
    static QString styleSheet(const AppThemeColors &colors, bool dark);
    // Text on a primary-coloured surface.
    static QColor onPrimary(bool dark);
    // Text on a warn- or danger-filled button, a colour the design leaves open.
    static QColor onWarn(bool dark);
    static QColor onDanger(bool dark);
    // Text over a picture or a gradient, the same in either theme.
    static QColor onImage(int alpha = 255);
    // Colours the semantic set leaves open, chosen for contrast against it.
    static QColor focusRing(bool dark);
    static QColor focusRingOnPrimary();
    static QColor disabledText(bool dark);
    // Every disabled icon, whatever its own colour: dimmed alike against the surface in both looks.
    static QColor disabledIcon(bool dark);
    static QColor primaryHover(bool dark);
    // The toolkit's standard blue that some screens' designs name outright.
    static QColor standardBlue();
    // The colour of a text tone: the style sheet's tone rules and rich-text runs both take it.
    static QColor toneColor(TextTone tone, bool dark);
    // A colour as style sheets and rich text read it: #rrggbb, or rgba() when translucent.
    static QString cssColor(const QColor &color);

    static void setLook(QWidget *widget, Look look);
    static QString lookName(Look look);

    // Installs the light or dark look; the choice comes from the stored preference, never
    // from the system's own mode.
    static void apply(QApplication &app, bool dark);
    static bool isDark();
};
