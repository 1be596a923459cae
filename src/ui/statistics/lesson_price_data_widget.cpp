/*
 * Builds the income card once, in the constructor; new figures need a new card. From top to bottom
 * it stacks the header, the total, the sale and consumed tiles, a note, the subscription tile and,
 * if there is something to tell, a row of chips. Absent figures count as zero. Taps leave the card
 * as signals: itemClicked carries a number for the figure tapped, while the subscription tile has
 * a signal of its own.
 */
#include "ui/statistics/lesson_price_data_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/statistics_number_text.h"
#include "ui/statistics/statistics_pill.h"
#include "ui/statistics/statistics_tile.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// "¥" and the total, drawn in the card's income green on one baseline.
class IncomeTotalFigure : public QWidget {
public:
    IncomeTotalFigure(const QString &amount, const QColor &ink, QWidget *parent)
        : QWidget(parent)
        , m_amount(amount)
        , m_ink(ink)
    {
        setObjectName(QStringLiteral("incomeTotal"));
        // The figure is painted rather than held in a label, so assistive tools get it from here.
        setAccessibleName(QStringLiteral("¥") + amount);
        // Rounded up from the larger of the two fonts, so that a fractional height does not cut
        // the digits.
        setFixedHeight(qCeil(QFontMetricsF(AppTypography::font(TextRole::display)).height()));
    }
    QString text() const { return QStringLiteral("¥") + m_amount; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_ink);
        const QFont sign = AppTypography::font(TextRole::bodyBold);
        const QFont figure = AppTypography::font(TextRole::display);
        // drawText at a point takes the baseline, not the top. Using the large font's ascent for
        // both texts puts the small sign on the same line as the digits.
        const qreal baseline = QFontMetricsF(figure).ascent();
        p.setFont(sign);
        p.drawText(QPointF(0, baseline), QStringLiteral("¥"));
        // The amount starts 2 pixels after the sign: a sign 9 pixels wide puts it at 11.
        const qreal x = QFontMetricsF(sign).horizontalAdvance(QStringLiteral("¥")) + 2;
        p.setFont(figure);
        p.drawText(QPointF(x, baseline), m_amount);
    }

private:
    QString m_amount;
    QColor m_ink;
};

// Takes the colour by value, so the caller's ink keeps its full opacity.
QColor priceCardTint(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}
} // namespace

LessonPriceDataWidget::LessonPriceDataWidget(const std::optional<StatisticsResponseV3PaymentStatistics> &paymentStatistics,
                                             const QString &periodLabel, double subscriptionIncome,
                                             int subscriptionCount, QWidget *parent)
    : StatisticsCard(QStringLiteral("incomeCard"), parent)
{
    const auto texts = L();
    const bool dark = isDark();
    const AppThemeColors &c = AppThemeColors::of(this);
    // Falls back in two steps: no statistics at all become a default object, then each absent
    // field becomes 0.
    const StatisticsResponseV3PaymentStatistics figures = paymentStatistics.value_or(StatisticsResponseV3PaymentStatistics{});
    const double courseIncome = figures.incomeAmount.value_or(0.0);
    const double consumeIncome = figures.consumeIncomeAmount.value_or(0.0);
    const double returnAmount = figures.returnAmount.value_or(0.0);
    const qint64 incomeCount = figures.incomeCount.value_or(0);
    const qint64 returnCount = figures.returnCount.value_or(0);

    QLabel *period = label(QStringLiteral("incomePeriod"), periodLabel, TextRole::caption, TextTone::mute);
    addHeader(StatisticsGlyphs::Shape::money, StatisticsColors::incomeTotal(dark), texts->statIncomeData(), QString(),
              period);
    body()->addWidget(label(QStringLiteral("incomeTotalLabel"), texts->statTotalIncome(), TextRole::small, TextTone::mute));

    // Only sales and subscriptions are added up: 1000 and 200 show 1200. Consumed income appears
    // in its own tile and refunds in a chip, and neither changes this total.
    body()->addWidget(new IncomeTotalFigure(StatisticsNumberText::amount(courseIncome + subscriptionIncome),
                                            StatisticsColors::incomeTotal(dark).ink, this));

    using Tile = StatisticsColors::IncomeTile;
    // Captures by reference, which holds only because it is called within this constructor.
    auto tile = [&](const QString &name, Tile kind, const QString &title, double amount, bool chevron,
                    const QString &badge) {
        auto *shown = new StatisticsTile(name, this);
        shown->setColors(StatisticsColors::incomeTile(kind, dark));
        shown->setChevron(chevron);
        shown->setTexts(title, StatisticsNumberText::amount(amount), texts->statYuanSuffix(), badge);
        return shown;
    };
    StatisticsTile *payment = tile(QStringLiteral("incomePayment"), Tile::payment, texts->statSaleIncome(), courseIncome,
                                   false, QString());
    // The numbers sent with itemClicked must match what its receivers expect: 1 for sales, 2 for
    // the refund amount, 3 for renewals, 4 for the refund count and 5 for consumed income.
    connect(payment, &StatisticsTile::clicked, this, [this] { Q_EMIT itemClicked(1); });
    StatisticsTile *consumed = tile(QStringLiteral("incomeConsumed"), Tile::consumed, texts->statConsumedIncome(),
                                    consumeIncome, true, QString());
    connect(consumed, &StatisticsTile::clicked, this, [this] { Q_EMIT itemClicked(5); });
    addEqualRow({payment, consumed});

    auto *note = new QHBoxLayout;
    note->setSpacing(6);
    // Aligned to the top, so the glyph stays beside the first line when the note wraps.
    note->addWidget(new GlyphView([](QPainter &p, const QRectF &r, const QColor &ink) {
        LineGlyph::paint(p, LineGlyph::Shape::info, r, ink);
    }, c.warn, 14, this), 0, Qt::AlignTop);
    QLabel *noteText = label(QStringLiteral("incomeNote"), texts->statConsumedIncomeNote(), TextRole::small, TextTone::warn);
    noteText->setWordWrap(true);
    // The stretch gives the text all the width the glyph leaves, and the text wraps within it.
    note->addWidget(noteText, 1);
    body()->addLayout(note);

    // The badge text is empty for a count below 1, so no zero is shown.
    StatisticsTile *subscription = tile(QStringLiteral("incomeSubscription"), Tile::subscription,
                                        texts->statSubscriptionIncome(), subscriptionIncome, true,
                                        subscriptionCount >= 1 ? texts->statSubscriptionCount(subscriptionCount) : QString());
    connect(subscription, &StatisticsTile::clicked, this, [this] { Q_EMIT subscriptionIncomeClicked(); });
    // An empty widget takes the second place, so that the subscription tile keeps to half the row
    // like the tiles above.
    auto *half = new QWidget(this);
    addEqualRow({subscription, half});

    // With nothing above zero the container is not built at all, which avoids an empty row and its
    // spacing.
    if (returnAmount > 0 || incomeCount > 0 || returnCount > 0) {
        auto *chips = new QWidget(this);
        chips->setObjectName(QStringLiteral("incomeChips"));
        auto *flow = new FlowLayout(chips);
        flow->setContentsMargins(0, 0, 0, 0);
        // Adds one pill to the flow and ties it to its number.
        auto chip = [&](const QString &name, const QColor &ink, QList<StatisticsPill::Run> runs, int index) {
            auto *shown = new StatisticsPill(name, std::move(runs), false, chips);
            shown->setInk(ink, priceCardTint(ink, 0.12));
            // The index is captured by value because the slot runs long after the constructor's
            // locals are gone.
            connect(shown, &StatisticsPill::clicked, this, [this, index] { Q_EMIT itemClicked(index); });
            flow->addWidget(shown);
        };
        // Each chip has its own condition, so the row holds one to three. A refund amount of 50
        // with a refund count of 1 and no renewals gives two, sending 2 and 4.
        if (returnAmount > 0)
            chip(QStringLiteral("incomeRefundAmount"), c.danger,
                 {{texts->statRefundPrefix(), TextRole::small, 0.82},
                  {QStringLiteral("¥") + StatisticsNumberText::amount(returnAmount), TextRole::labelBold}}, 2);
        if (incomeCount > 0)
            chip(QStringLiteral("incomeRenewCount"), StatisticsColors::renewChip(dark),
                 {{texts->statRenew() + u' ', TextRole::small, 0.82}, {QString::number(incomeCount), TextRole::labelBold},
                  {texts->statCountUnit(), TextRole::small, 0.82}}, 3);
        if (returnCount > 0)
            chip(QStringLiteral("incomeRefundCount"), StatisticsColors::refundChip(dark),
                 {{texts->statRefund() + u' ', TextRole::small, 0.82}, {QString::number(returnCount), TextRole::labelBold},
                  {texts->statCountUnit(), TextRole::small, 0.82}}, 4);
        // The stretch before the chips takes the spare width and pushes them to the end of the
        // row.
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(chips);
        body()->addLayout(row);
    }
}
