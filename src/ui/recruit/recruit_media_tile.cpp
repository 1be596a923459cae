/*
 * Draws the square tiles of a media grid: one for an existing picture or video, one for adding
 * another. A media tile starts with a placeholder over a slate ground; for a picture it then loads
 * the image asynchronously and either paints it or switches to a failure placeholder. Badge,
 * delete button and placeholder are child widgets placed by hand in resizeEvent, while the picture
 * itself is painted beneath them. The add tile is painted entirely by hand on top of TapArea.
 */
#include "ui/recruit/recruit_media_tile.h"

#include "core/bean/recruit/recruit_values.h"
#include "core/service/media_image_loader.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_page_parts.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr qreal mediaTileRadius = 10;
const QColor mediaTileSlate = QColor::fromRgba(0xFF334155);
const QColor mediaTileApproved = QColor::fromRgba(0xFF15803D);
const QColor mediaTileRejected = QColor::fromRgba(0xFFDC2626);
const QColor mediaTileReviewing = QColor::fromRgba(0xFFB45309);

// Statuses other than 1 and 2 share the reviewing colour, so an unknown value also shows as under
// review. The inks are fixed because the badge ground is nearly white in either theme.
QColor mediaTileBadgeInk(qint64 auditStatus)
{
    switch (auditStatus) {
    case 1: return mediaTileApproved;
    case 2: return mediaTileRejected;
    default: return mediaTileReviewing;
    }
}
} // namespace

// Children are positioned in resizeEvent, not by a layout on the tile. The placeholder's icon and
// text get their parent from its column layout, and the badge, made without one, is attached
// below.
RecruitMediaTile::RecruitMediaTile(const RecruitTeacherMedia &media, QWidget *parent)
    : QWidget(parent)
    , m_media(media)
    , m_placeholder(new QWidget(this))
    , m_placeholderIcon(new QLabel)
    , m_placeholderText(RecruitUi::label(QString(), TextRole::small, TextTone::onImage))
    , m_badge(RecruitUi::label(RecruitValues::auditStatusLabel(media.auditStatus), TextRole::badge, TextTone::primary))
    , m_delete(new QPushButton(this))
{
    setObjectName(QStringLiteral("recruitMediaTile"));
    // The placeholder covers the whole tile, so without this it would take the mouse events meant
    // for the tile.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(m_placeholder);
    column->setSpacing(6);
    column->addStretch(1);
    column->addWidget(m_placeholderIcon, 0, Qt::AlignHCenter);
    m_placeholderText->setObjectName(QStringLiteral("recruitMediaPlaceholderText"));
    m_placeholderText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_placeholderText);
    column->addStretch(1);

    m_badge->setParent(this);
    m_badge->setObjectName(QStringLiteral("recruitMediaBadge"));
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(255, 255, 255, 240); border-radius: 6px;"
                                          " padding: 2px 6px; }")
                               .arg(SheetParts::css(mediaTileBadgeInk(media.auditStatus))));

    m_delete->setObjectName(QStringLiteral("recruitMediaDelete"));
    m_delete->setToolTip(QStringLiteral("删除"));
    m_delete->setAccessibleName(QStringLiteral("删除"));
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setFixedSize(26, 26);
    m_delete->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("close")), QSize(14, 14), 2.0,
                                            Qt::white)));
    m_delete->setIconSize(QSize(14, 14));
    m_delete->setStyleSheet(QStringLiteral("QPushButton { background: rgba(15, 23, 42, 190); border: none; border-radius: 13px; }"
                                           "QPushButton:hover { background: rgba(15, 23, 42, 240); }"
                                           "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid #FFFFFF; }"));
    connect(m_delete, &QPushButton::clicked, this, &RecruitMediaTile::deleteRequested);

    // Type 0 is loaded as a picture; other types are shown as video with their length, so 12
    // seconds reads "12秒视频", and no image is fetched for them.
    if (media.mediaType == 0) {
        // Must come before loadImage: a load that finishes at once hides the placeholder, and
        // showing it afterwards would cover the picture.
        showPlaceholder(QStringLiteral("picture"), QString());
        loadImage();
    } else {
        showPlaceholder(QStringLiteral("play"), QString::number(media.durationSeconds) + QStringLiteral("秒视频"));
    }
}

// isVisible also depends on the parents, so this is empty while the tile itself isn't on screen,
// as well as once the picture has loaded or while it is loading.
QString RecruitMediaTile::placeholderText() const
{
    return m_placeholder->isVisible() ? m_placeholderText->text() : QString();
}

// Used for the starting state and again after a failed load. An empty text hides its label, so
// that the icon alone sits in the middle.
void RecruitMediaTile::showPlaceholder(const QString &icon, const QString &text)
{
    m_placeholderIcon->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(icon), QSize(28, 28), 2.0, Qt::white));
    m_placeholderText->setText(text);
    m_placeholderText->setVisible(!text.isEmpty());
    m_placeholder->show();
}

// The tile can be deleted while the picture loads, so after the wait its members are touched
// through the QPointer only once it has been checked. A null image means the load failed and
// leaves m_image null, so hasImage() stays false.
QCoro::Task<void> RecruitMediaTile::loadImage()
{
    QPointer<RecruitMediaTile> self(this);
    QString address = m_media.mediaUrl;
    const QImage image = co_await MediaImageLoader::instance().load(std::move(address));
    if (!self)
        co_return;
    if (image.isNull()) {
        self->showPlaceholder(QStringLiteral("broken_image"), QStringLiteral("图片加载失败"));
        co_return;
    }
    self->m_image = image;
    self->m_placeholder->hide();
    self->update();
}

// Keeps the badge 6px from the bottom left and the delete button 6px from the top right: on a
// 100px wide tile the button's left edge is at 100 - 26 - 6 = 68. The badge is sized first because
// its position depends on its height.
void RecruitMediaTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_placeholder->setGeometry(rect());
    m_badge->adjustSize();
    m_badge->move(6, height() - m_badge->height() - 6);
    m_delete->move(width() - m_delete->width() - 6, 6);
    // Keeps both above the placeholder, which fills the same area.
    m_badge->raise();
    m_delete->raise();
}

void RecruitMediaTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), mediaTileRadius, mediaTileRadius);
    painter.setClipPath(shape);
    // Returning here also keeps the divisions by the image's width and height below from meeting a
    // zero.
    if (m_image.isNull()) {
        painter.fillRect(rect(), mediaTileSlate);
        return;
    }
    // Cropped to fill the square.
    const QSizeF target = QSizeF(size()) * devicePixelRatioF();
    // The larger ratio makes the picture cover the tile in both directions, and the excess is cut
    // equally from both sides. For a 100x100 tile at pixel ratio 1 and a 400x200 image, scale is
    // max(0.25, 0.5) = 0.5, the source is 200x200, and it starts at x = 100, y = 0.
    const qreal scale = std::max(target.width() / m_image.width(), target.height() / m_image.height());
    const QSizeF source(target.width() / scale, target.height() / scale);
    const QRectF from((m_image.width() - source.width()) / 2, (m_image.height() - source.height()) / 2, source.width(),
                      source.height());
    painter.drawImage(QRectF(rect()), m_image, from);
}

// The text is painted rather than held in a label, so it is given as the accessible name for
// screen readers.
RecruitMediaAddTile::RecruitMediaAddTile(const QString &icon, const QString &text, QWidget *parent)
    : TapArea(parent)
    , m_icon(icon)
    , m_text(text)
{
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
}

// Reads the theme colours on each paint, so a repaint after a theme change picks up the new ones.
void RecruitMediaAddTile::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5px pen reaches 0.75px outside the path, so a 1px inset keeps the dashes from being
    // cut off at the edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, mediaTileRadius, mediaTileRadius);
    painter.fillPath(shape, c.surface2);
    QPen dashed(c.border, 1.5, Qt::DashLine);
    painter.setPen(dashed);
    painter.drawPath(shape);
    // Drawn after the ground and border but before the icon and text, so that the feedback doesn't
    // cover them.
    paintInteraction(painter, box, mediaTileRadius, c.primarySoft);

    const QFont font = AppTypography::font(TextRole::caption);
    const int textHeight = QFontMetrics(font).height();
    const int icon = 28;
    // Centres icon, gap and text as one block: with height 100 and textHeight 16, top is (100 - 28
    // - 6 - 16) / 2 = 25, and the text starts at 25 + 28 + 6 = 59.
    const qreal top = (height() - icon - 6 - textHeight) / 2.0;
    painter.drawPixmap(QPointF((width() - icon) / 2.0, top),
                       SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(m_icon), QSize(icon, icon), devicePixelRatioF(),
                                       c.primary));
    painter.setFont(font);
    painter.setPen(c.textSub);
    painter.drawText(QRectF(4, top + icon + 6, width() - 8, textHeight), Qt::AlignCenter, m_text);
}
#include "moc_recruit_media_tile.cpp"
