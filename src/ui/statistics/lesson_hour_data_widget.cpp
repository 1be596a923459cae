/*
 * Builds the student hours card in one pass: a header with a link pill, then either an empty text
 * or one tappable row per student up to shownRows. Each row holds an icon, the name, the hours
 * with their unit, and a bar drawn in proportion to the largest value of the list. The parts of a
 * row let mouse events through, so the row itself gets the tap and reports its index through
 * itemClicked. The pill reports allStudentsIndex through the same signal.
 */
#include "ui/statistics/lesson_hour_data_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/statistics_number_text.h"
#include "ui/statistics/statistics_pill.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/tap_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// In pixels; it keeps a bar visible for a student with 0 hours.
constexpr int hourBarStub = 2;

// A student's bar: the track across the row, the fill at least a 2-pixel stub.
class HourBar : public QWidget {
public:
    // The ratio is clamped, so negative hours count as 0 and the fill cannot outgrow the track.
    HourBar(double ratio, QWidget *parent)
        : QWidget(parent)
        , m_ratio(std::clamp(ratio, 0.0, 1.0))
    {
        setFixedHeight(4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // At a width of 200, a ratio of 0.304 gives 61 and a ratio of 0 gives the stub of 2. The qMax
    // keeps the upper bound from falling below the lower one while the widget is narrower than the
    // stub, since std::clamp requires ordered bounds.
    int fillWidth() const { return std::clamp(int(std::lround(m_ratio * width())), hourBarStub, qMax(hourBarStub, width())); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.border);
        // A radius of 2 is half the fixed height of 4, which makes the ends round.
        p.drawRoundedRect(QRectF(rect()), 2, 2);
        p.setBrush(c.primary);
        p.drawRoundedRect(QRectF(0, 0, fillWidth(), height()), 2, 2);
    }
    bool event(QEvent *event) override
    {
        // The fill depends on the width alone once the ratio is set, so refreshing the property on
        // resize is enough. The event still goes on to QWidget.
        if (event->type() == QEvent::Resize)
            setProperty("fillWidth", fillWidth());
        return QWidget::event(event);
    }

private:
    double m_ratio;
};

// One student's row, tappable as a whole.
class HourRow : public TapArea {
public:
    explicit HourRow(QWidget *parent) : TapArea(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The half-pixel inset keeps a one-pixel stroke along the edge inside the widget.
        paintInteraction(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, AppThemeColors::of(this).textPrimary);
    }
};

// The student icon: a person on a small rounded square of the primary tint.
class HourMemberIcon : public QWidget {
public:
    explicit HourMemberIcon(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primarySoft);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        // The inset of 5 on each side leaves a 14 pixel square for the glyph.
        StatisticsGlyphs::painter(StatisticsGlyphs::Shape::person)(p, QRectF(rect()).adjusted(5, 5, -5, -5), c.primary);
    }
};
} // namespace

double LessonHourDataWidget::scaleOf(const QList<StatisticsResponseV3MemberStatistics> &rows)
{
    // Starting at 0 means that missing and negative values never set the scale. The constructor
    // divides by the result, hence the fallback to 1.
    double largest = 0.0;
    for (const StatisticsResponseV3MemberStatistics &row : rows)
        largest = std::max(largest, row.num.value_or(0.0));
    return largest > 0 ? largest : 1.0;
}

LessonHourDataWidget::LessonHourDataWidget(const QList<StatisticsResponseV3MemberStatistics> &memberStatistics,
                                           QWidget *parent)
    : StatisticsCard(QStringLiteral("hoursCard"), parent)
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::of(this);
    auto *all = new StatisticsPill(QStringLiteral("hoursViewAll"), {{texts->statViewAll(), TextRole::smallStrong}},
                                   true, this);
    all->setInk(c.primary, Qt::transparent);
    connect(all, &StatisticsPill::clicked, this, [this] { Q_EMIT itemClicked(allStudentsIndex); });
    addHeader(StatisticsGlyphs::Shape::hourglass, StatisticsAccent{StatisticsColors::hoursIconSquare(), c.primary},
              texts->statStudentConsumption(), texts->statHourlyBillingOnly(), all);
    // The header stays in place above the empty text; only the rows are skipped.
    if (memberStatistics.isEmpty()) {
        QLabel *empty = label(QStringLiteral("hoursEmpty"), texts->statNoConsumptionData(), TextRole::caption, TextTone::mute);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 16, 0, 16);
        body()->addWidget(empty);
        return;
    }
    // Taken over the whole list, not just the rows shown. If row 12 has 40 hours and the first row
    // 20, the first bar is half full.
    const double scale = scaleOf(memberStatistics);
    // The minimum is taken in qsizetype, so the narrowing to int only sees a value of at most
    // shownRows.
    const int count = int(std::min<qsizetype>(memberStatistics.size(), shownRows));
    for (int i = 0; i < count; ++i) {
        const StatisticsResponseV3MemberStatistics &entry = memberStatistics[i];
        const double hours = entry.num.value_or(0.0);
        auto *row = new HourRow(this);
        row->setObjectName(QStringLiteral("hoursRow%1").arg(i));
        auto *layout = new QVBoxLayout(row);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(6);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new HourMemberIcon(row));
        auto *name = new ElidedLabel(entry.name.value_or(QString()), row);
        name->setObjectName(QStringLiteral("hoursName"));
        AppTypography::setRole(name, TextRole::bodyMedium, TextTone::primary);
        // The stretch gives the name all spare width, so a long one is shortened rather than
        // pushing the hours out of the row.
        line->addWidget(name, 1);
        auto *value = new QLabel(StatisticsNumberText::hours(hours), row);
        value->setObjectName(QStringLiteral("hoursValue"));
        AppTypography::setRole(value, TextRole::bodyBold, TextTone::primary);
        line->addWidget(value, 0, Qt::AlignBaseline);
        auto *unit = new QLabel(texts->commonLessonHourUnitSuffix(), row);
        AppTypography::setRole(unit, TextRole::small, TextTone::mute);
        line->addWidget(unit, 0, Qt::AlignBaseline);
        layout->addLayout(line);
        auto *bar = new HourBar(hours / scale, row);
        bar->setObjectName(QStringLiteral("hoursBar"));
        layout->addWidget(bar);
        // The icon and the bar set the same attribute in their constructors; with the labels
        // included the whole row is one target. The cast gives the braced list a single element
        // type.
        for (QLabel *shown : {static_cast<QLabel *>(name), value, unit})
            shown->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Rows are built in list order, so i is also the student's position in memberStatistics.
        connect(row, &TapArea::clicked, this, [this, i] { Q_EMIT itemClicked(i); });
        body()->addWidget(row);
    }
}
