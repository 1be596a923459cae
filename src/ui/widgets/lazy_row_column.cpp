#include "ui/widgets/lazy_row_column.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {
// Until a kind's first row is measured.
constexpr int lazyRowFirstGuess = 48;
// A column not shown yet fills as much as a window would show.
constexpr int lazyRowHiddenView = 600;
} // namespace

LazyRowColumn::LazyRowColumn(QScrollArea *scroll, QWidget *parent)
    : QWidget(parent)
    , m_scroll(scroll)
    , m_viewport(scroll->viewport())
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRowColumn::fill);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LazyRowColumn::fill);
    scroll->viewport()->installEventFilter(this);
}

void LazyRowColumn::setRows(Rows rows)
{
    const bool keyed = bool(rows.key);
    for (const auto &[row, widget] : m_made) {
        const auto key = m_madeKey.find(row);
        if (keyed && key != m_madeKey.end() && !m_spare.contains(key->second))
            m_spare.insert(key->second, widget);
        else
            release(widget);
    }
    m_made.clear();
    m_madeKey.clear();
    m_rows = std::move(rows);
    const auto count = std::size_t(std::max(m_rows.count, 0));
    // A refresh mostly shows the same rows: a row of the same kind keeps the height it had
    // until it is measured again, so the rows above the view keep their length.
    const std::vector<int> oldKind = std::exchange(m_kind, std::vector<int>(count, 0));
    const std::vector<int> oldHeight = std::exchange(m_height, std::vector<int>(count, 0));
    m_measured.assign(count, 0);
    m_gapBelow.clear();
    for (std::size_t row = 0; row < count; ++row) {
        m_kind[row] = m_rows.kind ? m_rows.kind(int(row)) : 0;
        m_height[row] = row < oldKind.size() && oldKind[row] == m_kind[row]
            ? oldHeight[row]
            : m_guess.value(m_kind[row], lazyRowFirstGuess);
    }
    updateTops();
    updateGeometry();
    fill();
}

void LazyRowColumn::setGuess(int kind, int height)
{
    m_guess.insert(kind, height);
}

void LazyRowColumn::setGapAfter(int kind, int gap)
{
    m_gap.insert(kind, gap);
    m_gapBelow.clear();
}

int LazyRowColumn::rowTop(int row) const
{
    return row >= 0 && row < int(m_top.size()) ? m_top[std::size_t(row)] : 0;
}

int LazyRowColumn::rowAt(int y) const
{
    if (m_height.empty())
        return -1;
    const auto end = m_top.begin() + std::ptrdiff_t(m_height.size());
    return int(std::upper_bound(m_top.begin(), end, y) - m_top.begin()) - 1;
}

QWidget *LazyRowColumn::rowWidget(int row) const
{
    const auto found = m_made.find(row);
    return found == m_made.end() ? nullptr : found->second;
}

int LazyRowColumn::rowOf(const QWidget *widget) const
{
    for (const auto &[row, made] : m_made)
        if (made == widget)
            return row;
    return -1;
}

QList<QWidget *> LazyRowColumn::madeRows() const
{
    QList<QWidget *> rows;
    for (const auto &[row, widget] : m_made)
        rows.append(widget);
    return rows;
}

QSize LazyRowColumn::sizeHint() const
{
    return { 0, m_total };
}

QSize LazyRowColumn::minimumSizeHint() const
{
    return { 0, m_total };
}

void LazyRowColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fill();
}

void LazyRowColumn::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    fill();
}

void LazyRowColumn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fill();
}

bool LazyRowColumn::eventFilter(QObject *watched, QEvent *event)
{
    // No cast of the scroll area here: its children's events come while it is being destroyed.
    if (event->type() == QEvent::Resize && watched == m_viewport.data())
        fill();
    return QWidget::eventFilter(watched, event);
}

int LazyRowColumn::gapAfter(int row) const
{
    return row + 1 < int(m_kind.size()) ? m_gap.value(m_kind[std::size_t(row)], 0) : 0;
}

void LazyRowColumn::updateTops()
{
    // Each fill runs this a few times over thousands of rows: the gaps are looked up once a
    // setRows.
    if (m_gapBelow.size() != m_height.size()) {
        m_gapBelow.resize(m_height.size());
        for (std::size_t row = 0; row < m_height.size(); ++row)
            m_gapBelow[row] = gapAfter(int(row));
    }
    m_top.resize(m_height.size() + 1);
    int top = 0;
    for (std::size_t row = 0; row < m_height.size(); ++row) {
        m_top[row] = top;
        top += m_height[row] + m_gapBelow[row];
    }
    m_top[m_height.size()] = top;
}

int LazyRowColumn::measure(QWidget *widget) const
{
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width())
                                                   : widget->sizeHint().height();
    return std::clamp(height, widget->minimumHeight(),
        std::max(widget->maximumHeight(), widget->minimumHeight()));
}

int LazyRowColumn::viewHeight() const
{
    const int height = m_scroll->viewport()->height();
    return isVisible() ? height : std::max(height, lazyRowHiddenView);
}

int LazyRowColumn::viewTop() const
{
    return mapFrom(m_scroll->viewport(), QPoint(0, 0)).y();
}

bool LazyRowColumn::makeAndMeasure(int row, int top, int &shift)
{
    QWidget *&widget = m_made[row];
    bool kept = false;
    bool made = false;
    if (!widget) {
        if (m_rows.key) {
            const QString key = m_rows.key(row);
            widget = m_spare.take(key);
            kept = widget != nullptr;
            m_madeKey[row] = key;
        }
        if (!widget) {
            widget = m_rows.make(row);
            widget->setParent(this);
            // Counted until control is back in the event loop: one event may fill several times.
            if (m_mostAtOnce > 0 && m_madeNow++ == 0)
                QTimer::singleShot(0, this, [this] { m_madeNow = 0; });
        }
        made = true;
    }
    const auto at = std::size_t(row);
    if (m_measured[at])
        return made;
    m_measured[at] = 1;
    // A widget kept for its key shows the same at the same width: its height stands (a
    // long chat's text rows cost more to measure than to keep).
    const int height = kept && widget->width() == width() ? widget->height() : measure(widget);
    const int kind = m_kind[at];
    const int count = int(m_height.size());
    if (!m_guessed.contains(kind)) {
        // A kind's first measured row moves every row of it not measured yet.
        m_guessed.insert(kind);
        const int old = m_guess.value(kind, lazyRowFirstGuess);
        m_guess.insert(kind, height);
        for (int other = 0; other < count; ++other) {
            const auto o = std::size_t(other);
            if (m_measured[o] || m_kind[o] != kind || m_height[o] != old)
                continue;
            if (m_top[o] < top)
                shift += height - old;
            m_height[o] = height;
            m_changed = true;
        }
    }
    if (height != m_height[at]) {
        if (m_top[at] < top)
            shift += height - m_height[at];
        m_height[at] = height;
        m_changed = true;
    }
    return made;
}

void LazyRowColumn::fill()
{
    // Not in the scroll area (yet, or any longer): nothing is near its view.
    if (m_filling || !m_scroll || !m_scroll->viewport()->isAncestorOf(this))
        return;
    m_filling = true;
    if (width() != m_measuredWidth) {
        m_measuredWidth = width();
        std::fill(m_measured.begin(), m_measured.end(), 0);
        m_guessed.clear();
    }
    const int view = viewHeight();
    const int ahead = std::max(view / 4, 120);
    const int count = int(m_height.size());
    bool madeAny = false;
    int top = 0;
    for (int pass = 0; pass < 4 && count > 0; ++pass) {
        updateTops();
        top = viewTop();
        // The rows on screen and one either side, for Tab to go on to: those further are made
        // in the pauses after.
        const int first = std::max(rowAt(top) - 1, 0);
        const int last = std::min(rowAt(top + view) + 1, count - 1);
        int shift = 0;
        m_changed = false;
        for (int row = first; row <= last; ++row)
            if (mayMakeNow(row))
                madeAny |= makeAndMeasure(row, top, shift);
        if (!m_changed)
            break;
        keepInPlace(shift);
    }
    if (m_rows.key && !m_spare.isEmpty() && count > 0) {
        // A reload keeps the rows made in the pauses too, where their keys are still listed.
        int shift = 0;
        m_changed = false;
        const auto [first, last] = prefillRange(top, view);
        for (int row = first; row <= last; ++row)
            if (!m_made.count(row) && m_spare.contains(m_rows.key(row)))
                madeAny |= makeAndMeasure(row, top, shift);
        if (m_changed)
            keepInPlace(shift);
    }
    place(top, view, ahead, madeAny);
    m_filling = false;
    queuePrefill();
}

bool LazyRowColumn::mayMakeNow(int row) const
{
    if (m_mostAtOnce <= 0 || m_madeNow < m_mostAtOnce || m_made.count(row))
        return true;
    // A widget kept for the row's key is only moved.
    return m_rows.key && m_spare.contains(m_rows.key(row));
}

void LazyRowColumn::keepInPlace(int shift)
{
    updateTops();
    // What is on screen stays in place as rows above it change height.
    if (shift != 0)
        m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->value() + shift);
}

void LazyRowColumn::place(int top, int view, int ahead, bool madeAny)
{
    updateTops();
    // Rows a view further away go, but never the one holding the focus.
    const int keepFrom = top - view - 2 * ahead;
    const int keepTo = top + 2 * view + 2 * ahead;
    QWidget *focus = QApplication::focusWidget();
    for (auto it = m_made.begin(); it != m_made.end();) {
        const auto at = std::size_t(it->first);
        const bool far = m_top[at] + m_height[at] < keepFrom || m_top[at] > keepTo;
        if (far && !(focus && (it->second == focus || it->second->isAncestorOf(focus)))) {
            delete it->second;
            m_madeKey.erase(it->first);
            it = m_made.erase(it);
            continue;
        }
        it->second->setGeometry(0, m_top[at], width(), m_height[at]);
        if (it->second->isHidden())
            it->second->show();
        ++it;
    }
    // Widgets of the previous rows whose key no row near the view has now.
    for (QWidget *spare : std::exchange(m_spare, {}))
        release(spare);
    if (madeAny)
        orderFocus();
    if (m_top.back() != m_total) {
        m_total = m_top.back();
        updateGeometry();
    }
}

std::optional<int> LazyRowColumn::nextToPrefill() const
{
    if (!isVisible() || m_height.empty())
        return std::nullopt;
    // The next view down, then up to half a view up, nearest first: paging or scrolling there
    // then finds its rows made in the pauses before.
    const int view = viewHeight();
    const int top = viewTop();
    // The view's own rows first, where an event made no more than its share of them.
    const int count = int(m_height.size());
    for (int row = std::max(rowAt(top) - 1, 0); row <= std::min(rowAt(top + view) + 1, count - 1); ++row)
        if (!m_made.count(row))
            return row;
    const auto [first, last] = prefillRange(top, view);
    for (int row = std::max(rowAt(top + view), 0); row <= last; ++row)
        if (!m_made.count(row))
            return row;
    for (int row = rowAt(top) - 1; row >= first; --row)
        if (!m_made.count(row))
            return row;
    return std::nullopt;
}

std::pair<int, int> LazyRowColumn::prefillRange(int top, int view) const
{
    const int count = int(m_height.size());
    return {std::max(rowAt(top - view / 2), 0), std::min(rowAt(top + 2 * view), count - 1)};
}

void LazyRowColumn::queuePrefill()
{
    if (m_prefillQueued || !nextToPrefill())
        return;
    m_prefillQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_prefillQueued = false;
        prefill();
    });
}

void LazyRowColumn::prefill()
{
    if (m_filling || !m_scroll || !m_scroll->viewport()->isAncestorOf(this) || width() != m_measuredWidth)
        return;
    m_filling = true;
    updateTops();
    const int top = viewTop();
    int shift = 0;
    bool madeAny = false;
    m_changed = false;
    // Two rows a turn, so input and painting come between.
    for (int slice = 0; slice < (m_mostAtOnce > 0 ? std::min(m_mostAtOnce, 2) : 2); ++slice) {
        const std::optional<int> row = nextToPrefill();
        if (!row)
            break;
        madeAny |= makeAndMeasure(*row, top, shift);
    }
    if (m_changed)
        keepInPlace(shift);
    const int view = viewHeight();
    place(viewTop(), view, std::max(view / 4, 120), madeAny);
    m_filling = false;
    queuePrefill();
}

void LazyRowColumn::release(QWidget *widget) const
{
    if (!m_releaseLater) {
        delete widget;
        return;
    }
    widget->hide();
    widget->deleteLater();
}

void LazyRowColumn::orderFocus()
{
    QWidget *previous = nullptr;
    for (const auto &[row, widget] : m_made) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous && previous->nextInFocusChain() != widget)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

#include "moc_lazy_row_column.cpp"
