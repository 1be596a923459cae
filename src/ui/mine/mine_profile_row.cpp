/*
 * Shows the account as an avatar child widget beside two lines of text and a chevron that are
 * painted directly. setAccount picks the displayed name and passes the picture to the avatar.
 * Painting and the tooltip both take their space from textArea, which starts at the avatar's right
 * edge, so the avatar has to be placed first.
 */
#include "ui/mine/mine_profile_row.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/svg_icon.h"

#include <QPainter>

namespace {
constexpr int mineProfileRowRowHeight = 88;
constexpr int mineProfileRowChevronSize = 18;
constexpr int nameSize = 20;
constexpr int subtitleSize = 13;
} // namespace

MineProfileRow::MineProfileRow(QWidget *parent)
    : TapArea(parent)
    , m_avatar(new AvatarView(avatarDiameter, this))
    , m_subtitle(L()->minePersonalTeacher())
{
    setObjectName(QStringLiteral("mine_profile_row"));
    setMinimumHeight(mineProfileRowRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts in the signed-out state, so the row has a name and an avatar before any account is
    // set.
    setAccount({}, {}, true);
}

QSize MineProfileRow::sizeHint() const
{
    return QSize(360, mineProfileRowRowHeight);
}

// Being signed out wins over any name passed in. The display name is chosen before updateToolTip,
// which measures it.
void MineProfileRow::setAccount(const QString &name, const QString &avatarUrl, bool signedIn)
{
    // Signed out the row invites the sign-in; an account without a nickname is still the tutor's.
    m_displayName = !signedIn ? L()->mineLogin() : name.isEmpty() ? L()->commonTeacher() : name;
    m_avatar->setSource(avatarUrl, signedIn ? AvatarView::initialOf(name) : QString());
    setAccessibleName(m_displayName);
    updateToolTip();
    update();
}

QFont MineProfileRow::nameFont() const
{
    QFont name = font();
    name.setPixelSize(nameSize);
    name.setWeight(QFont::Bold);
    return name;
}

// Depends on both the name and the row's width, so setAccount and resizeEvent each call it.
void MineProfileRow::updateToolTip()
{
    // The whole name where the row has to cut it.
    const bool cut = QFontMetrics(nameFont()).horizontalAdvance(m_displayName) > textArea().width();
    setToolTip(cut ? m_displayName : QString());
}

void MineProfileRow::resizeEvent(QResizeEvent *event)
{
    TapArea::resizeEvent(event);
    // Moved before the tooltip is updated, because textArea measures from the avatar's position.
    m_avatar->move(4, (height() - m_avatar->height()) / 2);
    updateToolTip();
}

QRect MineProfileRow::textArea() const
{
    // QRect::right() is the last pixel inside. For an avatar 64 wide at x 4 it is 67, so the text
    // starts at 79; a row 360 wide then leaves 243 px.
    const int left = m_avatar->geometry().right() + 12;
    return QRect(left, 0, std::max(0, width() - left - mineProfileRowChevronSize - 20), height());
}

void MineProfileRow::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInteraction(painter, QRectF(rect()), 12, c.textPrimary);

    const QRect area = textArea();
    const QFont name = nameFont();
    QFont subFont = font();
    subFont.setPixelSize(subtitleSize);
    const QFontMetrics nameMetrics(name);
    const QFontMetrics subMetrics(subFont);
    const int gap = 4;
    // Centres the two lines as one block: in a row 88 high, line heights of 24 and 16 with the gap
    // give a top of 22.
    const int top = (height() - nameMetrics.height() - gap - subMetrics.height()) / 2;

    painter.setFont(name);
    painter.setPen(c.textPrimary);
    painter.drawText(QRect(area.left(), top, area.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_displayName, Qt::ElideRight, area.width()));
    painter.setFont(subFont);
    painter.setPen(c.textSub);
    painter.drawText(QRect(area.left(), top + nameMetrics.height() + gap, area.width(), subMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);

    const QPixmap chevron = SvgIcon::pixmap(QStringLiteral(":/mine/images/chevron.svg"),
                                            QSize(mineProfileRowChevronSize, mineProfileRowChevronSize), devicePixelRatioF(), c.textMute);
    painter.drawPixmap(width() - mineProfileRowChevronSize - 8, (height() - mineProfileRowChevronSize) / 2, chevron);
}
#include "moc_mine_profile_row.cpp"
