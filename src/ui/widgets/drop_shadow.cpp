/*
 * Draws a blurred shadow behind a widget with the help of a sibling kept just under it in the same
 * parent. The object filters the target's events, and follow creates, places and restacks the
 * sibling after each change of position, size, visibility, parent or stacking. It filters the
 * sibling's events as well, and paint fills the sibling from a small cached tile stretched in nine
 * parts. Being a direct child of its target is what lets set and painterOf find it.
 */
#include "ui/widgets/drop_shadow.h"

#include "ui/theme/app_theme_colors.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <utility>
#include <vector>

namespace {
// One pass of a box blur over every line of an 8-bit alpha picture: along its rows when step is
// 1, its columns when step is the line length.
void dropShadowBoxPass(uchar *bits, int lines, int length, qsizetype lineStep, qsizetype step, int half)
{
    // Each line is copied first, because the results overwrite pixels the running sum still has to
    // subtract.
    std::vector<int> buffer(static_cast<size_t>(length));
    int *line = buffer.data();
    const int window = 2 * half + 1;
    for (int l = 0; l < lines; ++l) {
        uchar *at = bits + l * lineStep;
        for (int i = 0; i < length; ++i)
            line[i] = at[i * step];
        int sum = 0;
        for (int i = 0; i <= half && i < length; ++i)
            sum += line[i];
        for (int i = 0; i < length; ++i) {
            at[i * step] = uchar((sum + window / 2) / window);
            const int leaving = i - half;
            const int entering = i + half + 1;
            sum += (entering < length ? line[entering] : 0) - (leaving >= 0 ? line[leaving] : 0);
        }
    }
}

// Whatever dropShadowTile depends on has to be part of the key, or a tile made for another look
// would be returned.
struct DropShadowTileKey {
    QSize inner;
    int blurRadius;
    int cornerRadius;
    QRgb color;
    bool operator==(const DropShadowTileKey &) const = default;
};

// The shadow of a rounded rectangle of that size, tinted color, with blurRadius of room on every
// side: what a shadow paints, nine-patched when its widget is larger.
QImage dropShadowTile(QSize inner, int blurRadius, int cornerRadius, const QColor &color)
{
    const int pad = qMax(0, blurRadius);
    QImage mask(inner + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(QPointF(pad, pad), QSizeF(inner)), cornerRadius, cornerRadius);
    }
    // Three passes of a box come close to a Gaussian; at this width it fades out at the radius,
    // as Qt's own shadow does.
    const int half = blurRadius * 3 / 10;
    // Three passes spread the shape by 3 * half: a radius of 24 gives half 7 and a reach of 21,
    // inside the padding of 24. A radius below 4 gives half 0 and a sharp edge.
    if (half > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            dropShadowBoxPass(mask.bits(), mask.height(), mask.width(), mask.bytesPerLine(), 1, half);
            // The same pass down the columns: lines lie one byte apart and a step is bytesPerLine,
            // which can exceed the width because rows are padded.
            dropShadowBoxPass(mask.bits(), mask.width(), mask.height(), 1, mask.bytesPerLine(), half);
        }
    }
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    QPainter painter(&tinted);
    // Keeps the flat colour only as far as the mask's alpha allows.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    return tinted;
}

// Every sheet and dialog draws one of a few shadows: each is blurred once.
QImage dropShadowCachedTile(const DropShadowTileKey &key)
{
    // Newest first, at most eight. A hit does not move its tile forward, so the one made earliest
    // drops out.
    static QList<std::pair<DropShadowTileKey, QImage>> recent;
    for (const auto &[known, tile] : std::as_const(recent))
        if (known == key)
            return tile;
    QImage tile = dropShadowTile(key.inner, key.blurRadius, key.cornerRadius, QColor::fromRgba(key.color));
    recent.prepend({key, tile});
    if (recent.size() > 8)
        recent.removeLast();
    return tile;
}
} // namespace

DropShadow::DropShadow(QWidget *target, const Look &look)
    : QObject(target)
    , m_target(target)
    , m_look(look)
{
    target->installEventFilter(this);
    follow();
}

DropShadow::~DropShadow()
{
    // The painter is a child of the target's parent, so it would otherwise outlive this object.
    delete m_painter.data();
}

void DropShadow::set(QWidget *target, const Look &look)
{
    // A target keeps one shadow: a second call changes the look of the first.
    if (auto *earlier = target->findChild<DropShadow *>(QString(), Qt::FindDirectChildrenOnly)) {
        earlier->m_look = look;
        earlier->follow();
        return;
    }
    new DropShadow(target, look);
}

QWidget *DropShadow::painterOf(const QWidget *target)
{
    auto *shadow = target->findChild<DropShadow *>(QString(), Qt::FindDirectChildrenOnly);
    return shadow ? shadow->m_painter.data() : nullptr;
}

void DropShadow::follow()
{
    QWidget *parent = m_target->parentWidget();
    if (!parent) {
        delete m_painter.data();
        return;
    }
    // Relies on m_painter reading as null once its widget is deleted, so that the next test makes
    // a new one under the new parent.
    if (m_painter && m_painter->parentWidget() != parent)
        delete m_painter.data();
    if (!m_painter) {
        m_painter = new QWidget(parent);
        m_painter->setObjectName(QStringLiteral("dropShadow"));
        m_painter->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_painter->setFocusPolicy(Qt::NoFocus);
        m_painter->installEventFilter(this);
    }
    const int pad = qMax(0, m_look.blurRadius);
    // A 200 by 100 target at (10, 10) with offset (0, 4) and radius 24 gives a 248 by 148 painter
    // at (-14, -10).
    m_painter->setGeometry(m_target->geometry().translated(m_look.offset).adjusted(-pad, -pad, pad, pad));
    m_painter->stackUnder(m_target);
    // isHidden is about the target itself, so the shadow is ready even while the parent is not
    // shown yet.
    m_painter->setVisible(!m_target->isHidden());
}

void DropShadow::paint()
{
    const int blur = qMax(0, m_look.blurRadius);
    const QSize size = m_painter->size() - QSize(2 * blur, 2 * blur);
    if (size.isEmpty())
        return;
    // A middle line where the shadow no longer changes along the edge, stretched to the length.
    const int flat = 2 * (blur + m_look.cornerRadius) + 1;
    // With blur 24 and corner radius 12, flat is 73: targets at least that large both ways share
    // one tile, smaller ones get a tile of their own size.
    const QSize inner(qMin(size.width(), flat), qMin(size.height(), flat));
    const QColor color = m_look.color.isValid() ? m_look.color : AppThemeColors::current().shadow;
    const QImage tile = dropShadowCachedTile({inner, blur, m_look.cornerRadius, color.rgba()});

    // A 73-pixel inner size makes a tile of 121: the cut is at 60, and the one pixel from 60 to 61
    // is stretched while the corners keep their size.
    const int cutX = (tile.width() - 1) / 2;
    const int cutY = (tile.height() - 1) / 2;
    const int sources[2][4] = {{0, cutX, tile.width() - cutX, tile.width()},
                               {0, cutY, tile.height() - cutY, tile.height()}};
    const int targets[2][4] = {{0, cutX, m_painter->width() - cutX, m_painter->width()},
                               {0, cutY, m_painter->height() - cutY, m_painter->height()}};
    QPainter painter(m_painter);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A QRect built from two corners includes both, hence the - 1.
            const QRect to(QPoint(targets[0][column], targets[1][row]), QPoint(targets[0][column + 1] - 1, targets[1][row + 1] - 1));
            const QRect from(QPoint(sources[0][column], sources[1][row]), QPoint(sources[0][column + 1] - 1, sources[1][row + 1] - 1));
            if (!to.isEmpty() && !from.isEmpty())
                painter.drawImage(to, tile, from);
        }
    }
}

bool DropShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_painter && event->type() == QEvent::Paint) {
        paint();
        // Returning true ends the event here, so the plain widget's own painting does not run.
        return true;
    }
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
#include "moc_drop_shadow.cpp"
