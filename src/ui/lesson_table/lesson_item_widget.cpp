/*
 * Draws one lesson as a rounded, coloured row that can be tapped, with the subject above the time
 * range and a tick at the right when the lesson's states is 1. The constructor copies the lesson
 * and fixes the height. paintEvent takes its content from that copy, so a changed lesson needs a
 * new widget.
 */
#include "ui/lesson_table/lesson_item_widget.h"

#include "ui/lesson_table/lesson_cell_painter.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int lessonItemWidgetMargin = 10;
constexpr int boxHeight = 50;
} // namespace

LessonItemWidget::LessonItemWidget(const Appointment &lesson, QWidget *parent)
    : TapArea(parent)
    , m_lesson(lesson)
{
    m_done = lesson.states == 1;
    setObjectName(QStringLiteral("monthLessonRow"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(boxHeight + lessonItemWidgetMargin);
    setAccessibleName(lesson.subject + LessonCellPainter::agendaTimeRange(lesson.start, lesson.end));
    setToolTip(lesson.subject);
}

void LessonItemWidget::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin is kept above and at the sides but not below: in the fixed height of 60 the box
    // runs from y 10 to 60, so rows stacked without spacing still stand 10 apart.
    const QRectF box(lessonItemWidgetMargin, lessonItemWidgetMargin, width() - 2 * lessonItemWidgetMargin, boxHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_lesson.color.isValid() ? m_lesson.color : colors.primary);
    painter.drawRoundedRect(box, 10, 10);
    paintInteraction(painter, box, 10, Qt::black);

    QFont title = AppTypography::font(TextRole::body);
    title.setPixelSize(15);
    QFont time = AppTypography::font(TextRole::micro);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF timeMetrics(time);
    // Thirty pixels stay free on each side, which keeps the text centred in the box and clear of
    // the tick. In a row 320 wide the box spans 10 to 310, the text 40 to 280 and the tick 281 to
    // 295.
    const double textWidth = box.width() - 60;
    const double top = box.center().y() - (titleMetrics.height() + timeMetrics.height()) / 2;
    painter.setPen(Qt::white);
    painter.setFont(title);
    painter.drawText(QRectF(box.left() + 30, top, textWidth, titleMetrics.height()), Qt::AlignCenter,
                     titleMetrics.elidedText(m_lesson.subject, Qt::ElideRight, textWidth));
    painter.setFont(time);
    painter.drawText(QRectF(box.left() + 30, top + titleMetrics.height(), textWidth, timeMetrics.height()),
                     Qt::AlignCenter, LessonCellPainter::agendaTimeRange(m_lesson.start, m_lesson.end));
    if (m_done) {
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double x = box.right() - 15 - 14;
        const double y = box.center().y();
        painter.drawPolyline(QPolygonF{QPointF(x, y), QPointF(x + 5, y + 5), QPointF(x + 14, y - 5)});
    }
}
#include "moc_lesson_item_widget.cpp"
