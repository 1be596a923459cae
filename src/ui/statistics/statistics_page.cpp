/*
 * Stacks a back bar over a StatisticsWidget that runs on the system clock; the bar's back request
 * closes the page.
 */
#include "ui/statistics/statistics_page.h"

#include "core/app/clock.h"
#include "core/l10n/app_localizations.h"
#include "ui/statistics/statistics_widget.h"
#include "ui/widgets/app_bar.h"

#include <QVBoxLayout>

StatisticsPage::StatisticsPage(QWidget *parent)
    : Page(parent)
    , m_content(new StatisticsWidget(Clock::system(), this))
{
    setObjectName(QStringLiteral("statisticsPage"));
    setClosesOnEscape(true);
    auto *bar = new AppBar(L()->navStatistics(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The bar has no stretch, so this factor hands the content the height left over.
    layout->addWidget(m_content, 1);
}
