/*
 * Builds buttons and the loading and error views in light colours, whatever theme the application
 * is in. Colours come from AppThemeColors::light() and from theme calls given false for dark,
 * never from the current theme. The builders put these colours straight into their icons and
 * button rules, while applyLightLook covers a whole subtree, including labels whose tone comes
 * from the style rules.
 */
#include "ui/recruit/recruit_light_parts.h"

#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The icon is painted in the same ink as the text when the button is built, so a later change of
// text colour in the style sheet wouldn't reach it. The button has no parent until a layout takes
// it in.
QPushButton *recruitLightButton(const QString &text, const QString &icon, bool filled)
{
    const AppThemeColors &c = AppThemeColors::light();
    const QColor ink = filled ? AppTheme::onPrimary(false) : c.primary;
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(icon), QSize(18, 18), 2.0, ink)));
    button->setIconSize(QSize(18, 18));
    AppTypography::setRole(button, TextRole::bodyStrong);
    // A filled button needs a focus ring that stands out on the primary colour, an outlined one a
    // ring for a light ground. In the outlined rules %1 serves as both text and border colour.
    const QString rules = filled
        ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 0 16px; }"
                         "QPushButton:hover { background: %3; }"
                         "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %4; }")
              .arg(SheetParts::css(c.primary), SheetParts::css(ink), SheetParts::css(AppTheme::primaryHover(false)),
                   SheetParts::css(AppTheme::focusRingOnPrimary()))
        : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 12px;"
                         " padding: 0 12px; }"
                         "QPushButton:hover { background: %2; }"
                         "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %3; }")
              .arg(SheetParts::css(c.primary), SheetParts::css(c.primarySoft), SheetParts::css(AppTheme::focusRing(false)));
    button->setStyleSheet(rules);
    return button;
}
} // namespace

// Replaces the style sheet the widget had, so a second call without extraRules drops the earlier
// extras. They are appended last and so win over theme rules of equal specificity. The palette is
// set too, for parts drawn from it rather than from the style rules.
void RecruitLightParts::applyLightLook(QWidget *widget, const QString &extraRules)
{
    const AppThemeColors &light = AppThemeColors::light();
    widget->setPalette(AppTheme::palette(light, false));
    widget->setStyleSheet(AppTheme::styleSheet(light, false) + extraRules);
}

QPushButton *RecruitLightParts::outlinedButton(const QString &text, const QString &icon)
{
    return recruitLightButton(text, icon, false);
}

QPushButton *RecruitLightParts::filledButton(const QString &text, const QString &icon)
{
    return recruitLightButton(text, icon, true);
}

// Passes the light primary explicitly, so the ring doesn't follow the current theme.
QWidget *RecruitLightParts::loadingView(const QString &name)
{
    return Spinner::centred(36, 4, AppThemeColors::light().primary, name);
}

// Writes the label and the button through text and retry without a check, so both pointers must be
// valid. The label starts empty and the button unconnected: the caller fills in the message and
// wires the retry. Both belong to the returned view, so the pointers last no longer than it does.
// A name of "x" gives the children "xText" and "xRetry".
QWidget *RecruitLightParts::errorView(const QString &name, QLabel **text, QPushButton **retry)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // Equal stretches above and below keep the column centred vertically.
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("cloud_off")), QSize(48, 48), 2.0,
                                    AppThemeColors::light().textMute));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    *text = RecruitUi::label(QString(), TextRole::bodySmall, TextTone::sub);
    (*text)->setObjectName(name + QStringLiteral("Text"));
    (*text)->setWordWrap(true);
    (*text)->setAlignment(Qt::AlignCenter);
    // Added without an alignment so that it gets the full width to wrap in; the icon and the
    // button are centred at their own size.
    layout->addWidget(*text);
    *retry = outlinedButton(QStringLiteral("重新加载"), QStringLiteral("refresh"));
    (*retry)->setObjectName(name + QStringLiteral("Retry"));
    layout->addWidget(*retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}
