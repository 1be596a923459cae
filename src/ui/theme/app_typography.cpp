/*
 * Keeps the table of text roles and turns it into fonts, style-sheet rules and widget properties.
 * The link between a widget and its look is a name: setRole() and setTone() store it as a dynamic
 * property, and the rules from roleRules() select on that property. Painting code skips the style
 * sheet and takes a QFont from font(), which reads the same table, so both ways give the same size
 * and weight. install() has to run before font(role) or loadFace(), because both start from the
 * application's font.
 */
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStyle>
#include <QWidget>
#include <array>

namespace {
const QString sc = QStringLiteral("Noto Sans CJK SC");
const QString tc = QStringLiteral("Noto Sans CJK TC");
const QString jp = QStringLiteral("Noto Sans CJK JP");
const QString kr = QStringLiteral("Noto Sans CJK KR");

// One row of the table. The name is the text that both the widget property and the style-sheet
// selector carry, so the two cannot drift apart.
struct RoleEntry {
    TextRole role;
    const char *name;
    TextStyle style;
};

// The rows follow the enumeration, not the sizes (nano at 9 px comes before microBold at 10 px),
// because entry() uses the role's number as the index. A row without a third number has no letter
// spacing.
constexpr std::array roles{
    RoleEntry{TextRole::display, "display", {28, QFont::Bold}},
    RoleEntry{TextRole::headline, "headline", {22, QFont::Bold}},
    RoleEntry{TextRole::posterFigure, "posterFigure", {25, QFont::Black}},
    RoleEntry{TextRole::coverTitle, "coverTitle", {21, QFont::ExtraBold}},
    RoleEntry{TextRole::figureHeavy, "figureHeavy", {20, QFont::ExtraBold}},
    RoleEntry{TextRole::wheel, "wheel", {20, QFont::Medium}},
    RoleEntry{TextRole::stepSign, "stepSign", {20, QFont::DemiBold}},
    RoleEntry{TextRole::pictureTitle, "pictureTitle", {20, QFont::Bold}},
    RoleEntry{TextRole::dialogTitle, "dialogTitle", {18, QFont::DemiBold}},
    RoleEntry{TextRole::alertTitle, "alertTitle", {18, QFont::Bold}},
    RoleEntry{TextRole::codeDigit, "codeDigit", {18, QFont::Normal}},
    RoleEntry{TextRole::glyph, "glyph", {18, QFont::Normal}},
    RoleEntry{TextRole::barTitle, "barTitle", {17, QFont::DemiBold}},
    RoleEntry{TextRole::cardTitle, "cardTitle", {17, QFont::Bold}},
    RoleEntry{TextRole::sheetTitle, "sheetTitle", {16, QFont::DemiBold}},
    RoleEntry{TextRole::nameTitle, "nameTitle", {16, QFont::Bold}},
    RoleEntry{TextRole::bodyLarge, "bodyLarge", {16, QFont::Normal}},
    RoleEntry{TextRole::bodyStrong, "bodyStrong", {15, QFont::DemiBold}},
    RoleEntry{TextRole::bodyBold, "bodyBold", {15, QFont::Bold}},
    RoleEntry{TextRole::bodyMedium, "bodyMedium", {15, QFont::Medium}},
    RoleEntry{TextRole::body, "body", {15, QFont::Normal}},
    RoleEntry{TextRole::labelBold, "labelBold", {14, QFont::Bold}},
    RoleEntry{TextRole::labelStrong, "labelStrong", {14, QFont::DemiBold}},
    RoleEntry{TextRole::label, "label", {14, QFont::Medium}},
    RoleEntry{TextRole::bodySmall, "bodySmall", {14, QFont::Normal}},
    RoleEntry{TextRole::captionStrong, "captionStrong", {13, QFont::DemiBold}},
    RoleEntry{TextRole::captionBold, "captionBold", {13, QFont::Bold}},
    RoleEntry{TextRole::caption, "caption", {13, QFont::Normal}},
    RoleEntry{TextRole::section, "section", {12, QFont::DemiBold, 0.4}},
    RoleEntry{TextRole::smallStrong, "smallStrong", {12, QFont::DemiBold}},
    RoleEntry{TextRole::smallBold, "smallBold", {12, QFont::Bold}},
    RoleEntry{TextRole::smallMedium, "smallMedium", {12, QFont::Medium}},
    RoleEntry{TextRole::small, "small", {12, QFont::Normal}},
    RoleEntry{TextRole::badge, "badge", {11, QFont::DemiBold}},
    RoleEntry{TextRole::tinyStrong, "tinyStrong", {11, QFont::DemiBold, 0.2}},
    RoleEntry{TextRole::tiny, "tiny", {11, QFont::Medium, 0.2}},
    RoleEntry{TextRole::fine, "fine", {11, QFont::Normal}},
    RoleEntry{TextRole::fineBold, "fineBold", {11, QFont::Bold}},
    RoleEntry{TextRole::nano, "nano", {9, QFont::Normal}},
    RoleEntry{TextRole::nanoBold, "nanoBold", {9, QFont::Bold}},
    RoleEntry{TextRole::microBold, "microBold", {10, QFont::Bold}},
    RoleEntry{TextRole::microMedium, "microMedium", {10, QFont::Medium}},
    RoleEntry{TextRole::micro, "micro", {10, QFont::Normal}},
};

const RoleEntry &entry(TextRole role)
{
    // No search and no bounds check: rolesInOrder() proves at compile time that row and role
    // agree.
    return roles[std::size_t(role)];
}

// A style sheet matches property selectors when it polishes a widget, so a property changed later
// shows only after the widget is unpolished and polished again.
void repolish(QWidget *widget)
{
    // A widget that was never polished will read its properties at its first polish, so the work
    // is skipped while a page is being built.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
} // namespace

// Checks two things: each row sits at its role's index, and the table ends where the enumeration
// does.
constexpr bool rolesInOrder()
{
    for (std::size_t index = 0; index < roles.size(); ++index)
        if (std::size_t(roles[index].role) != index)
            return false;
    // The expected count is taken from micro, so micro must remain the last enumerator; add new
    // roles before it.
    return std::size_t(TextRole::micro) + 1 == roles.size();
}
static_assert(rolesInOrder(), "one entry per role, in the enumeration's order");

QStringList AppTypography::familyStack(const QString &textLanguage)
{
    // "zh", "en" and any language not named here fall to the SC face.
    const QString first = textLanguage == QStringLiteral("zh_Hant") ? tc
                          : textLanguage == QStringLiteral("ja")    ? jp
                          : textLanguage == QStringLiteral("ko")    ? kr
                                                                     : sc;
    QStringList stack{first};
    // The first face is left out of the rest so that it is not listed twice: "ja" gives JP, SC,
    // TC, KR.
    for (const QString &face : {sc, tc, jp, kr})
        if (face != first)
            stack << face;
    return stack;
}

void AppTypography::install(QApplication &app, const QString &textLanguage)
{
    // Starting from the present font keeps its other attributes; only the families and the size
    // are replaced.
    QFont font = app.font();
    font.setFamilies(familyStack(textLanguage));
    font.setPixelSize(defaultPixelSize);
    app.setFont(font);
}

TextStyle AppTypography::style(TextRole role)
{
    return entry(role).style;
}

QFont AppTypography::font(TextRole role)
{
    return font(role, QApplication::font());
}

QFont AppTypography::font(TextRole role, const QFont &base)
{
    const TextStyle s = style(role);
    QFont result = base;
    result.setPixelSize(s.pixelSize);
    result.setWeight(s.weight);
    // Set even when it is 0, so that spacing carried by the base font does not leak into the role.
    result.setLetterSpacing(QFont::AbsoluteSpacing, s.letterSpacing);
    return result;
}

QList<QFont::Weight> AppTypography::weights()
{
    QList<QFont::Weight> result;
    // A weight is added at its first appearance, which gives Bold, Black, ExtraBold, Medium,
    // DemiBold, Normal.
    for (const RoleEntry &r : roles)
        if (!result.contains(r.style.weight))
            result << r.style.weight;
    return result;
}

void AppTypography::loadFace(QFont::Weight weight)
{
    // Han, Latin and digits: the faces a page's first layout asks for.
    static const QString sample = QStringLiteral("课时学员周一 Aa09:30");
    QFont face = QApplication::font();
    face.setWeight(weight);
    // The width is thrown away; the call is made for its side effect, since measuring makes Qt
    // open the faces that the sample's characters need.
    QFontMetricsF(face).horizontalAdvance(sample);
}

QString AppTypography::roleName(TextRole role)
{
    return QString::fromLatin1(entry(role).name);
}

QString AppTypography::toneName(TextTone tone)
{
    // Without a default label, a compiler that warns about switches can point out a tone added
    // without a name.
    switch (tone) {
    case TextTone::primary: return QStringLiteral("primary");
    case TextTone::sub: return QStringLiteral("sub");
    case TextTone::mute: return QStringLiteral("mute");
    case TextTone::accent: return QStringLiteral("accent");
    case TextTone::accentInk: return QStringLiteral("accentInk");
    case TextTone::danger: return QStringLiteral("danger");
    case TextTone::warn: return QStringLiteral("warn");
    case TextTone::success: return QStringLiteral("success");
    case TextTone::successInk: return QStringLiteral("successInk");
    case TextTone::onPrimary: return QStringLiteral("onPrimary");
    case TextTone::onImage: return QStringLiteral("onImage");
    case TextTone::onImageSub: return QStringLiteral("onImageSub");
    }
    // Reached only by a number outside the enumeration; the null string then matches no tone.
    return {};
}

// Leaves a tone set earlier in place. The widget must not be null, here and in the two setters
// below.
void AppTypography::setRole(QWidget *widget, TextRole role)
{
    widget->setProperty("textRole", roleName(role));
    repolish(widget);
}

// Both properties are written before the single repolish, so the widget is not styled once with
// the new role and the old tone.
void AppTypography::setRole(QWidget *widget, TextRole role, TextTone tone)
{
    widget->setProperty("textRole", roleName(role));
    widget->setProperty("tone", toneName(tone));
    repolish(widget);
}

void AppTypography::setTone(QWidget *widget, TextTone tone)
{
    widget->setProperty("tone", toneName(tone));
    repolish(widget);
}

// Writes one rule per role. For section it is: *[textRole="section"] { font-size: 12px;
// font-weight: 600; letter-spacing: 0.4px; }
QString AppTypography::roleRules()
{
    QString rules;
    for (const RoleEntry &r : roles) {
        rules += QStringLiteral("*[textRole=\"%1\"] { font-size: %2px; font-weight: %3;")
                     .arg(QString::fromLatin1(r.name))
                     .arg(r.style.pixelSize)
                     .arg(int(r.style.weight));
        // Roles with no spacing get no such declaration. arg() formats the number with a dot
        // whatever the user's locale, as a style sheet requires.
        if (r.style.letterSpacing > 0)
            rules += QStringLiteral(" letter-spacing: %1px;").arg(r.style.letterSpacing);
        rules += QStringLiteral(" }\n");
    }
    return rules;
}
