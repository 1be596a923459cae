#include "ui/statistics/lesson_income_trend_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"
#include "core/util/statistics_number_text.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/toggle_switch.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr QRgb incomeTrendSaleColour = 0xFF2563EB;
constexpr QRgb incomeTrendConsumeColour = 0xFFB45309;
constexpr QRgb incomeTrendSubscriptionColour = 0xFF7C3AED;
constexpr QRgb incomeTrendIconCircle = 0xFFDBEAFE;
constexpr double incomeTrendBarWidth = 0.65;
constexpr int incomeTrendEmptyHeight = 180;
constexpr int incomeTrendChartHeight = 260;

struct IncomeTrendSeries {
    QString name;
    QRgb colour;
    IncomeTrendType type;
    double LessonIncomeTrendWidget::Point::*value;
};
} // namespace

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
    m_switch->setChecked(*m_showSubscription);
    m_switch->setFixedColors({QColor::fromRgba(incomeTrendSubscriptionColour), QColor::fromRgba(0xFFD7DCE5),
                              Qt::white, QColor::fromRgba(incomeTrendSubscriptionColour), QColor::fromRgba(0xFF9AA3B2)});
    switchRow->addWidget(m_switch);
    switchRow->addStretch(1);
    body()->addLayout(switchRow);
    connect(m_switch, &ToggleSwitch::toggled, this, [this](bool on) {
        *m_showSubscription = on;
        build();
    });
    m_content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(m_content);
    build();
}

QList<LessonIncomeTrendWidget::Point> LessonIncomeTrendWidget::points(const IncomeTrendMap &income,
                                                                      const IncomeTrendMap &consume,
                                                                      const IncomeTrendMap &subscription,
                                                                      const QDate &today)
{
    QStringList keys = income.keys() + consume.keys() + subscription.keys();
    keys.removeDuplicates();
    std::sort(keys.begin(), keys.end());
    const QString locale = L()->localeName();
    QList<Point> points;
    for (const QString &key : std::as_const(keys)) {
        Point point{key, key, income.value(key), consume.value(key), subscription.value(key)};
        const QStringList parts = key.split(u'-');
        bool yearOk = false;
        bool monthOk = false;
        const int year = parts.value(0).toInt(&yearOk);
        const int month = parts.size() > 1 ? parts.at(1).toInt(&monthOk) : 0;
        const QDate first(year, month, 1);
        if (yearOk && monthOk && first.isValid())
            point.label = IcuDateFormat::formatSkeleton(first.startOfDay(),
                                                        year == today.year() ? QStringLiteral("MMM")
                                                                             : QStringLiteral("yMMM"),
                                                        locale);
        points.append(point);
    }
    return points;
}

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
    const AppThemeColors &c = AppThemeColors::of(this);
    m_points = points(m_income, m_consume, m_subscription, m_today);
    qDeleteAll(m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_view = nullptr;
    m_chart = nullptr;
    m_labels.clear();
    if (isEmpty(m_points)) {
        auto *box = new QLabel(l->statNoIncomeRecentMonths(), m_content);
        box->setObjectName(QStringLiteral("incomeTrendEmpty"));
        box->setAlignment(Qt::AlignCenter);
        box->setFixedHeight(incomeTrendEmptyHeight);
        AppTypography::setRole(box, TextRole::bodySmall, TextTone::mute);
        m_content->layout()->addWidget(box);
        return;
    }
    QList<IncomeTrendSeries> shown{
        {m_incomeSeriesName, incomeTrendSaleColour, IncomeTrendType::sale, &Point::income},
        {l->statConsumedIncome(), incomeTrendConsumeColour, IncomeTrendType::consume, &Point::consumeIncome}};
    if (*m_showSubscription)
        shown.append({l->statSubscriptionIncome(), incomeTrendSubscriptionColour, IncomeTrendType::subscription,
                      &Point::subscriptionIncome});

    m_chart = new QChart;
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 8, 0, 0));
    m_chart->setAnimationOptions(QChart::SeriesAnimations);
    m_chart->setAnimationDuration(1500);
    auto *series = new QBarSeries(m_chart);
    series->setBarWidth(incomeTrendBarWidth);
    for (const IncomeTrendSeries &entry : std::as_const(shown)) {
        auto *set = new QBarSet(entry.name, series);
        set->setColor(QColor::fromRgba(entry.colour));
        set->setBorderColor(QColor::fromRgba(entry.colour));
        for (const Point &point : std::as_const(m_points))
            set->append(point.*entry.value);
        series->append(set);
    }
    m_chart->addSeries(series);
    auto *categories = new QBarCategoryAxis(m_chart);
    for (const Point &point : std::as_const(m_points))
        categories->append(point.label);
    categories->setLabelsColor(c.textSub);
    categories->setLabelsFont(AppTypography::font(TextRole::small));
    categories->setLineVisible(false);
    categories->setGridLineVisible(false);
    m_chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto *values = new QValueAxis(m_chart);
    const auto [minimum, maximum] = axisRange(m_points);
    values->setRange(minimum, maximum);
    values->setVisible(false);
    m_chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setLabelColor(c.textSub);
    m_chart->legend()->setFont(AppTypography::font(TextRole::small));

    QFont labelFont = AppTypography::font(TextRole::smallStrong);
    for (int setIndex = 0; setIndex < shown.size(); ++setIndex)
        for (const Point &point : std::as_const(m_points)) {
            auto *text = new QGraphicsSimpleTextItem(formatAmountLabel(point.*shown[setIndex].value), m_chart);
            text->setBrush(QColor::fromRgba(shown[setIndex].colour));
            text->setFont(labelFont);
            m_labels.append(text);
        }
    const QList<IncomeTrendType> types = [&] {
        QList<IncomeTrendType> list;
        for (const IncomeTrendSeries &entry : std::as_const(shown))
            list.append(entry.type);
        return list;
    }();
    connect(series, &QBarSeries::clicked, this, [this, series, types](int index, QBarSet *set) {
        const int setIndex = int(series->barSets().indexOf(set));
        QToolTip::showText(QCursor::pos(), set->label() + QStringLiteral(": ") + formatAmountLabel(set->at(index)));
        if (setIndex >= 0)
            onPointTap(index, types.at(setIndex));
    });
    connect(series, &QBarSeries::hovered, this, [](bool status, int index, QBarSet *set) {
        if (status)
            QToolTip::showText(QCursor::pos(), set->label() + QStringLiteral(": ") + formatAmountLabel(set->at(index)));
        else
            QToolTip::hideText();
    });
    connect(m_chart, &QChart::plotAreaChanged, this, &LessonIncomeTrendWidget::placeAmountLabels);

    m_view = new QChartView(m_chart, m_content);
    m_view->setObjectName(QStringLiteral("incomeTrendChart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFixedHeight(incomeTrendChartHeight);
    m_view->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_content->layout()->addWidget(m_view);
    placeAmountLabels();
}

void LessonIncomeTrendWidget::placeAmountLabels()
{
    if (!m_chart || m_chart->series().isEmpty() || m_points.isEmpty())
        return;
    auto *series = static_cast<QBarSeries *>(m_chart->series().first());
    const int sets = int(series->count());
    const double slot = incomeTrendBarWidth / sets;
    int labelIndex = 0;
    for (int setIndex = 0; setIndex < sets; ++setIndex)
        for (int pointIndex = 0; pointIndex < m_points.size(); ++pointIndex, ++labelIndex) {
            QGraphicsSimpleTextItem *text = m_labels.value(labelIndex);
            if (!text)
                continue;
            const double x = pointIndex - incomeTrendBarWidth / 2 + slot * (setIndex + 0.5);
            const double value = series->barSets().at(setIndex)->at(pointIndex);
            const QPointF top = m_chart->mapToPosition(QPointF(x, std::max(0.0, value)), series);
            const QRectF box = text->boundingRect();
            text->setPos(top.x() - box.width() / 2, top.y() - box.height() - 2);
        }
}

void LessonIncomeTrendWidget::resizeEvent(QResizeEvent *event)
{
    StatisticsCard::resizeEvent(event);
    placeAmountLabels();
}

void LessonIncomeTrendWidget::onPointTap(int index, IncomeTrendType type)
{
    if (index < 0 || index >= m_points.size() || !m_onItemClick)
        return;
    m_onItemClick(m_points.at(index).monthKey, type);
}

QStringList LessonIncomeTrendWidget::seriesNames() const
{
    QStringList names;
    if (!m_chart || m_chart->series().isEmpty())
        return names;
    for (const QBarSet *set : static_cast<QBarSeries *>(m_chart->series().first())->barSets())
        names << set->label();
    return names;
}

std::pair<double, double> LessonIncomeTrendWidget::valueAxisRange() const
{
    if (!m_chart)
        return {0, 0};
    const QList<QAbstractAxis *> axes = m_chart->axes(Qt::Vertical);
    const auto *axis = axes.isEmpty() ? nullptr : qobject_cast<const QValueAxis *>(axes.first());
    return axis ? std::pair(axis->min(), axis->max()) : std::pair(0.0, 0.0);
}

QStringList LessonIncomeTrendWidget::amountLabels() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem *text : m_labels)
        texts << text->text();
    return texts;
}

bool LessonIncomeTrendWidget::showsEmptyBox() const
{
    return m_content->findChild<QLabel *>(QStringLiteral("incomeTrendEmpty")) != nullptr;
}

#include "moc_lesson_income_trend_widget.cpp"
