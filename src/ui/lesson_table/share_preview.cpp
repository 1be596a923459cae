/*
 * Holds the drawing and the decisions behind a share preview: toggling one-hour marks, keeping a
 * floating button inside its body, finding week and month starts, and painting lesson tiles and
 * marks. Hidden titles take the longest path: the title is drawn on a padded transparent layer,
 * blurred there by three box passes, cached, and laid over the tile. CacheView sits beside this as
 * a calendar source that forwards to a lesson cache and answers load requests without loading.
 * Apart from that class, the one state kept between calls is the static cache of blurred titles.
 */
#include "ui/lesson_table/share_preview.h"

#include "core/l10n/app_localizations.h"
#include "core/service/new_lesson_date_source.h"
#include "ui/lesson_table/share_glyph.h"
#include "ui/theme/app_typography.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

namespace SharePreview {

namespace {
constexpr int sharePreviewSideGap = 16;
constexpr int sharePreviewTopGap = 12;
constexpr int sharePreviewBottomGap = 16;
constexpr double sharePreviewBlurSigma = 5;

// One box pass along rows (or columns) with the sum running; outside is clear.
void sharePreviewBoxPass(std::vector<float> &data, int width, int height, int radius, bool alongRows)
{
    // Radius 0 is a box of one sample, which would leave the data as it is.
    if (radius <= 0)
        return;
    const int length = alongRows ? width : height;
    const int lines = alongRows ? height : width;
    // The distance, in floats, between neighbouring samples of a line: one pixel of four channels
    // along a row, one full row along a column.
    const int step = alongRows ? 4 : width * 4;
    // Results are gathered here and written back after the line is done, because the running sum
    // still has to subtract unblurred samples that lie behind the current one.
    std::vector<float> line(size_t(length) * 4);
    // The divisor stays the full box width near the edges too, so missing samples count as zero
    // and the picture fades out there.
    const float scale = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        float *start = data.data() + (alongRows ? size_t(l) * width * 4 : size_t(l) * 4);
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            // The window for sample 0 reaches from -radius to radius; just its part inside the
            // line is summed.
            for (int i = 0; i <= radius && i < length; ++i)
                sum += start[size_t(i) * step + c];
            for (int i = 0; i < length; ++i) {
                line[size_t(i) * 4 + c] = sum * scale;
                // Moving the window one step adds the sample entering and drops the one leaving:
                // with radius 2 at i = 3, sample 6 comes in and sample 1 goes out. Each sample
                // therefore costs the same whatever the radius.
                const int in = i + radius + 1;
                const int out = i - radius;
                if (in < length)
                    sum += start[size_t(in) * step + c];
                if (out >= 0)
                    sum -= start[size_t(out) * step + c];
            }
        }
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 4; ++c)
                start[size_t(i) * step + c] = line[size_t(i) * 4 + c];
    }
}

// The white title of a tile on a clear picture of the tile's size plus room for the blur.
QImage sharePreviewTitleLayer(const QString &title, QSizeF size, qreal ratio, int pad)
{
    // The layer is sized in device pixels: a 100 x 40 tile with a pad of 15 at ratio 2 gives 260 x
    // 140.
    const QSize pixels = (QSizeF(size.width() + 2 * pad, size.height() + 2 * pad) * ratio).toSize();
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before the painter is opened, the drawing below can use the tile's
    // logical coordinates.
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(AppTypography::font(TextRole::smallMedium));
    painter.setPen(Qt::white);
    // The inset of 2 matches the one used for a readable title in paintLesson, so both wrap in a
    // box of the same size.
    const QRectF box(pad + 2, pad + 2, size.width() - 4, size.height() - 4);
    // A title too long for its tile is cut at the tile's edge before the blur, as the tile's clip
    // does for a readable one.
    painter.setClipRect(QRectF(pad, pad, size.width(), size.height()));
    painter.drawText(box, Qt::AlignCenter | Qt::TextWrapAnywhere, title);
    return layer;
}
} // namespace

TimeRegion mark(const QDateTime &start)
{
    TimeRegion region;
    region.start = start;
    region.end = start.addSecs(3600);
    // Taps on a mark reach the slot under it, so a second tap takes the mark away.
    region.enablePointerInteraction = false;
    return region;
}

bool sameMark(const TimeRegion &a, const TimeRegion &b)
{
    // The text and colour are compared as well as the times, so another region over the same hour
    // is not taken for a mark if it has its own text or colour.
    return a.start == b.start && a.end == b.end && a.recurrenceRule == b.recurrenceRule
        && a.text == b.text && a.color == b.color
        && a.enablePointerInteraction == b.enablePointerInteraction;
}

bool toggleMark(QList<TimeRegion> &marks, const QDateTime &start)
{
    // Built through mark() so that the fields compared by sameMark hold the same defaults as in
    // marks added earlier.
    const TimeRegion added = mark(start);
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (sameMark(marks[i], added)) {
            marks.removeAt(i);
            return false;
        }
    }
    marks.append(added);
    return true;
}

QPoint clampButton(QPoint topLeft, QSize body, int bottomInset)
{
    // In a body of 400 x 800 with no inset the limits are 400 - 108 - 16 = 276 for the left and
    // 800 - 52 - 16 = 732 for the top.
    const int maxLeft = body.width() - buttonSize.width() - sharePreviewSideGap;
    const int maxTop = body.height() - buttonSize.height() - (bottomInset + sharePreviewBottomGap);
    // A body too small for the button keeps it at the start corner.
    const int left = qMax(sharePreviewSideGap, qMin(topLeft.x(), maxLeft));
    const int top = qMax(sharePreviewTopGap, qMin(topLeft.y(), maxTop));
    return QPoint(left, top);
}

QPoint defaultButton(QSize body, int bottomInset)
{
    // The body's far corner lies beyond both limits, so clamping brings it back to the largest
    // allowed left and top.
    return clampButton(QPoint(body.width(), body.height()), body, bottomInset);
}

QPoint snapButton(QPoint topLeft, QSize body)
{
    // The centres are compared, and a tie goes right: in a body 400 wide, a left of 146 puts the
    // button's centre at 200, so it moves to 276. The top is passed through unclamped.
    const bool left = topLeft.x() + buttonSize.width() / 2.0 < body.width() / 2.0;
    return QPoint(left ? sharePreviewSideGap : body.width() - buttonSize.width() - sharePreviewSideGap,
                  topLeft.y());
}

QDateTime weekStart(const QDateTime &anchor)
{
    const QDate day = anchor.date();
    // Days count from Monday = 1 to Sunday = 7, so a Thursday goes back 3 days and a Sunday 6. The
    // result is in local time, whatever time zone the anchor carries.
    return day.addDays(1 - day.dayOfWeek()).startOfDay();
}

QDateTime monthStart(const QDateTime &anchor)
{
    return QDate(anchor.date().year(), anchor.date().month(), 1).startOfDay();
}

QImage blurred(const QImage &image, double sigma)
{
    // With nothing to blur the image is returned as it came, in its own format.
    if (image.isNull() || sigma <= 0)
        return image;
    // Premultiplied channels can be averaged directly: clear pixels add no colour, so soft edges
    // do not darken or change hue.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    std::vector<float> data(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            float *px = data.data() + (size_t(y) * width + x) * 4;
            px[0] = float(qAlpha(row[x]));
            px[1] = float(qRed(row[x]));
            px[2] = float(qGreen(row[x]));
            px[3] = float(qBlue(row[x]));
        }
    }
    // Three boxes whose widths add up to the Gaussian's spread.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // The number of passes that use the smaller box. For sigma 5 it is -60 / -40 = 1.5, rounded to
    // 2, so the widths are 9, 9 and 11. For sigma 0.5 the three boxes are 1 wide and nothing is
    // blurred.
    const int lowerCount = int(std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4)));
    for (int pass = 0; pass < 3; ++pass) {
        const int box = pass < lowerCount ? lower : upper;
        // Blurring rows and then columns with the same radius equals a square box, at far less
        // work than summing the square directly.
        sharePreviewBoxPass(data, width, height, (box - 1) / 2, true);
        sharePreviewBoxPass(data, width, height, (box - 1) / 2, false);
    }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    // Carries the pixel ratio over, so the result covers the same logical area as the input.
    result.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float *px = data.data() + (size_t(y) * width + x) * 4;
            // In a premultiplied pixel no channel may exceed its alpha; separate rounding could
            // break that, so colours are capped at the rounded alpha.
            const int a = qBound(0, int(std::lround(px[0])), 255);
            row[x] = qRgba(qMin(a, int(std::lround(px[1]))), qMin(a, int(std::lround(px[2]))),
                           qMin(a, int(std::lround(px[3]))), a);
        }
    }
    return result;
}

void paintLesson(QPainter &painter, const QRectF &rect, const Appointment &appointment, bool hideTitles)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(rect, 4, 4);
    // Intersecting keeps a clip the caller has already set, so a partly scrolled tile does not
    // paint outside it.
    painter.setClipPath(tile, Qt::IntersectClip);
    painter.fillPath(tile, appointment.color.isValid() ? appointment.color : QColor(0xFF2563EB));
    const QString title = appointment.subject;
    if (!title.isEmpty()) {
        if (!hideTitles) {
            painter.setFont(AppTypography::font(TextRole::smallMedium));
            painter.setPen(Qt::white);
            painter.drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, title);
        } else {
            // The layer is made at the target's pixel density; without a device to ask, 1 is used.
            const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            // Three sigmas of room, 15 here, hold the blur's spread: at ratio 1 the three boxes
            // reach 4 + 4 + 5 = 13 pixels.
            const int pad = int(std::ceil(sharePreviewBlurSigma * 3));
            // The key covers title, size and ratio. The tile's colour is left out because the
            // layer holds just the white title on a clear ground, so lessons of different colours
            // can share one.
            const QString key = title + u'\x1f' + QString::number(rect.width()) + u'x'
                + QString::number(rect.height()) + u'@' + QString::number(ratio);
            // Costs are counted in KiB, which makes the limit 16 MiB of layers.
            static QCache<QString, QImage> layers(16 * 1024);
            QImage *layer = layers.object(key);
            if (!layer) {
                const QImage sharp = sharePreviewTitleLayer(title, rect.size(), ratio, pad);
                // The layer is in device pixels, so sigma grows with the ratio to keep the blur
                // equally wide on screen.
                layer = new QImage(blurred(sharp, sharePreviewBlurSigma * ratio));
                layers.insert(key, layer, int(qMax<qsizetype>(1, layer->sizeInBytes() / 1024)));
            }
            // Moved back by the pad so the title lines up with the tile; the clip set above cuts
            // off what spreads beyond it.
            painter.drawImage(rect.topLeft() - QPointF(pad, pad), *layer);
        }
    }
    painter.restore();
}

QColor markColor(const AppThemeColors &colors)
{
    return colors.bg.lightness() < 128 ? QColor(0xFF4ADE80) : QColor(0xFF16A34A);
}

void paintMark(QPainter &painter, const QRectF &rect, const AppThemeColors &colors)
{
    const QRectF box = rect.adjusted(2, 2, -2, -2);
    if (box.width() < 2 || box.height() < 2)
        return;
    const bool dark = colors.bg.lightness() < 128;
    const QColor green = markColor(colors);
    QColor tint = green;
    tint.setAlphaF(dark ? 0.2f : 0.12f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(green, 1.5));
    painter.setBrush(tint);
    // Inset by half of the 1.5 pen, so the outline's outer edge stays within the box.
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);

    const double iconSize = 15;
    // The label needs a box of at least 42 x 24; below that the check stands alone.
    const bool withText = box.width() >= 42 && box.height() >= 24;
    QFont font = AppTypography::font(TextRole::fineBold);
    const QString text = withText ? L()->shareAvailable() : QString();
    const QFontMetricsF metrics(font);
    const double textWidth = withText ? metrics.horizontalAdvance(text) : 0;
    // With a label 30 wide the content is 15 + 3 + 30 = 48 wide.
    const QSizeF content(iconSize + (withText ? 3 + textWidth : 0), qMax(iconSize, withText ? metrics.height() : 0.0));
    // Scaled down, never up, to fit the mark.
    const double scale = qMin(1.0, qMin((box.width() - 4) / content.width(), (box.height() - 2) / content.height()));
    if (scale > 0) {
        // With the origin at the centre of the box, scaling shrinks the content around that point;
        // the area below is therefore laid out from minus half its size.
        painter.translate(box.center());
        painter.scale(scale, scale);
        const QRectF area(QPointF(-content.width() / 2, -content.height() / 2), content);
        ShareGlyph::paint(painter, QRectF(area.left(), area.center().y() - iconSize / 2, iconSize, iconSize),
                          ShareGlyph::Shape::checkCircle, green, 2);
        if (withText) {
            painter.setFont(font);
            painter.setPen(green);
            painter.drawText(QRectF(area.left() + iconSize + 3, area.top(), textWidth + 1, area.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    painter.restore();
}

CacheView::CacheView(NewLessonDateSource *cache, QObject *parent)
    : CalendarDataSource(parent)
    , m_cache(cache)
{
    // Changes are passed on under this object's own signal, so a calendar bound to the view
    // follows the cache. Having this object as context ends the connection when the view is
    // destroyed.
    if (cache)
        connect(cache, &CalendarDataSource::changed, this,
                [this](Change change, const QList<Appointment> &records) { notify(change, records); });
}

QList<Appointment> CacheView::appointments() const
{
    // The QPointer turns null when the cache is destroyed, so a view that outlives it reports no
    // records.
    return m_cache ? m_cache->appointments() : QList<Appointment>();
}

void CacheView::handleLoadMore(const QDate &, const QDate &)
{
    // Nothing is fetched: what the timetable loaded is all there is. The empty "add" ends the
    // calendar's wait.
    notify(Change::Add, {});
}

QVariant CacheView::clonePayload(const Appointment &original, const Appointment &copy) const
{
    // Record identity has to agree with the cache, whose records these are, so this and the two
    // methods below ask it and use the base class just when it is gone.
    return m_cache ? m_cache->clonePayload(original, copy) : CalendarDataSource::clonePayload(original, copy);
}

quintptr CacheView::recordKey(const Appointment &record) const
{
    return m_cache ? m_cache->recordKey(record) : CalendarDataSource::recordKey(record);
}

QList<bool> CacheView::holds(const QList<Appointment> &records) const
{
    return m_cache ? m_cache->holds(records) : CalendarDataSource::holds(records);
}

} // namespace SharePreview
