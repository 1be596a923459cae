#include "ui/version/upgrade_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int cardWidth = 360;
constexpr int notesMaxHeight = 280;

QPushButton *button(const QString &text, const QString &objectName, const QString &role, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(objectName);
    result->setProperty("role", role);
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
    title->setProperty("role", QStringLiteral("dialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // Release notes can be long; they scroll inside the card.
    auto *notes = new QLabel(message);
    notes->setObjectName(QStringLiteral("upgradeMessage"));
    notes->setTextFormat(Qt::PlainText);
    notes->setWordWrap(true);
    notes->setProperty("role", QStringLiteral("sub"));
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->setStyleSheet(QStringLiteral("font-size: 14px;"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(notes);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setMaximumHeight(notesMaxHeight);
    scroll->setMinimumHeight(qMin(notesMaxHeight, notes->heightForWidth(cardWidth - 48) + 4));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVisible(!message.isEmpty());
    layout->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (!forced) {
        QPushButton *later = button(texts->upgradeLater(), QStringLiteral("upgradeLater"), QStringLiteral("textSub"), this);
        QPushButton *ignore = button(texts->upgradeIgnore(), QStringLiteral("upgradeIgnore"), QStringLiteral("textSub"), this);
        connect(later, &QPushButton::clicked, this, &UpgradeDialog::laterClicked);
        connect(ignore, &QPushButton::clicked, this, &UpgradeDialog::ignoreClicked);
        buttons->addWidget(later);
        buttons->addWidget(ignore);
    }
    QPushButton *now = button(texts->upgradeNow(), QStringLiteral("upgradeNow"), QStringLiteral("primary"), this);
    now->setMinimumWidth(forced ? cardWidth - 48 : 110);
    now->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; padding: 9px 16px;"));
    connect(now, &QPushButton::clicked, this, &UpgradeDialog::updateClicked);
    buttons->addStretch(1);
    buttons->addWidget(now);
    if (forced)
        buttons->addStretch(1);
    layout->addLayout(buttons);
}

QSize UpgradeDialog::sizeHint() const
{
    return QSize(cardWidth, QWidget::sizeHint().height());
}

void UpgradeDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, AppThemeColors::of(this).surface);
}
