/*
 * Paints a day's row of a lesson list by hand, with no child widgets. The setters store the state
 * and ask for a repaint, and paintEvent works out the whole picture from it, centring dot, pill
 * and texts on one band. The pill is placed before the texts, because its width decides how much
 * room they have.
 */
#include "ui/statistics/lesson_list_date_header.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QPainter>
#include <QPainterPath>

LessonListDateHeader::LessonListDateHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lessonListDateHeader"));
    setFixedHeight(headerHeight);
}

void LessonListDateHeader::setGroup(const QDate &day, int count, const QColor &color)
{
    m_day = day;
    m_count = count;
    m_color = color;
    // Painted text is invisible to assistive tools, so the name is rebuilt from the same three
    // texts whenever the group changes.
    setAccessibleName(dayText() + u' ' + weekdayText() + u' ' + pillText());
    update();
}

void LessonListDateHeader::setCoversContent(bool covers)
{
    if (covers == m_covers)
        return;
    m_covers = covers;
    update();
}

QString LessonListDateHeader::dayText() const
{
    // The formatter is given a moment, not a date; startOfDay also yields a valid one on days
    // whose midnight a clock change skips.
    return IcuDateFormat::formatSkeleton(m_day.startOfDay(), QStringLiteral("yMMMd"), L()->localeName());
}

QString LessonListDateHeader::weekdayText() const
{
    return IcuDateFormat::formatSkeleton(m_day.startOfDay(), QStringLiteral("E"), L()->localeName());
}

QString LessonListDateHeader::pillText() const
{
    return L()->statLessonGroupCount(m_count);
}

void LessonListDateHeader::paintEvent(QPaintEvent *)
{
    // The pinned copy sits on the scroll area's clear viewport: take the page's theme.
    const AppThemeColors &c = AppThemeColors::of(window());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow's room comes out of the widget's own height: at 40 pixels the band shrinks to 34,
    // and its middle moves from 19 up to 16.
    const int shadowRoom = m_covers ? 6 : 0;
    const QRect band = rect().adjusted(0, 0, 0, -shadowRoom);
    if (m_covers) {
        // A soft shadow below the band, fading out.
        QLinearGradient fade(0, band.bottom(), 0, height());
        QColor shadow = c.shadow;
        fade.setColorAt(0, shadow);
        shadow.setAlpha(0);
        fade.setColorAt(1, shadow);
        // Starts on the band's last row; the band is filled afterwards and covers that row, so no
        // gap opens between the two.
        p.fillRect(QRect(0, band.bottom(), width(), shadowRoom + 1), fade);
    }
    p.fillRect(band, c.bg);

    const int middle = band.center().y();
    QColor halo = m_color;
    halo.setAlphaF(0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(10, middle + 0.5), 10, 10);
    p.setBrush(m_color);
    p.drawEllipse(QPointF(10, middle + 0.5), 4.5, 4.5);

    const QString pill = pillText();
    QFont pillFont = AppTypography::font(TextRole::smallBold);
    const QFontMetrics pillMetrics(pillFont);
    // Padding is 10 pixels on both sides of the text, and 2 pixels stay free at the right edge.
    const QRectF pillRect(width() - pillMetrics.horizontalAdvance(pill) - 22, middle - 12,
                          pillMetrics.horizontalAdvance(pill) + 20, 24);
    QColor outline = c.textMute;
    outline.setAlphaF(0.3);
    p.setPen(QPen(outline, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(pillRect, 12, 12);
    p.setFont(pillFont);
    p.setPen(m_color);
    p.drawText(pillRect, Qt::AlignCenter, pill);

    QFont dayFont = AppTypography::font(TextRole::figureHeavy);
    QFont weekFont = AppTypography::font(TextRole::bodyLarge);
    const int textLeft = 30;
    // Ends the texts 8 pixels before the pill: with the pill at 300, room is 300 - 8 - 30 = 262.
    const int room = int(pillRect.left()) - 8 - textLeft;
    const QFontMetrics dayMetrics(dayFont);
    const QString day = dayMetrics.elidedText(dayText(), Qt::ElideRight, room);
    p.setFont(dayFont);
    p.setPen(c.textPrimary);
    const int baseline = middle + dayMetrics.ascent() / 2 - 2;
    p.drawText(textLeft, baseline, day);
    const int after = textLeft + dayMetrics.horizontalAdvance(day) + dayMetrics.horizontalAdvance(u' ');
    // The day takes its width first and the weekday gets the rest; when nothing is left, the
    // weekday is not drawn.
    if (after < textLeft + room) {
        p.setFont(weekFont);
        p.setPen(c.textSub);
        p.drawText(after, baseline, QFontMetrics(weekFont).elidedText(weekdayText(), Qt::ElideRight,
                                                                      textLeft + room - after));
    }
}

#include "moc_lesson_list_date_header.cpp"
