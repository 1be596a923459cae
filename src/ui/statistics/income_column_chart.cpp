/*
 * Draws a grouped column chart with value labels, a legend and an animated entry, and lets mouse
 * and keyboard pick a column. Data, format and size changes only mark the geometry stale; layout()
 * recomputes it on the next use, and painting and hit testing share the result. Columns are
 * numbered category by category, index = category * seriesCount() + series, and this number links
 * the column, label and band lists with the current and pressed column. Hover, clicks and arrow
 * keys all go through setCurrent(), so there is one highlight at a time.
 */
#include "ui/statistics/income_column_chart.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>

namespace {
constexpr double incomeChartTopMargin = 8;
constexpr double incomeChartSideInset = 4;
// The columns of a category take this share of its slot; the rest is split evenly on both sides.
constexpr double incomeChartGroupShare = 0.65;
// Each column gives this share of its place in the month to the gap beside it.
constexpr double incomeChartColumnSpacing = 0.18;
constexpr double incomeChartCornerRadius = 6;
constexpr double incomeChartLabelLift = 2;
constexpr double incomeChartCategoryGap = 6;
constexpr double incomeChartLegendGap = 12;
constexpr double incomeChartLegendMarker = 10;
constexpr double incomeChartLegendSpacing = 16;
constexpr int incomeChartEntryMs = 1500;
} // namespace

IncomeColumnChart::IncomeColumnChart(QWidget *parent)
    : QWidget(parent)
    , m_format([](double value) { return QString::number(value); })
    , m_entry(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and hovering would
    // highlight nothing.
    setMouseTracking(true);
    m_entry->setStartValue(0.0);
    m_entry->setEndValue(1.0);
    m_entry->setDuration(incomeChartEntryMs);
    m_entry->setEasingCurve(QEasingCurve::OutCubic);
    // The animation changes only the progress used while painting. The geometry stays at its final
    // size, so hit testing and tooltips work during the entry too.
    connect(m_entry, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
}

// The highlight and the pressed column are dropped because their numbers refer to the old data.
void IncomeColumnChart::setData(const QStringList &categories, const QList<Series> &series,
                                std::pair<double, double> range)
{
    m_categories = categories;
    m_series = series;
    m_range = range;
    m_current = -1;
    m_pressed = -1;
    m_layoutValid = false;
    // Starting an animation that is still running has no effect, so it is stopped first to make
    // the entry replay from 0.
    m_entry->stop();
    m_progress = 0;
    m_entry->start();
    update();
}

// The format must be callable, since layout and painting both invoke it. Other texts have other
// widths, which can change the label font and positions, so the geometry becomes stale.
void IncomeColumnChart::setLabelFormat(std::function<QString(double)> format)
{
    m_format = std::move(format);
    m_layoutValid = false;
    update();
}

QStringList IncomeColumnChart::seriesNames() const
{
    QStringList names;
    for (const Series &entry : m_series)
        names << entry.name;
    return names;
}

// Ordered by series first, unlike the columns. Two series over two categories give A0, A1, B0, B1
// here, while the columns run A0, B0, A1, B1. A series with too few values counts as 0 for the
// rest.
QStringList IncomeColumnChart::valueLabels() const
{
    QStringList texts;
    for (const Series &entry : m_series)
        for (int index = 0; index < m_categories.size(); ++index)
            texts << m_format(entry.values.value(index));
    return texts;
}

// An index beyond the list yields an empty rectangle, as it does when there is no data.
QRectF IncomeColumnChart::columnRect(int category, int series) const
{
    return layout().columns.value(category * seriesCount() + series);
}

QRectF IncomeColumnChart::valueLabelRect(int category, int series) const
{
    return layout().labels.value(category * seriesCount() + series);
}

// Reverses the column number: with two series, column 5 is category 2, series 1.
std::pair<int, int> IncomeColumnChart::highlighted() const
{
    if (m_current < 0)
        return {-1, -1};
    return {m_current / seriesCount(), m_current % seriesCount()};
}

int IncomeColumnChart::columnCount() const
{
    return int(m_categories.size()) * seriesCount();
}

// Maps a value linearly onto the plot, with y growing downwards. For a range of 0 to 200 and a
// plot 100 px high ending at y = 120, the value 50 gives 120 - 25 = 95. Values outside the range
// land outside the plot, so callers clamp the result.
double IncomeColumnChart::valueY(const QRectF &plot, double value) const
{
    const double span = m_range.second - m_range.first;
    if (span <= 0)
        return plot.bottom();
    return plot.bottom() - (value - m_range.first) / span * plot.height();
}

const IncomeColumnChart::Layout &IncomeColumnChart::layout() const
{
    if (m_layoutValid)
        return m_layout;
    // Raised labels may need more room than the axis leaves above the tallest column: shrink
    // the plot from the top until every label is inside the widget.
    double padding = 0;
    // Shrinking the plot moves the columns and labels, so each pass computes all of it anew and
    // adds the remaining overflow to the padding. If the highest label starts at -10, the padding
    // becomes 10 and the next plot starts at 8 + 10 = 18. At most four passes run.
    for (int pass = 0; pass < 4; ++pass) {
        m_layout = computeLayout(padding);
        double top = m_layout.plot.top();
        for (const QRectF &label : std::as_const(m_layout.labels))
            top = std::min(top, label.top());
        if (top >= 0)
            break;
        padding += -top;
    }
    m_layoutValid = true;
    return m_layout;
}

IncomeColumnChart::Layout IncomeColumnChart::computeLayout(double topPadding) const
{
    Layout result;
    const QFontMetricsF small(AppTypography::font(TextRole::small));
    // Room kept below the plot for the category row, the legend row and their gaps. With a 14 px
    // font height that is 14 + 12 + 14 + 6 = 46. paintEvent() places both rows with the same
    // constants, so the two must change together.
    const double bottomRows = small.height() + incomeChartLegendGap + small.height() + incomeChartCategoryGap;
    const double top = incomeChartTopMargin + topPadding;
    result.plot = QRectF(incomeChartSideInset, top, std::max(0.0, width() - 2 * incomeChartSideInset),
                         std::max(0.0, height() - bottomRows - top));
    // Where zero lies outside the range, the columns grow from the nearest edge of the plot: for
    // 10 to 50 the baseline is the plot's bottom.
    result.baseline = std::clamp(valueY(result.plot, 0), result.plot.top(), result.plot.bottom());
    const int categories = int(m_categories.size());
    const int series = seriesCount();
    // Also guards the divisions by both counts below.
    if (categories == 0 || series == 0)
        return result;
    const double slot = result.plot.width() / categories;
    // For a slot of 100 px and two series a column gets 100 * 0.65 / 2 = 32.5 px. The group starts
    // 17.5 px into the slot, and the drawn bar is inset by 32.5 * 0.18 / 2, about 2.9 px, on each
    // side.
    const double columnWidth = slot * incomeChartGroupShare / series;

    // The series' own size unless a label is wider than its column; never below 11 px.
    result.labelFont = AppTypography::font(TextRole::smallStrong);
    for (const QString &text : valueLabels())
        if (QFontMetricsF(result.labelFont).horizontalAdvance(text) > columnWidth) {
            // One label that is too wide switches the font for all of them, so the figures keep a
            // common size.
            result.labelFont = AppTypography::font(TextRole::badge);
            break;
        }
    const QFontMetricsF labelMetrics(result.labelFont);

    QList<double> values; // in the columns' order
    for (int category = 0; category < categories; ++category) {
        const double left = result.plot.left() + slot * category + slot * (1 - incomeChartGroupShare) / 2;
        for (int index = 0; index < series; ++index) {
            const double value = m_series.at(index).values.value(category);
            values.append(value);
            const double x = left + columnWidth * index;
            const double inset = columnWidth * incomeChartColumnSpacing / 2;
            const double y = std::clamp(valueY(result.plot, value), result.plot.top(), result.plot.bottom());
            // Taking the smaller and larger y gives a proper rectangle either way: positive values
            // stand on the baseline, negative ones hang from it.
            result.columns.append(QRectF(QPointF(x + inset, std::min(y, result.baseline)),
                                         QPointF(x + columnWidth - inset, std::max(y, result.baseline))));
            // The band is the area that reacts to the mouse. It spans the full column width from
            // the widget's top, so a very short column can still be hit.
            result.bands.append(QRectF(x, 0, columnWidth, std::max(result.plot.bottom(), result.columns.last().bottom())));
        }
    }
    // Each label stands above its column; one that meets an earlier label or another column is
    // raised above it, so narrow columns never print figures over each other.
    for (int column = 0; column < result.columns.size(); ++column) {
        const QString text = m_format(values.at(column));
        const QSizeF size(std::ceil(labelMetrics.horizontalAdvance(text)) + 2, std::ceil(labelMetrics.height()));
        const QRectF &bar = result.columns.at(column);
        QRectF box(QPointF(bar.center().x() - size.width() / 2, 0), size);
        // The top of a negative column is the baseline, so its label stands above the baseline as
        // well.
        box.moveBottom(std::min(bar.top(), result.baseline) - incomeChartLabelLift);
        // Keeps the label inside the widget sideways. The inner max keeps the upper bound from
        // falling below 0, which std::clamp requires; a label wider than the widget starts at 0.
        box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - box.width())));
        // Raising the box can bring it into an obstacle checked earlier, so the scan repeats until
        // a whole round moves nothing. Each move goes upwards and clears that obstacle for good,
        // so the loop ends. Only labels of earlier columns exist yet, and the label's own column
        // is left out.
        for (bool moved = true; moved;) {
            moved = false;
            for (int other = 0; other < result.columns.size(); ++other) {
                for (const QRectF *obstacle : {other < column ? &result.labels.at(other) : nullptr,
                                               other != column ? &result.columns.at(other) : nullptr})
                    if (obstacle && box.intersects(*obstacle)) {
                        box.moveBottom(obstacle->top() - 1);
                        moved = true;
                    }
            }
        }
        result.labels.append(box);
    }
    return result;
}

// Returns -1 between the groups, below the bands and when there is no data.
int IncomeColumnChart::columnAt(QPointF point) const
{
    const QList<QRectF> &bands = layout().bands;
    for (int column = 0; column < bands.size(); ++column)
        if (bands.at(column).contains(point))
            return column;
    return -1;
}

// Expects a valid column number; that also means seriesCount() is not 0.
QString IncomeColumnChart::tooltipText(int column) const
{
    const Series &entry = m_series.at(column % seriesCount());
    return entry.name + QStringLiteral(": ") + m_format(entry.values.value(column / seriesCount()));
}

void IncomeColumnChart::setCurrent(int column)
{
    // Mouse moves within one column end here and cause no repaint.
    if (column == m_current)
        return;
    m_current = column;
    update();
}

void IncomeColumnChart::showTooltipFor(int column, QPoint globalPos)
{
    const QRectF band = layout().bands.value(column);
    // Qt hides the tooltip once the cursor leaves the given rectangle, here the column's band.
    QToolTip::showText(globalPos, tooltipText(column), this, band.toAlignedRect());
}

void IncomeColumnChart::paintEvent(QPaintEvent *)
{
    const Layout &geometry = layout();
    const AppThemeColors &c = AppThemeColors::of(this);
    const bool dark = AppTheme::isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int series = seriesCount();

    // Painted before the columns so that the wash lies behind them. It reaches from the label or
    // bar top, whichever is higher, to the bar's end, with 3 px to spare; the ring around it
    // appears only with keyboard focus on the chart.
    if (m_current >= 0 && m_current < geometry.columns.size()) {
        const QRectF bar = geometry.columns.at(m_current);
        const QRectF label = geometry.labels.at(m_current);
        const QRectF band = QRectF(QPointF(bar.left() - 3, std::min(label.top(), bar.top()) - 3),
                                   QPointF(bar.right() + 3, std::max(bar.bottom(), geometry.baseline) + 3));
        QColor wash = m_series.at(m_current % series).colour;
        wash.setAlpha(dark ? 0x44 : 0x22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(band, 4, 4);
        if (hasFocus()) {
            painter.setPen(QPen(AppTheme::focusRing(dark), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(band.adjusted(-1, -1, 1, 1), 5, 5);
        }
    }

    painter.setFont(geometry.labelFont);
    for (int column = 0; column < geometry.columns.size(); ++column) {
        const Series &entry = m_series.at(column % series);
        const double value = entry.values.value(column / series);
        QRectF bar = geometry.columns.at(column);
        // The entry grows every column out of the baseline; its label rides on its top.
        const double shift = (1 - m_progress) * (value >= 0 ? geometry.baseline - bar.top() : 0);
        // With the baseline at 100, a final top of 40 and progress 0.25, the shift is 0.75 * 60 =
        // 45: the column is drawn from 85 to 100 and its label 45 px below its final place. A
        // negative column grows downwards instead, and its label stays put.
        if (value >= 0)
            bar.setTop(bar.top() + shift);
        else
            bar.setBottom(geometry.baseline + (bar.bottom() - geometry.baseline) * m_progress);
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.colour);
        // Limited to half the bar's width and height, so a bar 4 px high gets a radius of 2.
        const double radius = std::min({incomeChartCornerRadius, bar.width() / 2, bar.height() / 2});
        painter.drawRoundedRect(bar, radius, radius);
        painter.setPen(entry.colour);
        painter.drawText(geometry.labels.at(column).translated(0, shift), Qt::AlignCenter, m_format(value));
    }

    const QFont smallFont = AppTypography::font(TextRole::small);
    const QFontMetricsF small(smallFont);
    painter.setFont(smallFont);
    painter.setPen(c.textSub);
    const int categories = int(m_categories.size());
    const double categoryTop = geometry.plot.bottom() + incomeChartCategoryGap;
    if (categories > 0) {
        const double slot = geometry.plot.width() / categories;
        for (int category = 0; category < categories; ++category) {
            const QRectF cell(geometry.plot.left() + slot * category, categoryTop, slot, small.height());
            painter.drawText(cell, Qt::AlignCenter,
                             small.elidedText(m_categories.at(category), Qt::ElideRight, slot - 4));
        }
    }

    double legendWidth = 0;
    for (const Series &entry : m_series)
        legendWidth += incomeChartLegendMarker + 6 + small.horizontalAdvance(entry.name) + incomeChartLegendSpacing;
    // The last entry needs no gap after it. Names 40 and 30 px wide give 72 + 62 - 16 = 118, so in
    // a widget of 318 px the legend starts at 100. A legend wider than the widget starts at 0.
    legendWidth -= incomeChartLegendSpacing;
    double x = std::max(0.0, (width() - legendWidth) / 2);
    const double legendTop = categoryTop + small.height() + incomeChartLegendGap;
    for (const Series &entry : m_series) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.colour);
        painter.drawRoundedRect(QRectF(x, legendTop + (small.height() - incomeChartLegendMarker) / 2,
                                       incomeChartLegendMarker, incomeChartLegendMarker),
                                2, 2);
        x += incomeChartLegendMarker + 6;
        const double textWidth = small.horizontalAdvance(entry.name) + 1;
        painter.setPen(c.textSub);
        painter.drawText(QRectF(x, legendTop, textWidth, small.height()), Qt::AlignLeft | Qt::AlignVCenter, entry.name);
        x += textWidth + incomeChartLegendSpacing;
    }
}

void IncomeColumnChart::resizeEvent(QResizeEvent *event)
{
    // The geometry is derived from the widget's size.
    m_layoutValid = false;
    QWidget::resizeEvent(event);
}

void IncomeColumnChart::mouseMoveEvent(QMouseEvent *event)
{
    const int column = columnAt(event->position());
    if (column >= 0) {
        setCurrent(column);
        showTooltipFor(column, event->globalPosition().toPoint());
    } else {
        // With focus, the highlight stays where it was so the arrow keys can go on from there.
        if (!hasFocus())
            setCurrent(-1);
        QToolTip::hideText();
    }
    QWidget::mouseMoveEvent(event);
}

void IncomeColumnChart::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? columnAt(event->position()) : -1;
    QWidget::mousePressEvent(event);
}

void IncomeColumnChart::mouseReleaseEvent(QMouseEvent *event)
{
    const int column = event->button() == Qt::LeftButton ? columnAt(event->position()) : -1;
    // A click counts only if press and release hit the same column. The check for 0 matters
    // because a press and a release that both miss give -1 and would compare equal.
    const bool tapped = column >= 0 && column == m_pressed;
    m_pressed = -1;
    if (tapped) {
        setCurrent(column);
        showTooltipFor(column, event->globalPosition().toPoint());
        Q_EMIT columnActivated(column / seriesCount(), column % seriesCount());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void IncomeColumnChart::leaveEvent(QEvent *event)
{
    if (!hasFocus())
        setCurrent(-1);
    QWidget::leaveEvent(event);
}

void IncomeColumnChart::keyPressEvent(QKeyEvent *event)
{
    const int count = columnCount();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (count > 0) {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            // The first arrow key selects column 0 whichever way it points. After that the
            // selection stops at both ends and does not wrap round.
            setCurrent(m_current < 0 ? 0 : std::clamp(m_current + step, 0, count - 1));
            const QRectF bar = layout().columns.at(m_current);
            showTooltipFor(m_current, mapToGlobal(QPointF(bar.center().x(), bar.top())).toPoint());
        }
        // Arrow keys are consumed even without data, so they do not travel on to the parent.
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current >= 0 && m_current < count) {
            Q_EMIT columnActivated(m_current / seriesCount(), m_current % seriesCount());
            return;
        }
        // With nothing selected the key goes to the base class, which may pass it on.
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void IncomeColumnChart::focusInEvent(QFocusEvent *event)
{
    // Focus gained by keyboard selects the first column so there is something to see and activate.
    // With a mouse click, the column under the cursor decides.
    if (m_current < 0 && columnCount() > 0 && event->reason() != Qt::MouseFocusReason)
        setCurrent(0);
    // The focus ring depends on hasFocus(), so a repaint is needed even when the current column
    // did not change.
    update();
    QWidget::focusInEvent(event);
}

void IncomeColumnChart::focusOutEvent(QFocusEvent *event)
{
    // While the cursor is over the chart the highlight belongs to the hover and is kept.
    if (!underMouse())
        setCurrent(-1);
    update();
    QWidget::focusOutEvent(event);
}

#include "moc_income_column_chart.cpp"
