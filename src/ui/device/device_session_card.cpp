/*
 * Draws one session as a card: the platform tile, the name with its badges and a subtitle, then
 * for a session other than the current one the sign-out button or its spinner. The content is
 * fixed once built, so a changed session or removing state needs a new card. The card signs
 * nothing out itself; it emits removeRequested and leaves the action to its owner.
 */
#include "ui/device/device_session_card.h"

#include "ui/device/device_glyph.h"
#include "ui/device/device_platform.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/spinner.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *deviceSessionCardBadge(const QString &text, Look look, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    AppTheme::setLook(label, look);
    AppTypography::setRole(label, TextRole::badge);
    return label;
}
} // namespace

DeviceSessionCard::DeviceSessionCard(const DeviceSessionInfo &session, bool removing, QWidget *parent)
    : QFrame(parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    setObjectName(QStringLiteral("deviceSessionCard"));
    // Tells the cards apart by session, since they all share one object name.
    setProperty("sessionId", session.sessionId);
    AppTheme::setLook(this, Look::card);

    auto *tile = new QFrame(this);
    tile->setObjectName(QStringLiteral("deviceTile"));
    tile->setFixedSize(44, 44);
    AppTheme::setLook(tile, Look::tile);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new DeviceGlyph(DeviceGlyph::forPlatform(session.platform), c.primary, tile),
                          0, Qt::AlignCenter);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto *name = new ElidedLabel(session.deviceName, this);
    name->setObjectName(QStringLiteral("deviceName"));
    AppTypography::setRole(name, TextRole::bodyStrong);
    nameRow->addWidget(name);
    // The two badges are independent: a session with both flags gets both, in this order.
    if (session.current)
        nameRow->addWidget(deviceSessionCardBadge(QStringLiteral("当前设备"), Look::badge, QStringLiteral("currentBadge"), this));
    if (session.legacy)
        nameRow->addWidget(deviceSessionCardBadge(QStringLiteral("历史会话"), Look::warnBadge, QStringLiteral("legacyBadge"), this));
    nameRow->addStretch(1);
    auto *sub = new QLabel(subtitle(session), this);
    sub->setObjectName(QStringLiteral("deviceSubtitle"));
    // The subtitle can hold a platform name passed through as received, so it is kept from being
    // read as markup.
    sub->setTextFormat(Qt::PlainText);
    AppTypography::setRole(sub, TextRole::caption, TextTone::sub);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addLayout(nameRow);
    texts->addWidget(sub);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    row->addWidget(tile);
    row->addLayout(texts, 1);
    // The current session gets neither button nor spinner, whatever removing says.
    if (!session.current) {
        if (removing) {
            auto *spinner = new Spinner(18, 2, this);
            spinner->setObjectName(QStringLiteral("deviceRemoving"));
            spinner->setColor(c.danger);
            auto *holder = new QWidget(this);
            // As wide as the button it stands in for, so the texts beside it keep their width when
            // a rebuilt card shows the other one.
            holder->setFixedWidth(56);
            auto *holderLayout = new QHBoxLayout(holder);
            holderLayout->setContentsMargins(0, 0, 0, 0);
            holderLayout->addWidget(spinner, 0, Qt::AlignCenter);
            row->addWidget(holder);
        } else {
            auto *remove = new QPushButton(QStringLiteral("退出"), this);
            remove->setObjectName(QStringLiteral("deviceRemove"));
            remove->setCursor(Qt::PointingHandCursor);
            remove->setFixedWidth(56);
            AppTheme::setLook(remove, Look::dangerTextButton);
            AppTypography::setRole(remove, TextRole::bodySmall);
            connect(remove, &QPushButton::clicked, this, &DeviceSessionCard::removeRequested);
            row->addWidget(remove);
        }
    }
}

QString DeviceSessionCard::platformLabel(const QString &platform)
{
    // Tested first because DevicePlatform would hand back the raw word. It looks at the platform
    // text, not at the legacy flag that decides the badge.
    if (platform.toLower() == QLatin1String("legacy"))
        return QStringLiteral("旧版本客户端");
    return DevicePlatform::label(platform);
}

QString DeviceSessionCard::subtitle(const DeviceSessionInfo &session)
{
    QString text = platformLabel(session.platform);
    // Tests for presence, not for zero: a stored 0 would still be shown, as a date around the
    // start of 1970.
    if (session.lastActiveTime) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(*session.lastActiveTime).toLocalTime();
        // Month, day and hour carry no leading zero, minutes do.
        text += QStringLiteral(" · 最近使用 ") + local.toString(QStringLiteral("yyyy-M-d H:mm"));
    }
    return text;
}
#include "moc_device_session_card.cpp"
