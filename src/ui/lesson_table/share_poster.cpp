/*
 * Paints a captured calendar picture stretched to the poster's width, and under it a coloured
 * footer with a QR box on the left and a logo, name and slogan column beside it. The constructor
 * fixes the widget's height from the two height methods, and painting calls calendarHeight again
 * to find where the footer begins. The slogan is laid out by the same helpers for measuring and
 * for drawing, so the height reserved for it matches the lines drawn. Both height methods depend
 * on the current width, so a width must be set before they are called.
 */
#include "ui/lesson_table/share_poster.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace {
constexpr int sharePosterPadX = 18;
constexpr int sharePosterPadY = 14;
constexpr int sharePosterQrBox = 54;
constexpr int sharePosterQrGap = 14;
constexpr int sharePosterLogo = 22;
constexpr double sharePosterLineHeight = 1.3;

QFont sharePosterNameFont()
{
    return AppTypography::font(TextRole::nameTitle);
}

QFont sharePosterSloganFont()
{
    return AppTypography::font(TextRole::small);
}

// The slogan's lines at width: its own breaks kept, long lines wrapped.
QList<QTextLine> sharePosterSloganLines(QTextLayout &layout, double width)
{
    QTextOption option;
    // Breaking anywhere is the fallback for text with no word boundary that fits, so a long
    // unbroken run wraps instead of running past the column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(sharePosterSloganFont());
    const double lineHeight = QFontMetricsF(sharePosterSloganFont()).height() * sharePosterLineHeight;
    QList<QTextLine> lines;
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // On a very narrow poster the computed column width can be zero or negative; a line is
        // then laid out at width 1.
        line.setLineWidth(qMax(1.0, width));
        line.setPosition(QPointF(0, y));
        y += lineHeight;
        lines << line;
    }
    layout.endLayout();
    return lines;
}

QString sharePosterSlogan()
{
    QString text = L()->shareBrandSlogan();
    // QTextLayout breaks lines at the Unicode line separator and not at a plain newline, so the
    // slogan's own breaks are converted before layout.
    return text.replace(u'\n', QChar::LineSeparator);
}

double sharePosterTextWidth(int width)
{
    // For a poster 360 wide this leaves 360 - 36 - 54 - 14 = 256 for the text column.
    return width - 2 * sharePosterPadX - sharePosterQrBox - sharePosterQrGap;
}

double sharePosterSloganHeight(int width)
{
    // A throwaway layout counts the wrapped lines; the height is that count times the spaced line
    // height, the same step the lines are positioned by.
    QTextLayout layout(sharePosterSlogan());
    const QList<QTextLine> lines = sharePosterSloganLines(layout, sharePosterTextWidth(width));
    return lines.size() * QFontMetricsF(sharePosterSloganFont()).height() * sharePosterLineHeight;
}
} // namespace

SharePoster::SharePoster(QImage calendar, QImage qr, QImage logo, int width, QWidget *parent)
    : QWidget(parent)
    , m_calendar(std::move(calendar))
    , m_qr(std::move(qr))
    , m_logo(std::move(logo))
{
    setObjectName(QStringLiteral("shareLessonTablePoster"));
    // Qt does not clear the background first with this attribute, so paintEvent has to cover the
    // whole widget, which its opening white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The width is set first because both height methods read width(); the height of 1 is a
    // placeholder until the next call.
    resize(width, 1);
    resize(width, calendarHeight() + footerHeight());
}

int SharePoster::calendarHeight() const
{
    // A null picture has zero size, so the division below would have no meaning; the footer then
    // starts at the top.
    if (m_calendar.isNull())
        return 0;
    const QSizeF logical = QSizeF(m_calendar.size()) / m_calendar.devicePixelRatio();
    // A 720 x 1440 picture at pixel ratio 2 is 360 x 720 logical, so on a poster 400 wide it
    // becomes 720 * 400 / 360 = 800 high.
    return int(std::lround(logical.height() * width() / logical.width()));
}

int SharePoster::footerHeight() const
{
    const double name = qMax<double>(sharePosterLogo, QFontMetricsF(sharePosterNameFont()).height());
    const double column = name + 4 + sharePosterSloganHeight(width());
    // The taller of QR box and text column decides, so the footer is at least 54 + 28 = 82 high.
    return int(std::ceil(qMax<double>(sharePosterQrBox, column))) + 2 * sharePosterPadY;
}

void SharePoster::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::white);
    const int top = calendarHeight();
    if (!m_calendar.isNull())
        painter.drawImage(QRectF(0, 0, width(), top), m_calendar);

    const QRectF footer(0, top, width(), height() - top);
    painter.fillRect(footer, QColor::fromRgba(footerColor));
    const QRectF inner = footer.adjusted(sharePosterPadX, sharePosterPadY, -sharePosterPadX, -sharePosterPadY);

    const QRectF qrBox(inner.left(), inner.center().y() - sharePosterQrBox / 2.0, sharePosterQrBox, sharePosterQrBox);
    QPainterPath box;
    box.addRoundedRect(qrBox, 10, 10);
    painter.fillPath(box, Qt::white);
    if (!m_qr.isNull()) {
        // Contained and unsmoothed, so the code's modules stay sharp.
        const QRectF area = qrBox.adjusted(3, 3, -3, -3);
        // Just the proportions of the code's picture matter here: 100 x 50 in the 48 x 48 area
        // becomes 48 x 24, then is centred.
        QSizeF size = QSizeF(m_qr.size()).scaled(area.size(), Qt::KeepAspectRatio);
        QRectF placed(QPointF(0, 0), size);
        placed.moveCenter(area.center());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(placed, m_qr);
        painter.restore();
    }

    const double textLeft = qrBox.right() + sharePosterQrGap;
    const QFont nameFont = sharePosterNameFont();
    const double nameHeight = qMax<double>(sharePosterLogo, QFontMetricsF(nameFont).height());
    // This repeats the sum in footerHeight, including the gap of 4; the two must change together
    // or the column no longer fits the footer.
    const double columnHeight = nameHeight + 4 + sharePosterSloganHeight(width());
    double y = inner.center().y() - columnHeight / 2;
    if (!m_logo.isNull()) {
        const QRectF logo(textLeft, y + (nameHeight - sharePosterLogo) / 2, sharePosterLogo, sharePosterLogo);
        QPainterPath rounded;
        rounded.addRoundedRect(logo, 6, 6);
        painter.save();
        painter.setClipPath(rounded);
        // Covering its box: cropped to the box's shape.
        const QSizeF source = QSizeF(m_logo.size());
        const double side = qMin(source.width(), source.height());
        // The source is the centred square of the logo: for 100 x 60 the side is 60, taken from x
        // = 20, y = 0.
        painter.drawImage(logo, m_logo, QRectF((source.width() - side) / 2, (source.height() - side) / 2, side, side));
        painter.restore();
    }
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // Room for the logo is kept even when there is none, so the name starts at the same place
    // either way.
    const double nameLeft = textLeft + sharePosterLogo + 8;
    painter.drawText(QRectF(nameLeft, y, qMax(0.0, inner.right() - nameLeft), nameHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, L()->appName());
    y += nameHeight + 4;

    QTextLayout layout(sharePosterSlogan());
    // The lines refer to the layout's data, so the layout has to stay alive until they are drawn.
    const QList<QTextLine> lines = sharePosterSloganLines(layout, sharePosterTextWidth(width()));
    QColor slogan(Qt::white);
    slogan.setAlphaF(0.9f);
    painter.setPen(slogan);
    const QFontMetricsF metrics(sharePosterSloganFont());
    // Half of the extra line spacing goes above the text: with a font height of 20 the step is 26
    // and the lead 3.
    const double lead = metrics.height() * (sharePosterLineHeight - 1) / 2;
    for (const QTextLine &line : lines)
        line.draw(&painter, QPointF(textLeft, y + lead));
}
#include "moc_share_poster.cpp"
