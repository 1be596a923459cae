#include "ui/calendar/schedule_month_header.h"

#include "core/util/date_time_util.h"
#include "core/util/icu_date_format.h"
#include "ui/theme/app_theme_colors.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace ScheduleMonthHeader {

namespace {
// A picture whose foot meets the list (a path with id "ground") takes the list's colour,
// so in the dark theme it never ends in a pale band.
QByteArray scheduleMonthHeaderSvg(int month, const QColor &ground)
{
    QFile file(QStringLiteral(":/calendar/month_%1.svg").arg(month, 2, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    static const QRegularExpression groundFill(QStringLiteral("id=\"ground\" fill=\"#[0-9a-fA-F]{6}\""));
    const QString replacement = QStringLiteral("id=\"ground\" fill=\"") + ground.name() + QLatin1Char('"');
    return QString::fromUtf8(svg).replace(groundFill, replacement).toUtf8();
}

// Rendered once per month, size and ground: an SVG is too slow to draw on every scroll step.
const QImage &scheduleMonthHeaderPicture(int month, const QSize &pixels, const QColor &ground)
{
    static QHash<QString, QImage> cache;
    const QString key = QString::number(month) % QLatin1Char('@') % QString::number(pixels.width())
                        % QLatin1Char('x') % QString::number(pixels.height()) % ground.name();
    auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    if (cache.size() > 48)
        cache.clear();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(scheduleMonthHeaderSvg(month, ground));
    // Cover: fill the whole header and cut what sticks out.
    renderer.setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    return *cache.insert(key, image);
}
} // namespace

QString title(const QDate &month)
{
    // Written like the timetable's title, in the text language.
    return IcuDateFormat::formatSkeleton(month.startOfDay(), QStringLiteral("yMMMM"),
                                         DateTimeUtil::textLocaleName());
}

void paint(QPainter &painter, const QRectF &rect, const QDate &month, const AppThemeColors &colors)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (rect.size() * dpr).toSize();
    if (pixels.isEmpty())
        return;
    painter.drawImage(rect, scheduleMonthHeaderPicture(month.month(), pixels, colors.surface));

    QFont font = painter.font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    painter.save();
    painter.setFont(font);
    const QRectF text(rect.left() + 55, rect.top() + 20, rect.width() - 55, QFontMetricsF(font).height());
    // A soft shadow keeps the white legible over the lighter parts of a picture.
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(text.translated(0, 1), Qt::AlignLeft | Qt::AlignTop, title(month));
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, title(month));
    painter.restore();
}

} // namespace ScheduleMonthHeader
