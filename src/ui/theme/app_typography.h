#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

// The text roles of every screen: a widget picks one and never writes a size or a weight.
enum class TextRole {
    display,       // 28 bold: a large figure
    headline,      // 22 bold: page headings
    posterFigure,  // 25 black: the title and price of an activity poster
    coverTitle,    // 21 extra bold: a title over an activity's cover
    figureHeavy,   // 20 extra bold: the figures of a summary card
    wheel,         // 20 medium: picker wheels
    stepSign,      // 20 semibold: the signs of a stepper
    pictureTitle,  // 20 bold: the title of a saved picture
    dialogTitle,   // 18 semibold
    alertTitle,    // 18 bold: the confirmation dialog, the assistant's choice sheets
    codeDigit,     // 18: verification-code cells
    glyph,         // 18: emoji icons beside headings
    barTitle,      // 17 semibold: app bars
    cardTitle,     // 17 bold: titles of small cards
    sheetTitle,    // 16 semibold: sheets, large buttons
    nameTitle,     // 16 bold: a name heading a card
    bodyLarge,     // 16
    bodyStrong,    // 15 semibold: names, buttons of dialogs
    bodyBold,      // 15 bold: titles of section cards
    bodyMedium,    // 15 medium
    body,          // 15: fields, plain text buttons
    labelBold,     // 14 bold: the chosen item of a list
    labelStrong,   // 14 semibold
    label,         // 14 medium: chips
    bodySmall,     // 14: paragraphs, toasts, the application's default
    captionStrong, // 13 semibold: headings inside cards
    captionBold,   // 13 bold: a state beside a caption
    caption,       // 13: secondary lines
    section,       // 12 semibold, spaced: section labels
    smallStrong,   // 12 semibold: selected rail labels
    smallBold,     // 12 bold: headings of a card's message boxes
    smallMedium,   // 12 medium: rail labels
    small,         // 12: notes, field errors
    badge,         // 11 semibold
    tinyStrong,    // 11 semibold, spaced: selected bar labels
    tiny,          // 11 medium, spaced: bar labels, weekday names
    fine,          // 11: counters and hints under fields
    fineBold,      // 11 bold: the available mark of a shared timetable
    nano,          // 9: marks on thumbnails
    nanoBold,      // 9 bold: where a value came from, beside it
    microBold,     // 10 bold: the chosen colour's name
    microMedium,   // 10 medium: colour names
    micro,         // 10: agenda times, the assistant's privacy note
};

// The colour of a text, by the theme's semantic names.
// onImage and onImageSub are white, for text over a picture or a gradient in either theme.
enum class TextTone {
    primary,
    sub,
    mute,
    accent,
    accentInk,
    danger,
    warn,
    success,
    successInk, // names on a success tint
    onPrimary,
    onImage,
    onImageSub,
};

struct TextStyle {
    int pixelSize;
    QFont::Weight weight;
    double letterSpacing = 0;
};

// The application's type: one family stack for the text language, set once at start, and the
// text roles.
class AppTypography {
public:
    static constexpr int defaultPixelSize = 14;

    // The family stack for a text language ("zh", "zh_Hant", "en", "ja", "ko"). Each Noto CJK
    // face also covers Latin letters and digits, so a mixed line keeps one baseline; the other
    // faces follow only for characters the first one lacks.
    static QStringList familyStack(const QString &textLanguage);

    // Makes the stack the application's font. Called once, before any widget exists.
    static void install(QApplication &app, const QString &textLanguage);

    static TextStyle style(TextRole role);
    // The role's font in the application's family, for painting.
    static QFont font(TextRole role);
    static QFont font(TextRole role, const QFont &base);

    // The weights the roles use, each once, in the roles' order.
    static QList<QFont::Weight> weights();
    // Measures a line in the application's font of that weight, which loads its face (the
    // font file's tables, fontconfig's match) into the calling thread's font cache; a role of
    // any size then only scales it.
    static void loadFace(QFont::Weight weight);

    // Gives a widget a role and, optionally, a tone; the theme's style sheet does the rest.
    static void setRole(QWidget *widget, TextRole role);
    static void setRole(QWidget *widget, TextRole role, TextTone tone);
    static void setTone(QWidget *widget, TextTone tone);

    // The style-sheet rules of the roles (no colours) and their property names.
    static QString roleRules();
    static QString roleName(TextRole role);
    static QString toneName(TextTone tone);
};
