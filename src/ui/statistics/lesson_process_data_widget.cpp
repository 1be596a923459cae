/*
 * Builds a card that shows how a period's lessons are spread over their states. The constructor
 * stores the done and total counts first, because the overview panel and the tiles work out their
 * shares from them. The header pill and each tile emit itemClicked with a fixed lesson type, and
 * the panel holds three figures above a progress bar. The bar and the panel's ground are painted
 * by two small local widgets that read the theme's colours on each paint.
 */
#include "ui/statistics/lesson_process_data_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/statistics_number_text.h"
#include "ui/statistics/statistics_pill.h"
#include "ui/statistics/statistics_tile.h"
#include "ui/theme/app_theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The thin progress bar of the overview.
class LessonProgressBar : public QWidget {
public:
    // The fraction is clamped, so a done count above the total cannot draw past the track. It is
    // also set as a dynamic property, which lets it be read from outside although the class is
    // local to this file.
    LessonProgressBar(double fraction, QWidget *parent)
        : QWidget(parent)
        , m_fraction(std::clamp(fraction, 0.0, 1.0))
    {
        setObjectName(QStringLiteral("lessonProgressBar"));
        setFixedHeight(6);
        setProperty("fraction", m_fraction);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.border);
        // The radius of 3 is half the fixed height of 6, which makes the ends of the track fully
        // round.
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        // At 0 no fill is drawn. Otherwise its width is a share of the track: 0.25 of 200 pixels
        // gives 50.
        if (m_fraction > 0) {
            p.setBrush(c.success);
            p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
        }
    }

private:
    double m_fraction;
};

// The overview panel's ground: the second surface with a hairline and dividers between columns.
class LessonOverviewPanel : public QWidget {
public:
    explicit LessonOverviewPanel(QWidget *parent) : QWidget(parent) {}
    // Filled by overview() in display order; paintEvent takes the divider positions from the
    // geometry of these widgets. They are children of the panel, so the list does not own them.
    QList<QWidget *> columns;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface2);
        // Insetting by half a pixel puts the 1 pixel outline on pixel centres and keeps it inside
        // the widget, where it would otherwise be half cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Starting at 1 leaves out a line before the first column, so three columns get two
        // dividers. Each is drawn just left of its column and stops 4 pixels short at both ends.
        for (int i = 1; i < columns.size(); ++i) {
            const int x = columns[i]->geometry().left() - 1;
            p.drawLine(QPointF(x, columns[i]->geometry().top() + 4), QPointF(x, columns[i]->geometry().bottom() - 4));
        }
    }
};

} // namespace

LessonProcessDataWidget::LessonProcessDataWidget(int doneCount, int upcomingCount, int overdueCount,
                                                 double actualLessonHour, int leaveCount, int allCount,
                                                 QWidget *parent)
    : StatisticsCard(QStringLiteral("lessonProgressCard"), parent)
    , m_doneCount(doneCount)
    , m_allCount(allCount)
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::of(this);
    auto *all = new StatisticsPill(QStringLiteral("lessonProgressAll"),
                                   {{texts->statAllLessonCount(allCount), TextRole::smallStrong}}, true, this);
    all->setInk(c.primary, c.primarySoft);
    connect(all, &StatisticsPill::clicked, this, [this] { Q_EMIT itemClicked(3); });
    addHeader(StatisticsGlyphs::Shape::clock, StatisticsColors::lessonHeader(isDark()), texts->statLessonProgress(),
              texts->statProgressBasis(), all);
    body()->addWidget(overview(actualLessonHour));
    addEqualRow({stateTile(QStringLiteral("lessonProgressDone"), StatisticsColors::LessonTile::done, texts->statDone(),
                           doneCount, 0),
                 stateTile(QStringLiteral("lessonProgressUpcoming"), StatisticsColors::LessonTile::upcoming,
                           texts->statUpcoming(), upcomingCount, 1)});
    // Overdue and leave get a full-width tile only when there is something to count, while done
    // and upcoming are shown even at 0.
    if (overdueCount > 0)
        body()->addWidget(stateTile(QStringLiteral("lessonProgressOverdue"), StatisticsColors::LessonTile::overdue,
                                    texts->statOverdue(), overdueCount, 4));
    if (leaveCount > 0)
        body()->addWidget(stateTile(QStringLiteral("lessonProgressLeave"), StatisticsColors::LessonTile::leave,
                                    texts->excelStateLeave(), leaveCount, 2));
}

// A total below 1 returns 0 and avoids the division. The cast comes before dividing, so 3 of 4
// gives 0.75 and not 0. The result is not limited to 1; the progress bar does that for itself.
double LessonProcessDataWidget::doneRate() const
{
    return m_allCount < 1 ? 0.0 : double(m_doneCount) / m_allCount;
}

QWidget *LessonProcessDataWidget::overview(double actualLessonHour)
{
    const auto texts = L();
    auto *panel = new LessonOverviewPanel(this);
    panel->setObjectName(QStringLiteral("lessonProgressOverview"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(0);
    // One column of the panel. The name is a prefix: the loop below adds Value, Unit and Label to
    // form the object names of the column's labels.
    struct Figure {
        QString name, value, unit, label;
        TextTone tone;
    };
    const QList<Figure> list{
        {QStringLiteral("lessonProgressTotal"), QString::number(m_allCount), texts->statLessonUnit(),
         texts->statTotalCourse(), TextTone::primary},
        {QStringLiteral("lessonProgressHours"), StatisticsNumberText::hours(actualLessonHour),
         texts->commonLessonHourUnitSuffix(), texts->statActualTeaching(), TextTone::success},
        {QStringLiteral("lessonProgressRate"), StatisticsNumberText::percentText(m_doneCount, m_allCount), QString(),
         texts->statCompletionRate(), TextTone::accent}};
    for (const Figure &figure : list) {
        auto *column = new QWidget(panel);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(4, 0, 4, 0);
        columnLayout->setSpacing(2);
        auto *line = new QHBoxLayout;
        line->setSpacing(2);
        line->addStretch(1);
        // Value and unit differ in text size, so they are aligned on the baseline. The stretches
        // on both sides keep the pair centred, also when the unit is empty and its label is left
        // out, as for the completion rate.
        line->addWidget(label(figure.name + QStringLiteral("Value"), figure.value, TextRole::figureHeavy, figure.tone), 0,
                        Qt::AlignBaseline);
        if (!figure.unit.isEmpty())
            line->addWidget(label(figure.name + QStringLiteral("Unit"), figure.unit, TextRole::small, figure.tone), 0,
                            Qt::AlignBaseline);
        line->addStretch(1);
        columnLayout->addLayout(line);
        QLabel *caption = label(figure.name + QStringLiteral("Label"), figure.label, TextRole::caption, TextTone::sub);
        caption->setAlignment(Qt::AlignCenter);
        columnLayout->addWidget(caption);
        figures->addWidget(column, 1);
        panel->columns.append(column);
    }
    layout->addLayout(figures);
    layout->addWidget(new LessonProgressBar(doneRate(), panel));
    return panel;
}

// The percentage is the tile's count against the total of all lessons, so m_allCount must be set
// before this is called. The click handler captures the lesson type by value because it runs long
// after this method has returned.
QWidget *LessonProcessDataWidget::stateTile(const QString &name, StatisticsColors::LessonTile tile,
                                            const QString &title, int count, int lessonType)
{
    const auto texts = L();
    auto *shown = new StatisticsTile(name, this);
    shown->setColors(StatisticsColors::lessonTile(tile, isDark()));
    shown->setTexts(title, QString::number(count), texts->statLessonUnit(),
                    texts->statSharePercent(StatisticsNumberText::percentText(count, m_allCount)));
    connect(shown, &StatisticsTile::clicked, this, [this, lessonType] { Q_EMIT itemClicked(lessonType); });
    return shown;
}
