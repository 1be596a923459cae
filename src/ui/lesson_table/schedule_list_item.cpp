/*
 * Draws one row of the schedule list and turns mouse, keyboard and timer input into two signals,
 * tapped and optionsRequested. It changes nothing about the schedule itself: whoever listens to
 * the signals acts on them. The constructor lays out the row once for the current or non-current
 * state, so a change of state needs a new row. A left press sets m_pressed and starts the
 * long-press timer, and whichever comes first, the release or the timeout, uses up the press, so
 * one press never gives both signals.
 */
#include "ui/lesson_table/schedule_list_item.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson_table/drawer_glyph.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/sheet_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
constexpr int dotSize = 10;
constexpr qreal scheduleListItemRadius = 12;

using SheetParts::css;

// Takes the colour by value, so the theme colour passed in keeps its own opacity.
QColor scheduleListItemWithAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

class Dot : public QWidget {
public:
    Dot(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(dotSize, dotSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};
} // namespace

ScheduleListItem::ScheduleListItem(const ScheduleEntity &schedule, const QString &displayName,
                                   bool current, QWidget *parent)
    : QWidget(parent), m_schedule(schedule), m_current(current)
{
    const AppThemeColors &c = AppThemeColors::current();
    setObjectName(QStringLiteral("scheduleItem"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    // Fires once per press; holding on for longer does not ask for the options again.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(longPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Uses up the press before the signal, so letting go of the button afterwards does not
        // count as a tap.
        m_pressed = false;
        Q_EMIT optionsRequested();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    // A schedule without a colour of its own gets the theme's primary colour.
    row->addWidget(new Dot(schedule.color.value_or(c.primary), this));

    auto *name = new ElidedLabel(displayName, this);
    name->setObjectName(QStringLiteral("scheduleName"));
    AppTypography::setRole(name, current ? TextRole::labelBold : TextRole::label, TextTone::primary);
    // The stretch gives the name all the spare width, which keeps the chip and the check or dots
    // at the right edge.
    row->addWidget(name, 1);

    if (schedule.isDefault) {
        auto *chip = new QLabel(L()->commonDefault(), this);
        chip->setObjectName(QStringLiteral("scheduleDefaultChip"));
        AppTypography::setRole(chip, TextRole::fine, TextTone::sub);
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 1px 6px; }")
                                .arg(css(c.surface2)));
        row->addWidget(chip);
    }

    if (current) {
        auto *check = new DrawerGlyphLabel(DrawerGlyph::Shape::check, c.primary, 20, this);
        check->setObjectName(QStringLiteral("scheduleCurrentCheck"));
        row->addWidget(check);
        // With a check 20 px wide, its centre lies 6 + 10 = 16 px from the right margin, the same
        // as the centre of the 32 px options button, so the two line up from row to row.
        row->addSpacing(6);
    } else {
        auto *more = new QToolButton(this);
        more->setObjectName(QStringLiteral("scheduleMoreButton"));
        more->setCursor(Qt::PointingHandCursor);
        more->setAutoRaise(true);
        more->setIconSize(QSize(18, 18));
        more->setIcon(DrawerGlyph::pixmap(DrawerGlyph::Shape::moreDots, c.textSub, 18,
                                          devicePixelRatioF()));
        more->setFixedSize(32, 32);
        // The button takes its own left press, so a click on it neither starts the row's long
        // press nor ends as a tap.
        connect(more, &QToolButton::clicked, this, &ScheduleListItem::optionsRequested);
        row->addWidget(more);
    }
}

void ScheduleListItem::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half of the 1.5 px border pen, which keeps the outline of the current row from
    // being cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(box, scheduleListItemRadius, scheduleListItemRadius);
    if (m_current) {
        p.fillPath(path, scheduleListItemWithAlpha(c.primary, 0.06));
        p.setPen(QPen(c.primary, 1.5));
        p.drawPath(path);
    } else {
        p.fillPath(path, m_hovered || m_pressed ? c.surface2 : c.bg);
    }
    // Drawn last and for either state, so keyboard focus also shows on the current row, over its
    // border.
    if (hasFocus()) {
        p.setPen(QPen(scheduleListItemWithAlpha(c.primary, 0.6), 2));
        p.drawPath(path);
    }
}

void ScheduleListItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_longPress.start();
    update();
}

void ScheduleListItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // A tap needs a press that is still pending and a release inside the row: let go after 300 ms
    // it is a tap, after 600 ms the timer has already cleared m_pressed. Dragging off the row
    // before letting go cancels the tap.
    const bool tap = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    m_longPress.stop();
    update();
    // Emitted last, once the press state and timer are settled, so nothing here depends on the row
    // after the listeners have run.
    if (tap)
        Q_EMIT tapped();
}

void ScheduleListItem::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    Q_EMIT optionsRequested();
}

// Keys act at once, without m_pressed or the timer. Keys not handled here go to the base class,
// which lets them travel on to the parent.
void ScheduleListItem::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT tapped();
        return;
    case Qt::Key_Menu:
        Q_EMIT optionsRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ScheduleListItem::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ScheduleListItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}
#include "moc_schedule_list_item.cpp"
