#include "ui/calendar/calendar_pane.h"

#include "ui/calendar/calendar_context.h"
#include "ui/calendar/calendar_pane_accessible.h"
#include "ui/theme/app_theme.h"

#include "core/util/worker_thread.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace {
constexpr int kCalendarPaneEdgeZone = 24;
constexpr int kHoldMs = 1000;
constexpr int kScrollTickMs = 16;
// Room kept above and below a lesson the keyboard scrolls into view.
constexpr int kKeyStopMargin = 8;
} // namespace

CalendarPane::CalendarPane(const CalendarContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_holdTimer(new QTimer(this)),
      m_scrollTimer(new QTimer(this))
{
    CalendarPaneAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kHoldMs);
    connect(m_holdTimer, &QTimer::timeout, this, &CalendarPane::holdAtEdge);
    m_scrollTimer->setInterval(kScrollTickMs);
    connect(m_scrollTimer, &QTimer::timeout, this, [this] {
        const int delta = autoScrollDelta(m_pointer);
        if (delta == 0 || !m_ghost) {
            m_scrollTimer->stop();
            // Scrolled to the end with the pointer at the edge: now holding turns the page.
            if (m_ghost)
                followPointer();
            return;
        }
        scrollBy(delta);
        moveGhost();
    });
}

CalendarStyle CalendarPane::style() const
{
    return CalendarStyle::resolve(this, m_context);
}

bool CalendarPane::scrollByKey(QScrollBar *bar, int key)
{
    static const QHash<int, QAbstractSlider::SliderAction> actions{
        {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, QAbstractSlider::SliderToMaximum},
    };
    const auto action = actions.constFind(key);
    if (action == actions.cend())
        return false;
    bar->triggerAction(*action);
    return true;
}

void CalendarPane::listKeyPress(QScrollBar *bar, QKeyEvent *event)
{
    if (scrollByKey(bar, event->key()))
        return;
    if (event->key() == Qt::Key_Left)
        Q_EMIT pageRequested(-1);
    else if (event->key() == Qt::Key_Right)
        Q_EMIT pageRequested(1);
    else
        QWidget::keyPressEvent(event);
}

int CalendarPane::wheelPages(int angleDelta)
{
    m_wheelRemainder += angleDelta;
    const int pages = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= pages * QWheelEvent::DefaultDeltasPerStep;
    return pages;
}

int CalendarPane::fullHeight(int) const
{
    return height();
}

int CalendarPane::edgeDirection(const QPoint &position) const
{
    if (position.x() < kCalendarPaneEdgeZone)
        return -1;
    if (position.x() >= width() - kCalendarPaneEdgeZone)
        return 1;
    return 0;
}

void CalendarPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    // The mouse took over: the keyboard's ring goes until the next key.
    if (m_keyFocusVisible) {
        m_keyFocusVisible = false;
        update();
    }
    m_pressPosition = event->position().toPoint();
    m_pressedAppointment = appointmentAt(m_pressPosition);
    if (m_pressedAppointment) {
        const QDateTime grabbed = timeAt(m_pressPosition);
        m_grabSeconds = grabbed.isValid() ? m_pressedAppointment->start.secsTo(grabbed) : 0;
    }
}

void CalendarPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    m_pointer = event->position().toPoint();
    if (!m_ghost) {
        if (!m_pressedAppointment
            || (m_pointer - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        m_ghost = DragGhost{*m_pressedAppointment, m_pressedAppointment->start};
        Q_EMIT dragStarted(*m_pressedAppointment);
    }
    followPointer();
}

void CalendarPane::followPointer()
{
    moveGhost();
    const int direction = edgeDirection(m_pointer);
    if (direction != m_holdDirection) {
        m_holdDirection = direction;
        if (direction != 0)
            m_holdTimer->start();
        else
            m_holdTimer->stop();
    }
    if (autoScrollDelta(m_pointer) != 0 && !m_scrollTimer->isActive())
        m_scrollTimer->start();
}

void CalendarPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_ghost) {
        const DragGhost ghost = *m_ghost;
        endDrag();
        Q_EMIT dropped(ghost.appointment, ghost.start);
        return;
    }
    const QPoint position = event->position().toPoint();
    if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        tapAt(position);
}

void CalendarPane::moveGhost()
{
    const QDateTime at = timeAt(m_pointer);
    if (!at.isValid())
        return;
    const QDateTime start = at.addSecs(-m_grabSeconds);
    // Whole minutes, or the owner's steps: the indicator shows where the drop will land.
    const QDateTime minute(start.date(), QTime(start.time().hour(), start.time().minute()));
    m_ghost->start = m_context.dragTimeRounding ? m_context.dragTimeRounding(minute) : minute;
    update();
}

void CalendarPane::holdAtEdge()
{
    if (!m_ghost || m_holdDirection == 0)
        return;
    Q_EMIT pageRequested(m_holdDirection);
    // Still there: keep paging once a second.
    m_holdTimer->start();
    moveGhost();
}

void CalendarPane::endDrag()
{
    m_ghost.reset();
    m_pressedAppointment.reset();
    m_holdDirection = 0;
    m_holdTimer->stop();
    m_scrollTimer->stop();
    update();
}

int CalendarPane::keyStopShown() const
{
    return hasFocus() && m_keyFocusVisible ? m_keyStop : -1;
}

void CalendarPane::moveToKeyStop(int index)
{
    m_keyStop = index;
    const QList<KeyStop> stops = keyStops();
    QScrollBar *bar = keyStopScrollBar();
    if (bar && index >= 0 && index < stops.size()) {
        const QRect area = keyStopArea();
        const QRect stop = stops.at(index).rect;
        // A lesson taller than the view shows from its start.
        if (stop.top() < area.top() + kKeyStopMargin || stop.height() + 2 * kKeyStopMargin > area.height())
            bar->setValue(bar->value() - (area.top() + kKeyStopMargin - stop.top()));
        else if (stop.bottom() > area.bottom() - kKeyStopMargin)
            bar->setValue(bar->value() + stop.bottom() - area.bottom() + kKeyStopMargin);
    }
    update();
}

bool CalendarPane::focusNextPrevChild(bool next)
{
    const int count = int(keyStops().size());
    if (hasFocus() && m_keyFocusVisible && count > 0) {
        // The lessons may have changed under the focus (another week): stay within them.
        const int current = qMin(m_keyStop, count - 1);
        const int target = current < 0 ? (next ? 0 : -1) : current + (next ? 1 : -1);
        if (target >= 0 && target < count) {
            moveToKeyStop(target);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

bool CalendarPane::openKeyStop(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    const QList<KeyStop> stops = keyStops();
    if (m_keyStop < 0 || m_keyStop >= stops.size())
        return false;
    m_keyFocusVisible = true;
    update();
    Q_EMIT tapped(stops.at(m_keyStop).details);
    return true;
}

void CalendarPane::focusInEvent(QFocusEvent *event)
{
    // Tab enters at the first lesson, Shift+Tab at the last; a click leaves no ring.
    const Qt::FocusReason reason = event->reason();
    m_keyFocusVisible = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (m_keyFocusVisible) {
        const int count = int(keyStops().size());
        moveToKeyStop(count == 0 ? -1 : reason == Qt::TabFocusReason ? 0 : count - 1);
    }
    QWidget::focusInEvent(event);
    update();
}

void CalendarPane::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CalendarPane::paintKeyFocus(QPainter &painter) const
{
    if (!hasFocus() || !m_keyFocusVisible)
        return;
    const QList<KeyStop> stops = keyStops();
    const QColor ring = AppTheme::focusRing(style().dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (m_keyStop >= 0 && m_keyStop < stops.size()) {
        painter.setClipRect(keyStopArea(), Qt::IntersectClip);
        const QRectF stop = QRectF(stops.at(m_keyStop).rect);
        // A gap in the surface's colour keeps the ring apart from a block of the same hue.
        painter.setPen(QPen(style().colors.surface, 2));
        painter.drawRoundedRect(stop.adjusted(-1, -1, 1, 1), 4, 4);
        painter.setPen(QPen(ring, 2));
        painter.drawRoundedRect(stop.adjusted(-3, -3, 3, 3), 5, 5);
    } else {
        painter.setPen(QPen(ring, 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    painter.restore();
}

namespace {
QImage::Format calendarPaneFrameFormat(const QColor &surface)
{
    return surface.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
}

QImage calendarPaneFrame(const QSize &pixels, qreal ratio, const QColor &surface)
{
    QImage frame(pixels, calendarPaneFrameFormat(surface));
    frame.setDevicePixelRatio(ratio);
    frame.fill(surface);
    return frame;
}
} // namespace

void CalendarPane::takeFrameMemory(QImage memory)
{
    m_frameMemory = std::move(memory);
    m_frame = m_frameMemory.isNull() ? QImage() : frameView(m_frameMemory.size());
}

QImage CalendarPane::frameView(const QSize &pixels)
{
    QImage view(m_frameMemory.bits(), pixels.width(), pixels.height(), m_frameMemory.bytesPerLine(),
                m_frameMemory.format());
    view.setDevicePixelRatio(m_frameMemory.devicePixelRatio());
    return view;
}

void CalendarPane::makeFrame(const QSize &pixels, qreal ratio, const QColor &surface)
{
    // A resize paints into memory a larger frame had: fresh memory's pages, faulted in as they
    // are first written, cost a window-sized paint more than the lessons did.
    const QImage::Format format = calendarPaneFrameFormat(surface);
    if (m_frameMemory.format() != format || m_frameMemory.width() < pixels.width()
        || m_frameMemory.height() < pixels.height()) {
        const QSize larger = m_frameMemory.format() == format ? pixels.expandedTo(m_frameMemory.size()) : pixels;
        m_frame = QImage();
        m_frameMemory = QImage();
        m_frameMemory = QImage(larger, format);
    }
    m_frameMemory.setDevicePixelRatio(ratio);
    m_frame = frameView(pixels);
    m_frame.fill(surface);
}

void CalendarPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Begun as early as the size is known, it is mostly there before the first lessons are.
    makeFirstFrame();
}

bool CalendarPane::frameSized() const
{
    return m_frame.size() == size() * devicePixelRatioF() && m_frame.devicePixelRatio() == devicePixelRatioF();
}

void CalendarPane::makeFirstFrame()
{
    if (m_frameComing || !m_frame.isNull() || size().isEmpty())
        return;
    m_frameComing = true;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    const QColor surface = style().colors.surface;
    takeFirstFrame(WorkerThread::run([pixels, ratio, surface] {
        WorkerThread::noteRead("calendar frame");
        return calendarPaneFrame(pixels, ratio, surface);
    }));
}

QCoro::Task<void> CalendarPane::takeFirstFrame(QCoro::Task<QImage> making)
{
    QPointer<CalendarPane> self(this);
    QImage frame = co_await std::move(making);
    if (!self)
        co_return;
    m_frameComing = false;
    // Made meanwhile (a slide drew the pane) or resized meanwhile, it is dropped; resized, one of
    // the new size is made: no paint may come to ask for it, and until it is there the pane paints
    // its lessons for whatever moves over it.
    const bool taken = m_frame.isNull() && frame.size() == size() * devicePixelRatioF();
    if (taken) {
        takeFrameMemory(std::move(frame));
        m_frameWhole = false;
    } else if (m_frame.isNull()) {
        makeFirstFrame();
    }
    // Strips that waited for it start over. Else what shows is few lessons or none (a week
    // read is painted in strips): painted into it at once, it is what a week read later shows
    // until its days are done.
    if (m_paintingStrips)
        updateInStrips();
    else if (taken)
        paintFrame(rect());
}

void CalendarPane::paintFrame(const QRegion &region)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    QRegion todo = region;
    if (!frameSized()) {
        makeFrame(pixels, ratio, style().colors.surface);
        m_frameWhole = false;
        todo = rect();
    }
    if (todo.isEmpty())
        return;
    {
        // What is kept must not be painted over: a painter's clip that replaced the pane's once
        // laid a translucent band again with each strip. Painted into a view of the frame that
        // ends at todo's bounds, no clip of a painter reaches further.
        const QRect pixelBounds =
            QRectF(QPointF(todo.boundingRect().topLeft()) * ratio, QSizeF(todo.boundingRect().size()) * ratio)
                .toAlignedRect()
                .intersected(m_frame.rect());
        const int depth = m_frame.depth() / 8;
        QImage bounded(m_frame.bits() + qsizetype(pixelBounds.y()) * m_frame.bytesPerLine()
                           + qsizetype(pixelBounds.x()) * depth,
                       pixelBounds.width(), pixelBounds.height(), m_frame.bytesPerLine(), m_frame.format());
        bounded.setDevicePixelRatio(ratio);
        QPainter painter(&bounded);
        painter.translate(-QPointF(pixelBounds.topLeft()) / ratio);
        // What a painter on the widget itself would start with.
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.setClipRegion(todo);
        paintPane(painter);
        paintKeyFocus(painter);
    }
    if (m_allStale) {
        m_stale = rect();
        m_allStale = false;
    }
    m_stale -= todo;
    m_frameWhole = m_frameWhole || m_stale.isEmpty();
}

void CalendarPane::update()
{
    // A change while strips are painted (the page settling around a week just read) starts
    // them over rather than painting everything in one turn.
    if (m_paintingStrips) {
        updateInStrips();
        return;
    }
    ++m_changes;
    m_allStale = true;
    QWidget::update();
}

void CalendarPane::updateInStrips()
{
    ++m_changes;
    m_allStale = true;
    if (!isVisible()) {
        m_paintingStrips = false;
        QWidget::update();
        return;
    }
    m_paintingStrips = true;
    paintStrip(m_changes, 0);
}

void CalendarPane::paintStrip(quint64 change, int index)
{
    // Each strip in a turn of its own; the turn after the last shows them all.
    QTimer::singleShot(0, this, [this, change, index] {
        if (change != m_changes)
            return;
        // The first frame is still being made: it starts them over when it comes.
        if (m_frameComing && !frameSized())
            return;
        const QList<int> edges = stripEdges();
        if (index + 1 >= edges.size()) {
            m_paintingStrips = false;
            QWidget::update();
            return;
        }
        const QRect strip(edges.at(index), 0, edges.at(index + 1) - edges.at(index), height());
        paintFrame(m_allStale ? QRegion(strip) : m_stale & strip);
        paintStrip(change, index + 1);
    });
}

void CalendarPane::updatePart(const QRegion &part)
{
    if (part.isEmpty())
        return;
    if (!m_allStale)
        m_stale += part;
    QWidget::update(part);
}

void CalendarPane::paintAhead(const QRect &strip)
{
    paintFrame(strip);
}

QList<int> CalendarPane::stripEdges() const
{
    constexpr int strips = 7;
    const int left = qBound(0, fixedLeft(), width());
    QList<int> edges;
    for (int i = 0; i <= strips; ++i)
        edges.append(left + (width() - left) * i / strips);
    return edges;
}

void CalendarPane::paintEvent(QPaintEvent *event)
{
    // Past midnight another day is today.
    const QDate today = m_context.today();
    if (today != m_frameToday) {
        m_frameToday = today;
        m_allStale = true;
    }
    // Only what changed since the last paint, or what was never painted ahead, is painted;
    // while strips are painted, what was shown before shows until they are all done.
    const bool sized = frameSized();
    if (m_frame.isNull() || (m_paintingStrips && !m_frameWhole && sized)) {
        // Until the first frame comes and has been painted whole, the pane paints itself, as a
        // plain widget does.
        makeFirstFrame();
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.fillRect(event->rect(), style().colors.surface);
        paintPane(painter);
        paintKeyFocus(painter);
        return;
    }
    if (!m_paintingStrips || !sized)
        paintFrame(m_allStale ? event->region() : event->region() & m_stale);
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPointF(0, 0), m_frame);
}

void CalendarPane::drawPicture(QPainter &painter, const QRect &strip)
{
    if (!frameSized())
        paintFrame(rect());
    const qreal ratio = m_frame.devicePixelRatio();
    painter.drawImage(QRectF(strip), m_frame,
                       QRectF(strip.x() * ratio, strip.y() * ratio, strip.width() * ratio,
                              strip.height() * ratio));
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->geometry().intersects(strip))
            child->render(&painter, child->pos(), QRegion(strip.translated(-child->pos())),
                          QWidget::DrawChildren);
}

void CalendarPane::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange || event->type() == QEvent::LocaleChange)
        update();
    QWidget::changeEvent(event);
}
#include "moc_calendar_pane.cpp"
