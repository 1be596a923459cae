/*
 * Shows release notes on a rounded card with a button to update and, unless the upgrade is forced,
 * buttons to postpone or ignore it. The constructor builds the whole layout; afterwards the widget
 * only paints its card and passes clicks on as signals. Nothing here closes it or starts an
 * update, so its owner must act on the signals.
 */
#include "ui/version/upgrade_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int upgradeDialogCardWidth = 360;
constexpr int notesMaxHeight = 280;

QPushButton *button(const QString &text, const QString &objectName, Look look, TextRole role, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(objectName);
    AppTheme::setLook(result, look);
    AppTypography::setRole(result, role);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}
} // namespace

UpgradeDialog::UpgradeDialog(const QString &message, bool forced, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("upgradeDialog"));
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);

    auto *title = new QLabel(texts->upgradeTitle(), this);
    title->setObjectName(QStringLiteral("upgradeTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // Release notes can be long; they scroll inside the card.
    auto *notes = new QLabel(message);
    notes->setObjectName(QStringLiteral("upgradeMessage"));
    // Plain text shows any markup in the message literally instead of interpreting it.
    notes->setTextFormat(Qt::PlainText);
    notes->setWordWrap(true);
    AppTypography::setRole(notes, TextRole::bodySmall, TextTone::sub);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *scroll = new QScrollArea(this);
    // The label was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(notes);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    AppTheme::setLook(scroll, Look::clearScroll);
    scroll->setMaximumHeight(notesMaxHeight);
    // 48 is the left and right margin together, so the text is measured at 312 px, with word wrap
    // already on. Notes 100 px high give a minimum of 104; notes of 500 px stop at 280 and scroll.
    scroll->setMinimumHeight(qMin(notesMaxHeight, notes->heightForWidth(upgradeDialogCardWidth - 48) + 4));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A hidden item takes no room in the layout, so an empty message leaves no gap.
    scroll->setVisible(!message.isEmpty());
    layout->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (!forced) {
        QPushButton *later = button(texts->upgradeLater(), QStringLiteral("upgradeLater"), Look::subtleTextButton, TextRole::body, this);
        QPushButton *ignore = button(texts->upgradeIgnore(), QStringLiteral("upgradeIgnore"), Look::subtleTextButton, TextRole::body, this);
        connect(later, &QPushButton::clicked, this, &UpgradeDialog::laterClicked);
        connect(ignore, &QPushButton::clicked, this, &UpgradeDialog::ignoreClicked);
        buttons->addWidget(later);
        buttons->addWidget(ignore);
    }
    QPushButton *now = button(texts->upgradeNow(), QStringLiteral("upgradeNow"), Look::primaryButton, TextRole::bodyStrong, this);
    // Forced, the button stands alone and takes the full inner width of 312 px.
    now->setMinimumWidth(forced ? upgradeDialogCardWidth - 48 : 110);
    connect(now, &QPushButton::clicked, this, &UpgradeDialog::updateClicked);
    buttons->addStretch(1);
    buttons->addWidget(now);
    // With a stretch on both sides the lone button is centred; otherwise the single stretch keeps
    // the other two left and this one right.
    if (forced)
        buttons->addStretch(1);
    layout->addLayout(buttons);
}

// The width is fixed and only the height follows the layout.
QSize UpgradeDialog::sizeHint() const
{
    return QSize(upgradeDialogCardWidth, QWidget::sizeHint().height());
}

void UpgradeDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    // The corners outside the path stay unpainted. The surface colour is looked up at each paint
    // from the widget's own palette, so nothing has to be restyled here.
    painter.fillPath(path, AppThemeColors::of(this).surface);
}
#include "moc_upgrade_dialog.cpp"
