/*
 * Lays out a page's top bar in one row: back button, title over an optional subtitle, and an area
 * for actions. The bar does not navigate; a click on the back button is passed on as
 * backRequested, and the owner decides what follows. Colours drawn into the icon have to be
 * renewed when the theme changes.
 */
#include "ui/widgets/app_bar.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/theme_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int appBarBarHeight = 52;

// Draws a chevron pointing left. The pixmap has 40 by 40 pixels at ratio 2, so the points are
// given in a 20 by 20 space and the icon stays sharp on dense screens. The ratio is set before the
// painter opens, since the painter takes its scale from it.
QIcon backIcon(const QColor &color)
{
    QPixmap pixmap(QSize(20, 20) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF{{12.5, 4}, {6.5, 10}, {12.5, 16}});
    return QIcon(pixmap);
}
} // namespace

AppBar::AppBar(const QString &title, QWidget *parent)
    : BarSurface(parent)
    , m_back(new QPushButton(this))
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(this))
    , m_actions(new QWidget(this))
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(appBarBarHeight);
    m_back->setObjectName(QStringLiteral("appBarBack"));
    AppTheme::setLook(m_back, Look::textButton);
    m_back->setIcon(backIcon(AppThemeColors::current().textPrimary));
    // The colour is baked into the pixmap, so a new theme needs a new icon.
    ThemeChange::follow(this, [this] { m_back->setIcon(backIcon(AppThemeColors::current().textPrimary)); });
    m_back->setIconSize(QSize(20, 20));
    m_back->setCursor(Qt::PointingHandCursor);
    // Fills the height left by the margins: 52 - 4 - 4 = 44.
    m_back->setFixedSize(44, 44);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    AppTypography::setRole(m_title, TextRole::barTitle);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle->setObjectName(QStringLiteral("appBarSubtitle"));
    AppTypography::setRole(m_subtitle, TextRole::small, TextTone::mute);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->hide();
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    // As wide as the back button, so the title stays near the middle when there are no actions;
    // wider actions push it to the left.
    m_actions->setMinimumWidth(44);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 12, 4);
    layout->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    // The stretches above and below keep the text centred vertically, with or without the
    // subtitle, which takes no room while hidden.
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch();
    layout->addLayout(titles, 1);
    layout->addWidget(m_actions);
    connect(m_back, &QPushButton::clicked, this, &AppBar::backRequested);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void AppBar::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

// The layout makes the action a child of the action area, so a widget without a parent may be
// passed in.
void AppBar::addAction(QWidget *action)
{
    m_actions->layout()->addWidget(action);
}
#include "moc_app_bar.cpp"
