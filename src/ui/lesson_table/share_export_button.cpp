/*
 * Paints a pill-shaped button that can be clicked or dragged about, and tells the two apart by how
 * far the mouse moves while pressed. Clicks are left to TapArea, which sees the press and the
 * release; drags are reported as dragStarted, a series of dragMoved offsets and dragFinished. The
 * button does not move itself, so the listener has to apply the offsets.
 */
#include "ui/lesson_table/share_export_button.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson_table/share_preview.h"
#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ShareExportButton::ShareExportButton(QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("shareLessonTableButton"));
    setFixedSize(SharePreview::buttonSize);
    setAccessibleName(L()->exportScheduleTitle());
    setToolTip(L()->exportScheduleTitle());
}

void ShareExportButton::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pill is smaller than the widget, mostly at the bottom, to leave room for the shadow.
    const QRectF shape = QRectF(rect()).adjusted(2, 1, -2, -3);
    // Elevation: a soft shadow in two steps below the pill.
    for (int i = 0; i < 3; ++i) {
        // Each pass is larger, lower and fainter than the one before: alpha goes 46, 34, 22 in the
        // dark theme and 30, 22, 14 in the light one. Where the passes overlap they add up,
        // darkest next to the pill.
        QColor shadow(0, 0, 0, AppTheme::isDark() ? 46 - 12 * i : 30 - 8 * i);
        QPainterPath path;
        path.addRoundedRect(shape.adjusted(-i * 0.7, 1 + i * 0.7, i * 0.7, 1.5 + i), 16, 16);
        painter.fillPath(path, shadow);
    }
    QPainterPath pill;
    pill.addRoundedRect(shape, 16, 16);
    painter.fillPath(pill, isDragging() ? AppTheme::primaryHover(AppTheme::isDark()) : c.primary);
    paintInteraction(painter, shape, 16, AppTheme::onPrimary(AppTheme::isDark()));

    const QColor ink = AppTheme::onPrimary(AppTheme::isDark());
    const QFont font = AppTypography::font(TextRole::labelStrong, this->font());
    const QString text = L()->exportScheduleTitle();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const double iconSize = 20;
    const double gap = 6;
    const double room = shape.width() - 16;
    // The icon is dropped before the text is shortened. In a pill 120 wide the room is 104: a text
    // of 78 fits with icon and gap (20 + 6 + 78 = 104), one of 80 is drawn alone.
    const bool withIcon = iconSize + gap + textWidth <= room;
    const double contentWidth = withIcon ? iconSize + gap + textWidth : qMin(textWidth, room);
    double left = shape.center().x() - contentWidth / 2;
    if (withIcon) {
        TimetableGlyph::paint(painter, QRectF(left, shape.center().y() - iconSize / 2, iconSize, iconSize),
                              TimetableGlyph::Shape::share, ink, 2);
        left += iconSize + gap;
    }
    painter.setFont(font);
    painter.setPen(ink);
    // The extra pixel keeps rounding from eliding a text that just fits.
    const QRectF textRect(left, shape.top(), contentWidth - (withIcon ? iconSize + gap : 0) + 1, shape.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width()));
}

void ShareExportButton::mousePressEvent(QMouseEvent *event)
{
    // The base class sees the press first, as it decides about the click; the fields below serve
    // the drag alone.
    TapArea::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_tracking = true;
    m_dragging = false;
    // Global positions are used because the button may move under the pointer during a drag, which
    // would distort local ones.
    m_pressGlobal = m_lastGlobal = event->globalPosition().toPoint();
}

void ShareExportButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return TapArea::mouseMoveEvent(event);
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging) {
        // With a start distance of 10, a move of 4 across and 5 down (9) is still a click. Once
        // past it m_dragging stays set, so moving back to the start does not turn the drag into a
        // click.
        if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
        Q_EMIT dragStarted();
    }
    // On the first step m_lastGlobal is still the press point, so the offset includes the distance
    // covered before the drag began and the button does not lag behind the pointer.
    const QPoint delta = global - m_lastGlobal;
    m_lastGlobal = global;
    if (!delta.isNull())
        Q_EMIT dragMoved(delta);
}

void ShareExportButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_tracking)
        return TapArea::mouseReleaseEvent(event);
    m_tracking = false;
    if (m_dragging) {
        m_dragging = false;
        setCursor(Qt::PointingHandCursor);
        // Released after a drag: a move, not a click.
        QMouseEvent outside(event->type(), QPointF(-1, -1), event->globalPosition(), event->button(),
                            event->buttons(), event->modifiers());
        // The base class still gets a release to match its press, but at (-1, -1), outside the
        // button.
        TapArea::mouseReleaseEvent(&outside);
        // Sent after the drag state and cursor are reset, so listeners find the button at rest.
        Q_EMIT dragFinished();
        return;
    }
    TapArea::mouseReleaseEvent(event);
}
#include "moc_share_export_button.cpp"
