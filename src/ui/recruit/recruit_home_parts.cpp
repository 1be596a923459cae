/*
 * Supplies the drawn building blocks of the recruiting screens: a gradient fill, an icon path, an
 * outlined button, a tappable tool card, a gradient card and a numbered step row. The tool card is
 * put together from labels over a painted background, whereas the step row has no child widgets
 * and paints its circles, texts and chevrons itself. Painted surfaces look up their theme colours
 * at each paint, but icons and style sheets keep the colours they were created with.
 */
#include "ui/recruit/recruit_home_parts.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr qreal recruitToolCardRadius = 14;
constexpr int recruitToolIconTile = 44;
// The circle size is used by both sizeHint() and paintEvent() of the step row, so a change here
// moves the labels and the row's height together.
constexpr int recruitStepCircle = 24;
constexpr int recruitStepChevron = 14;
} // namespace

// Must be called from the widget's own paintEvent(), since a QPainter can't be opened on a widget
// outside of it. Only the rounded shape is filled, so the corners show whatever lies behind. The
// blend runs from top left to bottom right.
void RecruitHomeParts::paintRecruitGradient(QWidget *widget, qreal radius, const QColor &first, const QColor &second)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(widget->rect());
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    painter.fillPath(shape, gradient);
}

// Takes the bare name: "chevron" gives ":/recruit/images/chevron.svg".
QString RecruitHomeParts::recruitIconPath(const QString &name)
{
    return QStringLiteral(":/recruit/images/") + name + QStringLiteral(".svg");
}

QPushButton *RecruitHomeParts::outlinedButton(const QString &text, const QString &icon, QWidget *parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setIcon(QIcon(SvgIcon::pixmap(recruitIconPath(icon), QSize(18, 18), 2.0, c.primary)));
    button->setIconSize(QSize(18, 18));
    AppTypography::setRole(button, TextRole::bodyStrong, TextTone::accent);
    // %1 serves as both text and border colour. The values are fixed when the button is made, so
    // new theme colours need a new button.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                         " border-radius: 12px; padding: 0 12px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %3; }")
                              .arg(SheetParts::css(c.primary), SheetParts::css(c.primarySoft),
                                   SheetParts::css(AppTheme::focusRing(AppTheme::isDark()))));
    return button;
}

RecruitToolCard::RecruitToolCard(const QString &icon, const QColor &tint, const QString &title,
                                 const QString &description, QWidget *parent)
    : TapArea(parent)
    , m_title(title)
    , m_badge(new QLabel)
    , m_tint(tint)
{
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);

    auto *iconLabel = new QLabel;
    iconLabel->setFixedSize(recruitToolIconTile, recruitToolIconTile);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(icon), QSize(24, 24), devicePixelRatioF(), tint));
    // The tile behind the icon is the same tint at 14 percent opacity, so a caller picks only one
    // colour.
    QColor soft = tint;
    soft.setAlphaF(0.14);
    iconLabel->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(AppTheme::cssColor(soft)));
    row->addWidget(iconLabel, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // This stretch and its twin after the description centre the texts vertically when the card is
    // made taller than they need.
    texts->addStretch(1);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *titleLabel = new QLabel(title);
    // Plain text keeps a title with angle brackets from being read as markup; the badge and
    // description do the same.
    titleLabel->setTextFormat(Qt::PlainText);
    AppTypography::setRole(titleLabel, TextRole::bodyStrong, TextTone::primary);
    titleRow->addWidget(titleLabel);
    m_badge->setObjectName(QStringLiteral("recruitToolBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    AppTheme::setLook(m_badge, Look::warnBadge);
    AppTypography::setRole(m_badge, TextRole::badge);
    // An explicit hide also holds when the card itself is shown later, so the badge stays away
    // until setBadge() gets a text.
    m_badge->hide();
    m_badge->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto *descriptionLabel = new QLabel(description);
    descriptionLabel->setTextFormat(Qt::PlainText);
    descriptionLabel->setWordWrap(true);
    AppTypography::setRole(descriptionLabel, TextRole::caption, TextTone::sub);
    texts->addWidget(descriptionLabel);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto *chevron = new QLabel;
    chevron->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("chevron")), QSize(18, 18),
                                       devicePixelRatioF(), AppThemeColors::current().textMute));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // Has to run after every label is in the layout, because only then are they children of the
    // card. Mouse events then pass through the labels to the card, which handles the tap as a
    // whole.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Keeps the spoken name in step with the picture: title "招生线索" with badge "3 待跟进" is read as
// "招生线索，3 待跟进". An empty badge hides the label and restores the bare title.
void RecruitToolCard::setBadge(const QString &badge)
{
    m_badge->setText(badge);
    m_badge->setVisible(!badge.isEmpty());
    setAccessibleName(badge.isEmpty() ? m_title : m_title + QStringLiteral("，") + badge);
}

QString RecruitToolCard::badge() const
{
    // isHidden() reports the explicit state set by setBadge(). isVisible() would be false for a
    // set badge as long as the card's window isn't shown.
    return m_badge->isHidden() ? QString() : m_badge->text();
}

void RecruitToolCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on whole pixels: at width 200 the box runs
    // from 0.5 to 199.5 and the line covers 0 to 1 and 199 to 200.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, recruitToolCardRadius, recruitToolCardRadius);
    painter.fillPath(shape, c.surface);
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(shape);
    // Comes after the fill and border, which would otherwise cover it.
    paintInteraction(painter, box, recruitToolCardRadius, c.textPrimary);
}

RecruitGradientCard::RecruitGradientCard(qreal radius, const QColor &first, const QColor &second, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_first(first)
    , m_second(second)
{
}

void RecruitGradientCard::paintEvent(QPaintEvent *)
{
    RecruitHomeParts::paintRecruitGradient(this, m_radius, m_first, m_second);
}

RecruitStepRow::RecruitStepRow(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
{
    setObjectName(QStringLiteral("recruitStepRow"));
    // The labels are only painted, so assistive tools would find no text here without this joined
    // name.
    setAccessibleName(labels.join(QStringLiteral("，")));
    // The row grows sideways, but its height stays at what sizeHint() asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RecruitStepRow::sizeHint() const
{
    const QFontMetrics metrics(AppTypography::font(TextRole::caption, font()));
    return QSize(480, recruitStepCircle + 8 + metrics.height());
}

void RecruitStepRow::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(m_labels.size());
    // The chevrons' widths come off first and the rest is split evenly. At width 480 with 4 labels
    // that is (480 - 3 * 14) / 4 = 109.5, so the second cell starts at 109.5 + 14 = 123.5.
    const qreal cell = (width() - (count - 1) * recruitStepChevron) / qreal(count);
    const QFont base = AppTypography::font(TextRole::caption, font());
    const QFont numberFont = AppTypography::font(TextRole::smallStrong, font());
    const QPixmap chevron = SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("chevron")),
                                            QSize(recruitStepChevron, recruitStepChevron), devicePixelRatioF(), c.textMute);
    for (int i = 0; i < count; ++i) {
        const qreal left = i * (cell + recruitStepChevron);
        // Centred in its cell: with the numbers above, the first circle starts at (109.5 - 24) / 2
        // = 42.75.
        const QRectF circle(left + (cell - recruitStepCircle) / 2, 0, recruitStepCircle, recruitStepCircle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.primarySoft);
        painter.drawEllipse(circle);
        painter.setFont(numberFont);
        painter.setPen(c.primary);
        painter.drawText(circle, Qt::AlignCenter, QString::number(i + 1));

        // One line: the label's size comes down until it fits its cell.
        QFont labelFont = base;
        // Leaves one pixel free on each side and stays at least 1 in a very narrow row. Each label
        // starts again from the base font, so a long one doesn't shrink its neighbours. Shrinking
        // stops at 9 pixels, and elidedText() below cuts what still doesn't fit.
        const qreal room = std::max<qreal>(cell - 2, 1);
        while (labelFont.pixelSize() > 9 && QFontMetricsF(labelFont).horizontalAdvance(m_labels[i]) > room)
            labelFont.setPixelSize(labelFont.pixelSize() - 1);
        painter.setFont(labelFont);
        painter.setPen(c.textPrimary);
        const QRectF text(left, recruitStepCircle + 8, cell, height() - recruitStepCircle - 8);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetricsF(labelFont).elidedText(m_labels[i], Qt::ElideRight, room));
        // Chevrons stand only between steps, so the last step gets none. Its top is (24 - 14) / 2
        // = 5, level with the middle of the circles.
        if (i + 1 < count)
            painter.drawPixmap(QPointF(left + cell, (recruitStepCircle - recruitStepChevron) / 2.0), chevron);
    }
}
#include "moc_recruit_home_parts.cpp"
