/*
 * Shows either the day, month and custom statistics under a tab bar or a prompt to sign in. Both
 * sides are built in the constructor and an outer stack switches between them whenever the shared
 * StatisticsLogic emits redraw. An inner stack holds the three period views, each made the first
 * time its tab is chosen. Tab clicks and calls from code both go through setCurrentIndex, which
 * keeps the bar and the inner stack together.
 */
#include "ui/statistics/statistics_widget.h"

#include "core/l10n/app_localizations.h"
#include "ui/statistics/custom_view_widget.h"
#include "ui/statistics/day_view_widget.h"
#include "ui/statistics/month_view_widget.h"
#include "ui/statistics/statistics_glyphs.h"
#include "ui/statistics/statistics_logic.h"
#include "ui/statistics/statistics_logic_registry.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/bar_surface.h"
#include "ui/widgets/segmented_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Has to match the number of labels in StatisticsLogic::tabs() and the cases in setCurrentIndex.
constexpr int statisticsTabCount = 3;
constexpr int statisticsBarHeight = 64;
constexpr int statisticsTrackHeight = 44;
constexpr int statisticsPromptWidth = 440;

// A round badge with a line picture, drawn in the theme's primary tint.
class StatisticsPromptBadge : public QWidget {
public:
    StatisticsPromptBadge(StatisticsGlyphs::Shape shape, int side, int glyph, QWidget *parent)
        : QWidget(parent)
        , m_paint(StatisticsGlyphs::painter(shape))
        , m_glyph(glyph)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primarySoft);
        p.drawEllipse(QRectF(rect()));
        // Centres the picture: a badge of 80 with a picture of 36 leaves 22 on each side. One
        // inset serves both directions because the badge is square.
        const qreal inset = (width() - m_glyph) / 2.0;
        m_paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), c.primary);
    }

private:
    LineGlyph::Painter m_paint;
    int m_glyph;
};

// The prompt's card: the surface, a hairline and corners of radius 24.
class StatisticsPromptCard : public QWidget {
public:
    explicit StatisticsPromptCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    }
};
} // namespace

StatisticsWidget::StatisticsWidget(const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_logic(statisticsLogicFor<StatisticsLogic>())
    , m_states(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("statisticsWidget"));
    AppTheme::setLook(this, Look::page);
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);
    // The order fixes the indexes, 0 for the statistics and 1 for the prompt, which applyState and
    // showsSignInPrompt rely on.
    m_states->addWidget(buildSignedIn());
    m_states->addWidget(buildSignInPrompt());
    connect(m_logic, &StatisticsLogic::redraw, this, &StatisticsWidget::applyState);
    // A controller that was just started has already emitted its first redraw, before the
    // connection above existed, so the state is applied once by hand.
    applyState();
}

QWidget *StatisticsWidget::buildSignedIn()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(page);
    bar->setFixedHeight(statisticsBarHeight);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 16, 10);
    m_tabBar = new SegmentedControl(m_logic->tabs(), QStringLiteral("statisticsTab"), statisticsTrackHeight, bar);
    // The period views' column of 720 less 16 pixels on each side, 688, so the bar lines up with
    // the cards below.
    m_tabBar->setMaximumWidth(720 - 32);
    barLayout->addWidget(m_tabBar);
    layout->addWidget(bar);
    m_pages = new QStackedWidget(page);
    for (int i = 0; i < statisticsTabCount; ++i) {
        m_views.append(nullptr);
        m_pages->addWidget(new QWidget(m_pages));
    }
    layout->addWidget(m_pages, 1);
    connect(m_tabBar, &SegmentedControl::segmentClicked, this, &StatisticsWidget::setCurrentIndex);
    // Comes last because it uses the bar, the stack and the list of views. It makes the day view
    // straight away, even while the sign-in prompt is the side being shown.
    setCurrentIndex(0);
    return page;
}

QWidget *StatisticsWidget::buildSignInPrompt()
{
    const auto texts = L();
    // A plain bar without a title above the prompt.
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("statisticsSignIn"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *bar = new BarSurface(page);
    bar->setFixedHeight(statisticsBarHeight);
    pageLayout->addWidget(bar);
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content fill the viewport in a tall window, where its closing stretch takes up the
    // spare height, and scroll in a short one.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    AppTheme::setLook(content, Look::page);
    content->setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 48, 16, 24);
    outer->setSpacing(24);

    auto *card = new StatisticsPromptCard(content);
    card->setFixedWidth(statisticsPromptWidth);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 32, 24, 24);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(new StatisticsPromptBadge(StatisticsGlyphs::Shape::pie, 80, 36, card), 0, Qt::AlignHCenter);
    cardLayout->addSpacing(4);
    auto *title = new QLabel(texts->statLoginTitle(), card);
    title->setObjectName(QStringLiteral("statLoginTitle"));
    AppTypography::setRole(title, TextRole::figureHeavy, TextTone::primary);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    cardLayout->addWidget(title);
    auto *subtitle = new QLabel(texts->statLoginSubtitle(), card);
    AppTypography::setRole(subtitle, TextRole::bodySmall, TextTone::sub);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    cardLayout->addWidget(subtitle);
    cardLayout->addSpacing(8);
    auto *login = new QPushButton(texts->statLoginNow(), card);
    login->setObjectName(QStringLiteral("statLoginNow"));
    AppTheme::setLook(login, Look::primaryButton);
    login->setMinimumHeight(44);
    login->setCursor(Qt::PointingHandCursor);
    login->setDefault(true);
    cardLayout->addWidget(login);
    // The task is not awaited. The prompt goes away through the login event and the controller's
    // redraw, not through this call returning.
    connect(login, &QPushButton::clicked, this, [this] { m_logic->login(); });
    outer->addWidget(card, 0, Qt::AlignHCenter);

    auto *features = new QHBoxLayout;
    features->setSpacing(40);
    // Equal stretches at both ends keep the feature columns together in the middle.
    features->addStretch(1);
    const QList<QPair<StatisticsGlyphs::Shape, QString>> list{
        {StatisticsGlyphs::Shape::pie, texts->statFeatureDistribution()},
        {StatisticsGlyphs::Shape::trend, texts->statFeatureTrend()}};
    for (const auto &[shape, caption] : list) {
        auto *column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(new StatisticsPromptBadge(shape, 56, 24, content), 0, Qt::AlignHCenter);
        auto *text = new QLabel(caption, content);
        AppTypography::setRole(text, TextRole::small, TextTone::sub);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        features->addLayout(column);
    }
    features->addStretch(1);
    outer->addLayout(features);
    outer->addStretch(1);
    scroll->setWidget(content);
    pageLayout->addWidget(scroll, 1);
    return page;
}

int StatisticsWidget::currentIndex() const
{
    return m_pages->currentIndex();
}

// Makes the view on first use, then selects it in both the stack and the bar. Later calls reuse
// the same view, so its state survives a change of tab.
void StatisticsWidget::setCurrentIndex(int index)
{
    // An index outside 0 to 2 is ignored and the current tab stays.
    if (index < 0 || index >= statisticsTabCount)
        return;
    if (!m_views[index]) {
        StatisticsPeriodView *view = nullptr;
        if (index == 0)
            view = new DayViewWidget(m_clock, m_pages);
        else if (index == 1)
            view = new MonthViewWidget(m_clock, m_pages);
        else
            view = new CustomViewWidget(m_clock, m_pages);
        QWidget *stand = m_pages->widget(index);
        // For tab 1 the new view takes index 1 and the empty page moves to 2; removing that page
        // brings the third tab back to index 2. removeWidget does not delete the page, so it is
        // deleted separately.
        m_pages->insertWidget(index, view);
        m_pages->removeWidget(stand);
        stand->deleteLater();
        m_views[index] = view;
    }
    m_pages->setCurrentIndex(index);
    m_tabBar->setCurrentIndex(index);
}

StatisticsPeriodView *StatisticsWidget::view(int index) const
{
    // Null for a tab that has not been opened yet and for an index out of range.
    return m_views.value(index);
}

bool StatisticsWidget::showsSignInPrompt() const
{
    return m_states->currentIndex() == 1;
}

// Only flips the outer stack. The period views and the chosen tab stay as they are through a
// logout and the next login.
void StatisticsWidget::applyState()
{
    m_states->setCurrentIndex(m_logic->isLogin() ? 0 : 1);
}
