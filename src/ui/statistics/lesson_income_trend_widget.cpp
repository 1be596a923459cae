/*
 * Draws the monthly income card from three maps of month to amount. points() merges them into one
 * sorted list, and build() shows that as a column chart, or as an empty box when every amount is
 * 0. The switch adds or removes the subscription series: it writes the shared flag and runs
 * build() again, which replaces the content below it. build() also refills m_points and m_types,
 * which turn a tapped column back into a month key and a series type for the click handler.
 */
#include "ui/statistics/lesson_income_trend_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"
#include "core/util/statistics_number_text.h"
#include "ui/statistics/income_column_chart.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Also the ink of the header icon.
constexpr QRgb incomeTrendSaleColour = 0xFF2563EB;
constexpr QRgb incomeTrendConsumeColour = 0xFFB45309;
// Also used for the switch, which ties it to the series it controls.
constexpr QRgb incomeTrendSubscriptionColour = 0xFF7C3AED;
constexpr QRgb incomeTrendIconCircle = 0xFFDBEAFE;
constexpr int incomeTrendEmptyHeight = 180;
constexpr int incomeTrendChartHeight = 260;

// One series to draw, with the type to report when it is tapped.
struct IncomeTrendSeries {
    QString name;
    QRgb colour;
    IncomeTrendType type;
    // Selects which amount of a Point the series draws, so one loop in build() serves every
    // series.
    double LessonIncomeTrendWidget::Point::*value;
};
} // namespace

// The subscription flag is shared with the caller, so the choice can outlast this card. A null
// pointer is replaced by a flag of the card's own, initially false, and the code below can
// dereference it without a check.
LessonIncomeTrendWidget::LessonIncomeTrendWidget(const IncomeTrendMap &incomeTrend,
                                                 const IncomeTrendMap &consumeIncomeTrend,
                                                 const IncomeTrendMap &subscriptionIncomeTrend,
                                                 const QString &incomeSeriesName, ItemClick onItemClick,
                                                 std::shared_ptr<bool> showSubscriptionIncome, const QDate &today,
                                                 QWidget *parent)
    : StatisticsCard(QStringLiteral("lessonIncomeTrendWidget"), parent)
    , m_income(incomeTrend)
    , m_consume(consumeIncomeTrend)
    , m_subscription(subscriptionIncomeTrend)
    , m_incomeSeriesName(incomeSeriesName)
    , m_onItemClick(std::move(onItemClick))
    , m_showSubscription(showSubscriptionIncome ? std::move(showSubscriptionIncome) : std::make_shared<bool>(false))
    , m_today(today)
{
    const auto l = L();
    addHeader(StatisticsGlyphs::Shape::trend,
              StatisticsAccent{QColor::fromRgba(incomeTrendIconCircle), QColor::fromRgba(incomeTrendSaleColour)},
              l->statIncomeTrend(), l->statIncomeTrendHint(), nullptr);
    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(8);
    switchRow->addWidget(label(QStringLiteral("incomeTrendSwitchLabel"), l->statShowSubscriptionIncome(),
                               TextRole::small, TextTone::sub));
    m_switch = new ToggleSwitch(this);
    m_switch->setObjectName(QStringLiteral("incomeTrendSubscriptionSwitch"));
    m_switch->setAccessibleName(l->statShowSubscriptionIncome());
    // Set before the signal is connected: restoring the choice must not run build(), as m_content
    // does not exist yet.
    m_switch->setChecked(*m_showSubscription);
    m_switch->setFixedColors({QColor::fromRgba(incomeTrendSubscriptionColour), QColor::fromRgba(0xFFD7DCE5),
                              Qt::white, QColor::fromRgba(incomeTrendSubscriptionColour), QColor::fromRgba(0xFF9AA3B2)});
    switchRow->addWidget(m_switch);
    switchRow->addStretch(1);
    body()->addLayout(switchRow);
    connect(m_switch, &ToggleSwitch::toggled, this, [this](bool on) {
        *m_showSubscription = on;
        // Reads the flag, so it has to come after the assignment.
        build();
    });
    // Holds only what build() replaces; the header and the switch stay outside it and survive a
    // rebuild.
    m_content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(m_content);
    build();
}

// Gives one point for each month found in at least one map, with 0 where a map lacks it. Income
// for 2024-01 and 2024-03 plus consumption for 2024-02 makes three points; a month absent from all
// maps is not filled in.
QList<LessonIncomeTrendWidget::Point> LessonIncomeTrendWidget::points(const IncomeTrendMap &income,
                                                                      const IncomeTrendMap &consume,
                                                                      const IncomeTrendMap &subscription,
                                                                      const QDate &today)
{
    QStringList keys = income.keys() + consume.keys() + subscription.keys();
    keys.removeDuplicates();
    // Sorting as text is chronological only because the year comes first and the month has two
    // digits; "2024-9" would land after "2024-10".
    std::sort(keys.begin(), keys.end());
    const QString locale = L()->localeName();
    QList<Point> points;
    for (const QString &key : std::as_const(keys)) {
        // The label starts out as the key itself and keeps it if the key is not a valid month, as
        // with "2024-13".
        Point point{key, key, income.value(key), consume.value(key), subscription.value(key)};
        const QStringList parts = key.split(u'-');
        bool yearOk = false;
        bool monthOk = false;
        const int year = parts.value(0).toInt(&yearOk);
        // Without a month part this is 0, which makes the date below invalid.
        const int month = parts.size() > 1 ? parts.at(1).toInt(&monthOk) : 0;
        const QDate first(year, month, 1);
        // The year is left out for the current year: with today in 2025, English shows "2025-03"
        // as "Mar" and "2024-12" as "Dec 2024".
        if (yearOk && monthOk && first.isValid())
            point.label = IcuDateFormat::formatSkeleton(first.startOfDay(),
                                                        year == today.year() ? QStringLiteral("MMM")
                                                                             : QStringLiteral("yMMM"),
                                                        locale);
        points.append(point);
    }
    return points;
}

// Adds headroom of a fifth above and a tenth below: amounts from -100 to 500 give -110 to 600.
// Both ends start from 0, so the zero line is always inside the range, and the fallback of 1 keeps
// the span above zero. Subscription income counts even while it is hidden, so the axis does not
// jump when the switch is used.
std::pair<double, double> LessonIncomeTrendWidget::axisRange(const QList<Point> &points)
{
    double largest = 0;
    double smallest = 0;
    for (const Point &point : points)
        for (double value : {point.income, point.consumeIncome, point.subscriptionIncome}) {
            largest = std::max(largest, value);
            smallest = std::min(smallest, value);
        }
    const double maximum = largest > 0 ? largest + largest / 5 : 1;
    const double minimum = smallest >= 0 ? 0 : smallest + smallest / 10;
    return {minimum, maximum};
}

// Each amount is tested by itself, so 5 and -5 do not cancel out. An empty list also counts as
// empty.
bool LessonIncomeTrendWidget::isEmpty(const QList<Point> &points)
{
    return std::all_of(points.begin(), points.end(), [](const Point &point) {
        return point.income == 0 && point.consumeIncome == 0 && point.subscriptionIncome == 0;
    });
}

QString LessonIncomeTrendWidget::formatAmountLabel(double value)
{
    return StatisticsNumberText::amount(value);
}

void LessonIncomeTrendWidget::build()
{
    const auto l = L();
    m_points = points(m_income, m_consume, m_subscription, m_today);
    // Only direct children are listed, because deleting one also deletes its own children; a
    // recursive list would delete those twice. The switch that triggers a rebuild is not among
    // them.
    qDeleteAll(m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // Cleared before the early return below, so the accessors never follow a pointer to the
    // deleted chart.
    m_chart = nullptr;
    m_types.clear();
    if (isEmpty(m_points)) {
        auto *box = new QLabel(l->statNoIncomeRecentMonths(), m_content);
        box->setObjectName(QStringLiteral("incomeTrendEmpty"));
        box->setAlignment(Qt::AlignCenter);
        box->setFixedHeight(incomeTrendEmptyHeight);
        AppTypography::setRole(box, TextRole::bodySmall, TextTone::mute);
        m_content->layout()->addWidget(box);
        return;
    }
    // The order here is the order of the columns within a month and also fixes the series index a
    // tap reports.
    QList<IncomeTrendSeries> shown{
        {m_incomeSeriesName, incomeTrendSaleColour, IncomeTrendType::sale, &Point::income},
        {l->statConsumedIncome(), incomeTrendConsumeColour, IncomeTrendType::consume, &Point::consumeIncome}};
    if (*m_showSubscription)
        shown.append({l->statSubscriptionIncome(), incomeTrendSubscriptionColour, IncomeTrendType::subscription,
                      &Point::subscriptionIncome});

    QStringList categories;
    for (const Point &point : std::as_const(m_points))
        categories << point.label;
    QList<IncomeColumnChart::Series> series;
    // Values are appended in m_points order, the same as the categories, so one category index
    // fits both.
    for (const IncomeTrendSeries &entry : std::as_const(shown)) {
        IncomeColumnChart::Series drawn{entry.name, QColor::fromRgba(entry.colour), {}};
        for (const Point &point : std::as_const(m_points))
            drawn.values.append(point.*entry.value);
        series.append(drawn);
        // Filled in step with the series, so m_types[i] belongs to series i.
        m_types.append(entry.type);
    }
    m_chart = new IncomeColumnChart(m_content);
    m_chart->setObjectName(QStringLiteral("incomeTrendChart"));
    m_chart->setAccessibleName(l->statIncomeTrend());
    m_chart->setFixedHeight(incomeTrendChartHeight);
    m_chart->setLabelFormat(&LessonIncomeTrendWidget::formatAmountLabel);
    m_chart->setData(categories, series, axisRange(m_points));
    // The type is looked up at the time of the tap; with the switch on, series 2 is the
    // subscription one.
    connect(m_chart, &IncomeColumnChart::columnActivated, this,
            [this](int index, int seriesIndex) { onPointTap(index, m_types.value(seriesIndex)); });
    m_content->layout()->addWidget(m_chart);
}

void LessonIncomeTrendWidget::onPointTap(int index, IncomeTrendType type)
{
    // Without a handler a tap does nothing.
    if (index < 0 || index >= m_points.size() || !m_onItemClick)
        return;
    // Passes the raw month key, not the translated label.
    m_onItemClick(m_points.at(index).monthKey, type);
}

// Empty while the empty box is shown, since there is no chart then.
QStringList LessonIncomeTrendWidget::seriesNames() const
{
    return m_chart ? m_chart->seriesNames() : QStringList();
}

// {0, 0} stands for no chart; axisRange() cannot produce it because its maximum is above 0.
std::pair<double, double> LessonIncomeTrendWidget::valueAxisRange() const
{
    return m_chart ? m_chart->range() : std::pair(0.0, 0.0);
}

QStringList LessonIncomeTrendWidget::amountLabels() const
{
    return m_chart ? m_chart->valueLabels() : QStringList();
}

bool LessonIncomeTrendWidget::showsEmptyBox() const
{
    // Finds the box by the object name build() gives it, so the two strings must match.
    return m_content->findChild<QLabel *>(QStringLiteral("incomeTrendEmpty")) != nullptr;
}

#include "moc_lesson_income_trend_widget.cpp"
