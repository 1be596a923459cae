/*
 * Supplies buttons, a loading view, an error view and body styling that keep up with a switch of
 * the look. The pattern is the same throughout: apply the current colours once, then register a
 * callback with ThemeChange::follow that reads the colours afresh and applies them again. The
 * callbacks hold the widget's pointer and their own copies of the other inputs, since they run
 * long after the creating function has returned.
 */
#include "ui/recruit/recruit_page_parts.h"

#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Sets everything about a button that depends on colour, both when it is made and after a switch.
// The icon is a pixmap drawn in the ink colour, which style rules cannot recolour, so it has to be
// drawn again along with them.
void recruitPageStyleButton(QPushButton *button, const QString &icon, bool filled)
{
    const bool dark = AppTheme::isDark();
    const AppThemeColors &c = AppThemeColors::current();
    const QColor ink = filled ? AppTheme::onPrimary(dark) : c.primary;
    button->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(icon), QSize(18, 18), 2.0, ink)));
    // The placeholders are numbered separately in the two variants. In the filled one %1 is the
    // ground and %2 the ink; in the outlined one %1 serves both text and border, so those two stay
    // the same colour.
    const QString rules = filled
        ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 0 16px; }"
                         "QPushButton:hover { background: %3; }"
                         "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %4; }")
              .arg(SheetParts::css(c.primary), SheetParts::css(ink), SheetParts::css(AppTheme::primaryHover(dark)),
                   SheetParts::css(AppTheme::focusRingOnPrimary()))
        : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 12px;"
                         " padding: 0 12px; }"
                         "QPushButton:hover { background: %2; }"
                         "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %3; }")
              .arg(SheetParts::css(c.primary), SheetParts::css(c.primarySoft), SheetParts::css(AppTheme::focusRing(dark)));
    // Replaces the former rules as a whole, so repeated switches do not pile them up.
    button->setStyleSheet(rules);
}

QPushButton *recruitPageButton(const QString &text, const QString &icon, bool filled)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setIconSize(QSize(18, 18));
    AppTypography::setRole(button, TextRole::bodyStrong);
    // follow() is given the work for later switches; this direct call provides the first look.
    recruitPageStyleButton(button, icon, filled);
    ThemeChange::follow(button, [button, icon, filled] { recruitPageStyleButton(button, icon, filled); });
    return button;
}
} // namespace

void RecruitPageParts::styleBody(QWidget *body, std::function<QString(const AppThemeColors &)> rules)
{
    // The rules are used here before the next line moves them into the callback; the other way
    // round this call would meet a moved-from function. They run again on later switches, so
    // whatever they capture must still be alive then.
    body->setStyleSheet(rules(AppThemeColors::current()));
    ThemeChange::follow(body, [body, rules = std::move(rules)] { body->setStyleSheet(rules(AppThemeColors::current())); });
}

QPushButton *RecruitPageParts::outlinedButton(const QString &text, const QString &icon)
{
    return recruitPageButton(text, icon, false);
}

QPushButton *RecruitPageParts::filledButton(const QString &text, const QString &icon)
{
    return recruitPageButton(text, icon, true);
}

QWidget *RecruitPageParts::loadingView(const QString &name)
{
    QWidget *view = Spinner::centred(36, 4, AppThemeColors::current().primary, name);
    // The returned view is a container and the ring sits below it, so the ring is looked up to be
    // recoloured by itself.
    auto *spinner = view->findChild<Spinner *>();
    ThemeChange::follow(spinner, [spinner] {
        spinner->setColor(AppThemeColors::current().primary);
        spinner->update();
    });
    return view;
}

// Hands back the text label and the retry button through the two pointers, which are written
// without a check and must not be null. The label starts empty and the button unconnected, both
// left to the caller. A name of "x" gives the children the names "xText" and "xRetry".
QWidget *RecruitPageParts::errorView(const QString &name, QLabel **text, QPushButton **retry)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // Together with the equal stretch at the end this centres the column vertically.
    layout->addStretch(1);
    auto *icon = new QLabel;
    // The icon's colour is part of its pixmap, so the same function draws it now and after each
    // switch.
    const auto tint = [icon] {
        icon->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("cloud_off")), QSize(48, 48),
                                        2.0, AppThemeColors::current().textMute));
    };
    tint();
    ThemeChange::follow(icon, tint);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    *text = RecruitUi::label(QString(), TextRole::bodySmall, TextTone::sub);
    (*text)->setObjectName(name + QStringLiteral("Text"));
    (*text)->setWordWrap(true);
    (*text)->setAlignment(Qt::AlignCenter);
    layout->addWidget(*text);
    *retry = outlinedButton(QStringLiteral("重新加载"), QStringLiteral("refresh"));
    (*retry)->setObjectName(name + QStringLiteral("Retry"));
    layout->addWidget(*retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}
