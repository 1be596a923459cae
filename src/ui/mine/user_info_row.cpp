/*
 * Paints one row of fixed height by hand: an icon tile and label from the left, then at the right
 * either a text value or a child widget. The action flag given at construction decides whether the
 * row takes focus and whether the interaction background and the chevron are painted. A new value
 * is only stored and a repaint scheduled, while a trailing widget is a real child that the row
 * positions itself, having no layout.
 */
#include "ui/mine/user_info_row.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/svg_icon.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int userInfoRowHeight = 56;
constexpr int userInfoRowEdge = 16;
constexpr int userInfoRowTile = 32;
constexpr int userInfoRowIcon = 18;
constexpr int userInfoRowChevron = 16;
constexpr int userInfoRowGap = 12;
} // namespace

UserInfoRow::UserInfoRow(const QString &name, const QString &icon, const QString &label, bool hasAction,
                         QWidget *parent)
    : TapArea(parent)
    , m_icon(icon)
    , m_label(label)
    , m_hasAction(hasAction)
{
    setObjectName(name);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (hasAction) {
        setCursor(Qt::PointingHandCursor);
    } else {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void UserInfoRow::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    setToolTip(value);
    // Screen readers get the text as painted, so an empty value is announced as "-", while the
    // tooltip takes the raw value and stays empty.
    setAccessibleDescription(shownValue());
    update();
}

QString UserInfoRow::shownValue() const
{
    return m_value.isEmpty() ? QStringLiteral("-") : m_value;
}

void UserInfoRow::setTrailing(QWidget *trailing)
{
    m_trailing = trailing;
    // Reparenting hides a widget, which is why show() is called explicitly once it has its place.
    // The pointer must not be null here.
    trailing->setParent(this);
    // A row without an action lets mouse events through; its trailing widget still takes them.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    placeTrailing();
    trailing->show();
}

QSize UserInfoRow::sizeHint() const
{
    return QSize(360, userInfoRowHeight);
}

QSize UserInfoRow::minimumSizeHint() const
{
    return QSize(200, userInfoRowHeight);
}

void UserInfoRow::resizeEvent(QResizeEvent *event)
{
    TapArea::resizeEvent(event);
    placeTrailing();
}

bool UserInfoRow::event(QEvent *event)
{
    // A child posts LayoutRequest to a parent without a layout when its size hint changes, for
    // instance after a new text. Without this the widget would keep its old size and position
    // until the row is resized.
    if (event->type() == QEvent::LayoutRequest)
        placeTrailing();
    return TapArea::event(event);
}

void UserInfoRow::placeTrailing()
{
    if (!m_trailing)
        return;
    const QSize size = m_trailing->sizeHint();
    // Right-aligned and centred: in a 360 x 56 row an 80 x 28 widget lands at x = 360 - 16 - 80 =
    // 264 and y = 14.
    m_trailing->setGeometry(width() - userInfoRowEdge - size.width(), (height() - size.height()) / 2,
                            size.width(), size.height());
}

void UserInfoRow::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hasAction)
        paintInteraction(painter, QRectF(rect()).adjusted(4, 2, -4, -2), 10, c.textPrimary);

    const QRectF tile(userInfoRowEdge, (height() - userInfoRowTile) / 2.0, userInfoRowTile, userInfoRowTile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    painter.fillPath(tilePath, c.primarySoft);
    const QPixmap icon = SvgIcon::pixmap(m_icon, QSize(userInfoRowIcon, userInfoRowIcon), devicePixelRatioF(), c.primaryInk);
    painter.drawPixmap(QPointF(tile.center().x() - userInfoRowIcon / 2.0, tile.center().y() - userInfoRowIcon / 2.0), icon);

    const QFont labelFont = AppTypography::font(TextRole::body, font());
    // QRectF::right() is x plus width, so the tile ends at 16 + 32 = 48 and the label starts at
    // 60.
    const int labelLeft = int(tile.right()) + userInfoRowGap;
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(m_label);
    painter.setFont(labelFont);
    painter.setPen(c.textPrimary);
    painter.drawText(QRect(labelLeft, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    if (m_trailing)
        return;

    int right = width() - userInfoRowEdge;
    if (m_hasAction) {
        const QPixmap chevron = SvgIcon::pixmap(QStringLiteral(":/mine/images/chevron.svg"),
                                                QSize(userInfoRowChevron, userInfoRowChevron), devicePixelRatioF(), c.textMute);
        right -= userInfoRowChevron;
        painter.drawPixmap(right, (height() - userInfoRowChevron) / 2, chevron);
        right -= 4;
    }
    const QFont valueFont = AppTypography::font(TextRole::body, font());
    // The value gets what the label leaves over. In a 360 wide row with a chevron, right is 360 -
    // 16 - 16 - 4 = 324; a label 60 wide puts left at 144, so 180 remain. The max() below keeps
    // the width from going negative in a narrow row.
    const int left = labelLeft + labelWidth + 2 * userInfoRowGap;
    const QRect valueRect(left, 0, std::max(0, right - left), height());
    painter.setFont(valueFont);
    painter.setPen(c.textSub);
    painter.drawText(valueRect, Qt::AlignVCenter | Qt::AlignRight,
                     QFontMetrics(valueFont).elidedText(shownValue(), Qt::ElideRight, valueRect.width()));
}
#include "moc_user_info_row.cpp"
