/*
 * Lays out and paints the card a question is asked on: an upper column with badge, title line,
 * message and added bodies, over a row of buttons. The constructor sets up both parts, and callers
 * then fill in a title lead, bodies and buttons. The width follows from the parent and the height
 * from the width, because the labels wrap.
 */
#include "ui/dialog/app_dialog_card.h"

#include "ui/dialog/dialog_badge.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/drop_shadow.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int appDialogCardWidth = 308;
constexpr int appDialogCardSideMargin = 36;
} // namespace

AppDialogCard::AppDialogCard(std::optional<AppDialogType> badge, const QString &title, const QString &content,
                             QWidget *parent)
    : QWidget(parent)
    , m_upper(new QVBoxLayout)
    , m_titleRow(new QHBoxLayout)
    , m_buttons(new QHBoxLayout)
    , m_title(new QLabel(title, this))
    , m_content(new QLabel(content, this))
    , m_maxWidth(appDialogCardWidth)
{
    setObjectName(QStringLiteral("appDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_upper->setContentsMargins(22, 24, 22, 16);
    m_upper->setSpacing(0);
    if (badge) {
        m_upper->addWidget(new DialogBadge(*badge, this), 0, Qt::AlignLeft);
        m_upper->addSpacing(16);
    }
    m_title->setObjectName(QStringLiteral("appDialogTitle"));
    // Titles and messages are shown literally, markup characters included.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    AppTypography::setRole(m_title, TextRole::alertTitle);
    m_titleRow->setSpacing(10);
    m_titleRow->addWidget(m_title, 1);
    m_upper->addLayout(m_titleRow);
    m_upper->addSpacing(8);
    m_content->setObjectName(QStringLiteral("appDialogContent"));
    m_content->setTextFormat(Qt::PlainText);
    m_content->setWordWrap(true);
    // Hidden when empty, so it takes no line; the 8 px gap above it stays.
    m_content->setVisible(!content.isEmpty());
    AppTypography::setRole(m_content, TextRole::caption, TextTone::sub);
    m_upper->addWidget(m_content);
    outer->addLayout(m_upper);

    m_buttons->setContentsMargins(16, 0, 16, 20);
    m_buttons->setSpacing(10);
    outer->addLayout(m_buttons);

    // The corner radius matches the rounding in paintEvent; change both together.
    DropShadow::set(this, {.blurRadius = 60, .offset = QPoint(0, 24), .cornerRadius = 20, .color = QColor::fromRgba(0x47000000)});
}

void AppDialogCard::setTitleLead(QWidget *lead)
{
    m_titleRow->insertWidget(0, lead);
}

void AppDialogCard::addBody(QWidget *body)
{
    // Each body brings its own gap, so several stack below the message in call order.
    m_upper->addSpacing(14);
    m_upper->addWidget(body);
}

void AppDialogCard::addBody(QLayout *body)
{
    m_upper->addSpacing(14);
    m_upper->addLayout(body);
}

QPushButton *AppDialogCard::addButton(const QString &text, AppDialogBtn look, const QString &objectName)
{
    QPushButton *button = nullptr;
    // Every AppDialogBtn value needs a case: without one, button stays null and the setProperty
    // below would dereference it.
    switch (look) {
    case AppDialogBtn::primary: button = addButton(text, Look::alertPrimaryButton, objectName); break;
    case AppDialogBtn::danger: button = addButton(text, Look::alertDangerFillButton, objectName); break;
    case AppDialogBtn::plain: button = addButton(text, Look::alertPlainButton, objectName); break;
    }
    button->setProperty("look", int(look));
    return button;
}

QPushButton *AppDialogCard::addButton(const QString &text, Look look, const QString &objectName)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(button, look);
    AppTypography::setRole(button, TextRole::bodyStrong);
    if (look == Look::alertPrimaryButton || look == Look::alertWarnButton) {
        auto *shadow = new QGraphicsDropShadowEffect(button);
        // The light theme's primary and warn at a quarter strength, in both themes.
        shadow->setColor(QColor::fromRgba(look == Look::alertPrimaryButton ? 0x402563EB : 0x40C77B22));
        shadow->setOffset(0, 6);
        shadow->setBlurRadius(16);
        button->setGraphicsEffect(shadow);
    }
    // Equal stretch shares the row: at 308 px, less 32 of margins and a 10 px gap, two buttons get
    // 133 each if their texts fit.
    m_buttons->addWidget(button, 1);
    return button;
}

// Leaves 36 px free on both sides of the parent, down to a width of 1 px. In a parent 360 wide the
// card is 288; in one 500 wide, 428 would fit and the usual maximum of 308 holds. The height is
// then asked of the layout for just that width, since wrapped labels grow taller as it narrows.
QSize AppDialogCard::sizeHint() const
{
    int width = m_maxWidth;
    if (parentWidget())
        width = qBound(1, parentWidget()->width() - 2 * appDialogCardSideMargin, m_maxWidth);
    return QSize(width, layout()->heightForWidth(width));
}

void AppDialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(path, AppThemeColors::current().surface);
}
#include "moc_app_dialog_card.cpp"
