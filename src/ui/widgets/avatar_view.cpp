/*
 * Paints a round avatar from whatever is at hand: the picture, a spinner, a neutral figure or an
 * initial. setSource records the address and initial and, for a new address, startLoad takes the
 * picture from the cache or leaves it to the fetch coroutine. Each startLoad gets a number, and
 * fetch applies its result only while that number is the newest. paintEvent reads the resulting
 * fields and changes none, so each change to them is followed by update().
 */
#include "ui/widgets/avatar_view.h"

#include "core/service/avatar_cache.h"
#include "ui/theme/app_theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QVariantAnimation>

namespace {
// Margin on each side of the circle, which leaves room for the shadow: a diameter of 40 makes a
// widget of 48.
constexpr int avatarViewShadowRoom = 4;
}

AvatarView::AvatarView(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_initial(QStringLiteral("?"))
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("avatar"));
    setFixedSize(sizeHint());
    // Clicks pass through to the widget beneath, such as a row that holds the avatar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    // Runs until stopped; each step stores the angle for paintEvent.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toInt();
        update();
    });
}

QSize AvatarView::sizeHint() const
{
    return QSize(m_diameter + 2 * avatarViewShadowRoom, m_diameter + 2 * avatarViewShadowRoom);
}

void AvatarView::setLook(const Look &look)
{
    m_look = look;
    update();
}

QString AvatarView::initialOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // Cuts at a grapheme boundary, so a letter with a combining accent or an emoji of several code
    // units stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1);
}

void AvatarView::setSource(const QString &address, const QString &initial)
{
    m_initial = initial;
    // The same address again keeps its picture or running load and changes only the initial. For a
    // new one the old picture goes at once, so it never stands beside the new name.
    if (address != m_address) {
        m_address = address;
        m_image = QImage();
        if (!address.isEmpty())
            startLoad(address);
        else
            m_loading = false;
    }
    // Decided after startLoad, because a cache hit has already cleared m_loading and needs no
    // spinner.
    m_loading ? m_spin->start() : m_spin->stop();
    update();
}

void AvatarView::startLoad(const QString &address)
{
    // Counted before the cache is asked, so that a hit also outdates a fetch still running;
    // otherwise the older picture would replace it.
    const quint64 generation = ++m_generation;
    if (QImage hit = AvatarCache::instance().cached(address); !hit.isNull()) {
        m_image = hit;
        m_loading = false;
        return;
    }
    m_loading = true;
    fetch(address, generation);
}

// Takes the address by value, since the caller's string may be gone once the coroutine suspends.
// After the wait, self is tested before any member is touched. A null image is stored like any
// other, and paintEvent then falls back to the initial.
QCoro::Task<void> AvatarView::fetch(QString address, quint64 generation)
{
    QPointer<AvatarView> self(this);
    const QImage image = co_await AvatarCache::instance().load(std::move(address));
    // A later address, or a closed screen, takes no part in an older load.
    if (!self || generation != m_generation)
        co_return;
    m_image = image;
    m_loading = false;
    m_spin->stop();
    update();
}

void AvatarView::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(avatarViewShadowRoom, avatarViewShadowRoom, m_diameter, m_diameter);

    // A soft shadow: a few widening, fading rings below the circle.
    QColor shadow = colors.shadow;
    // Each ring grows by i and sits 2 lower: for i = 1 it reaches 1 past the sides and 3 past the
    // bottom. The rings overlap, so the shade is strongest near the circle. Without a shadow the
    // loop starts at 0 and does not run.
    for (int i = m_look.shadow ? 3 : 0; i >= 1; --i) {
        shadow.setAlphaF(0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(circle.adjusted(-i, -i + 2, i, i + 2));
    }

    QPainterPath clip;
    clip.addEllipse(circle);
    // Painted under the picture as well, so it shows through transparent parts.
    painter.fillPath(clip, m_look.fill.isValid() ? m_look.fill : colors.primary);
    // Over the picture too, so it keeps its outline.
    const auto drawRing = [&] {
        if (m_look.ringWidth <= 0)
            return;
        // A pen is centred on its path, so half the width is taken off to keep the stroke inside
        // the circle: a ring of 2 is inset by 1.
        const qreal inset = m_look.ringWidth / 2;
        painter.setPen(QPen(m_look.ring, m_look.ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    };
    if (!m_image.isNull()) {
        // Cover the circle: scale to fill, crop the overflow around the centre.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        // For a diameter of 40, a picture of 200 by 100 is scaled to 80 by 40 and placed at x = 24
        // - 40 = -16, y = 4; the clip cuts off both sides.
        const QRectF target(circle.center().x() - fitted.width() / 2, circle.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(target, m_image);
        painter.restore();
        drawRing();
        return;
    }
    if (m_loading && !m_look.initialWhileLoading) {
        // At least 12 across: a diameter of 30 would give 9 and gets 12, while 60 gets 18.
        const qreal ring = std::max(12.0, m_diameter * 0.3);
        const QRectF box(circle.center().x() - ring / 2, circle.center().y() - ring / 2, ring, ring);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise, so the negative start turns the
        // three-quarter ring clockwise.
        painter.drawArc(box, -m_angle * 16, 270 * 16);
        return;
    }
    if (m_initial.isEmpty()) {
        // No name to take a letter from: a neutral head and shoulders.
        const qreal unit = m_diameter / 10.0;
        painter.save();
        painter.setClipPath(clip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const QPointF centre = circle.center();
        painter.drawEllipse(QPointF(centre.x(), centre.y() - unit * 1.2), unit * 1.9, unit * 1.9);
        // The shoulders are an ellipse running past the circle's edge, cut by the clip. For a
        // diameter of 40 the unit is 4: it starts 5.6 below the centre and is 24 high, beyond the
        // radius of 20.
        painter.drawEllipse(QRectF(centre.x() - unit * 3.4, centre.y() + unit * 1.4, unit * 6.8, unit * 6));
        painter.restore();
        drawRing();
        return;
    }
    QFont font = painter.font();
    // Without a set size, a diameter of 40 gives 16 (16.8 cut down) and 24 gives the minimum of
    // 12.
    font.setPixelSize(m_look.initialPixelSize > 0 ? m_look.initialPixelSize : std::max(12, int(m_diameter * 0.42)));
    font.setWeight(m_look.initialWeight);
    painter.setFont(font);
    painter.setPen(m_look.ink.isValid() ? m_look.ink : QColor(Qt::white));
    painter.drawText(circle, Qt::AlignCenter, m_initial);
    drawRing();
}
#include "moc_avatar_view.cpp"
