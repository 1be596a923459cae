/*
 * Paints an activity's cover: an uploaded picture cropped to fill, or a gradient with a faint icon
 * and at most two lines of title. setActivity stores the activity and, when the source of the
 * picture has changed, starts an asynchronous load; the template is painted until an image
 * arrives. Each load takes a new m_loadGeneration number, and a result that comes back under an
 * older number is dropped.
 */
#include "ui/recruit/recruit_activity_cover.h"

#include "core/service/media_image_loader.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/svg_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>

namespace {
constexpr int recruitCoverInset = 18;
constexpr int recruitCoverIconSize = 116;
constexpr qreal recruitCoverLineHeight = 1.25;

// The pointer and the address are taken by value because they must outlive the suspension at
// co_await. The widget may be deleted during the load; the QPointer is then null and apply, which
// holds a plain this, is not called.
QCoro::Task<void> recruitCoverFetch(QPointer<RecruitActivityCover> cover, QString address,
                                    std::function<void(const QImage &)> apply)
{
    const QImage image = co_await MediaImageLoader::instance().load(address);
    if (cover)
        apply(image);
}
} // namespace

RecruitActivityCover::RecruitActivityCover(const RecruitActivity &activity, int height, qreal radius,
                                           bool showTitle, QWidget *parent)
    : QWidget(parent)
    , m_height(height)
    , m_radius(radius)
    , m_showTitle(showTitle)
{
    setObjectName(QStringLiteral("recruitActivityCover"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setActivity(activity);
}

// m_loadGeneration is 0 only before the first load, so the constructor's call reaches loadPicture
// even when the activity equals a default one. The comparison has to come before m_activity is
// overwritten.
void RecruitActivityCover::setActivity(const RecruitActivity &activity)
{
    // A live preview sets the activity on every keystroke: keep a picture that still applies.
    const bool samePicture = activity.coverType == m_activity.coverType && activity.coverUrl == m_activity.coverUrl
                             && m_loadGeneration > 0;
    m_activity = activity;
    if (!samePicture) {
        m_picture = QImage();
        loadPicture();
    }
    update();
}

QString RecruitActivityCover::templateId() const
{
    // The same lookup paintEvent uses, so this names the template drawn, whatever text the
    // activity holds.
    return recruitTemplateOf(m_activity.coverTemplate).id;
}

QString RecruitActivityCover::shownTitle() const
{
    if (!m_showTitle || showsPicture())
        return {};
    return m_activity.title.isEmpty() ? QStringLiteral("创建你的招生活动") : m_activity.title;
}

void RecruitActivityCover::loadPicture()
{
    // Raised before the early return, so a switch to a template also retires a load in progress:
    // with load 1 pending, the switch makes the number 2 and the result of load 1 is ignored.
    const int generation = ++m_loadGeneration;
    if (m_activity.coverType != 1 || m_activity.coverUrl.isEmpty())
        return;
    recruitCoverFetch(this, m_activity.coverUrl, [this, generation](const QImage &image) {
        // A later activity's picture is the one that counts.
        if (generation != m_loadGeneration)
            return;
        // A null image keeps showsPicture() false, so the template stays; the signal goes out
        // either way.
        m_picture = image;
        update();
        Q_EMIT pictureSettled();
    });
}

void RecruitActivityCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter.setClipPath(clip);

    if (showsPicture()) {
        // Cropped to fill, centred.
        const QSizeF scaled = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // The overhang is split evenly and cut by the clip path: a 400x400 picture in a 320x180
        // box scales to 320x320 and starts at y = 90 - 160 = -70, losing 70 at the top and at the
        // bottom.
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, m_picture);
        return;
    }

    const RecruitCoverTemplate &look = recruitTemplateOf(m_activity.coverTemplate);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, look.first);
    gradient.setColorAt(1, look.second);
    painter.fillRect(box, gradient);

    const QRectF inner = box.adjusted(recruitCoverInset, recruitCoverInset, -recruitCoverInset, -recruitCoverInset);
    painter.drawPixmap(inner.topLeft(),
                       SvgIcon::pixmap(look.icon, QSize(recruitCoverIconSize, recruitCoverIconSize),
                                       devicePixelRatioF(), AppTheme::onImage(int(255 * 0.16))));

    const QString title = shownTitle();
    if (title.isEmpty())
        return;
    const QFont font = AppTypography::font(TextRole::coverTitle, this->font());
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.height() * recruitCoverLineHeight;
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the next createLine(), which starts where this line ends.
        line.setLineWidth(inner.width());
        lines.append(line);
    }
    layout.endLayout();
    painter.setFont(font);
    painter.setPen(AppTheme::onImage());
    // The block sits on the bottom inset: with a bottom of 162 and a line height of 30, two lines
    // start at 102 and one at 132.
    qreal y = inner.bottom() - lines.size() * lineHeight;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text = title.mid(lines[i].textStart(), lines[i].textLength());
        const bool last = i == lines.size() - 1;
        // The wrapped line by itself fits and would get no ellipsis, so the whole rest of the
        // title is elided: with 30 characters and lines starting at 0 and 12, the second ending at
        // 24, the text from 12 on is cut.
        if (last && lines[i].textStart() + lines[i].textLength() < title.size())
            text = metrics.elidedText(title.mid(lines[i].textStart()), Qt::ElideRight, inner.width());
        painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         text.trimmed());
        y += lineHeight;
    }
}
#include "moc_recruit_activity_cover.cpp"
