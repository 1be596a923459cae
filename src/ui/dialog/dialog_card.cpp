/*
 * Provides the rounded surface on which dialogs are built, its size rule, and factories for
 * matching buttons. sizeHint() fits the width to the parent first and then asks the layout for the
 * height at that width, so wrapped text gets the room it needs. The factories take their colours
 * from the current theme when called.
 */
#include "ui/dialog/dialog_card.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr int dialogCardSideMargin = 24;
constexpr int dialogCardRadius = 20;

using SheetParts::css;
} // namespace

DialogCard::DialogCard(const QString &name, int maxWidth, QWidget *parent)
    : QWidget(parent)
    , m_maxWidth(maxWidth)
{
    setObjectName(name);
}

QSize DialogCard::sizeHint() const
{
    int width = m_maxWidth;
    // Leaves 24 pixels free on each side: with a maximum of 360, a parent of 300 gives 252 and one
    // of 1000 gives 360. The lower bound of 1 keeps the width positive in a parent narrower than
    // the margins.
    if (parentWidget())
        width = qBound(1, parentWidget()->width() - 2 * dialogCardSideMargin, m_maxWidth);
    if (!layout())
        return QSize(width, 0);
    // A layout without wrapping text has no height for a width (-1): its own hint holds then.
    const int height = layout()->heightForWidth(width);
    return QSize(width, height >= 0 ? height : layout()->sizeHint().height());
}

// An invalid outline colour means no border at rest; the hover and focus borders appear
// regardless.
QPushButton *DialogCard::button(const QString &text, const QColor &fill, const QColor &ink,
                                const QColor &outline, int height, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(height);
    AppTypography::setRole(button, TextRole::bodyStrong);
    const QString border = outline.isValid() ? QStringLiteral("1px solid ") + css(outline)
                                             : QStringLiteral("none");
    // The colours are written into the style sheet as text, so an existing button keeps them after
    // a theme change. The focus rule depends on the dynamic property focusVisible, and being more
    // specific it wins over the hover rule.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3;"
                                         " border-radius: 12px; padding: 0 8px; }"
                                         "QPushButton:hover { border: 1px solid %4; }"
                                         "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %4; }")
                              .arg(css(fill), css(ink), border,
                                   css(AppThemeColors::current().primary)));
    return button;
}

// The row is returned without a parent, so the caller has to add it to a layout. A name of "x"
// names the buttons "xCancel" and "xOk".
DialogCard::CancelOkRow DialogCard::cancelOkRow(const QString &name, int height, QWidget *parent)
{
    const auto texts = L();
    auto *cancel = new QPushButton(texts->actionCancel(), parent);
    cancel->setObjectName(name + QStringLiteral("Cancel"));
    AppTheme::setLook(cancel, Look::subtleTextButton);
    cancel->setMinimumHeight(height);
    cancel->setCursor(Qt::PointingHandCursor);
    auto *ok = button(texts->actionOk(), AppThemeColors::current().primary,
                      AppTheme::onPrimary(AppTheme::isDark()), QColor(), height, parent);
    ok->setObjectName(name + QStringLiteral("Ok"));
    ok->setMinimumWidth(88);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(ok);
    return {row, cancel, ok};
}

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), dialogCardRadius, dialogCardRadius);
    // Only the rounded shape is filled; the corners outside it stay unpainted and show what lies
    // behind the card.
    painter.fillPath(path, AppThemeColors::current().surface);
}
#include "moc_dialog_card.cpp"
