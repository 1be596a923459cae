/*
 * Builds one period's statistics screen, a tappable header above a refreshable list of cards, and
 * keeps it in step with its controller. Taps, refreshes and retries go out to the
 * BaseStatisticsViewLogic; its redraw and load-state signals come back and make the view read the
 * figures again. The subclass supplies the texts and the picker mode through virtual hooks and has
 * to call build() before redraw or openPicker can work. openPicker is a coroutine that waits for
 * the dialog and then lets the controller apply the choice.
 */
#include "ui/statistics/statistics_period_view.h"

#include "core/app/clock.h"
#include "core/l10n/app_localizations.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/statistics/base_statistics_view_logic.h"
#include "ui/statistics/lesson_attendance_widget.h"
#include "ui/statistics/lesson_hour_data_widget.h"
#include "ui/statistics/lesson_price_data_widget.h"
#include "ui/statistics/lesson_process_data_widget.h"
#include "ui/statistics/statistics_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/refresh_list.h"
#include "ui/widgets/tap_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

namespace {
constexpr int periodViewColumn = 720;
constexpr int periodDialogWidth = 360;
constexpr int periodDialogButton = 44;

// The header card: the period on a surface with a soft shadow, tappable as a whole.
class PeriodHeaderCard : public TapArea {
public:
    explicit PeriodHeaderCard(QWidget *parent) : TapArea(parent)
    {
        setObjectName(QStringLiteral("statisticsPeriodHeader"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor shadow = c.shadow;
        // Scales the theme's own alpha instead of replacing it, so a shadow of alpha 0.2 is drawn
        // at 0.1.
        shadow.setAlphaF(shadow.alphaF() * 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), 14, 14);
        // The shadow reaches the bottom edge while the card stops 2.5 pixels above it, which
        // leaves the shadow showing underneath. The half-pixel insets put the 1-pixel border on
        // whole pixels.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface);
        p.drawRoundedRect(shape, 14, 14);
        paintInteraction(p, shape, 14, c.textPrimary);
    }
};

// The weekday chip on the second surface.
class PeriodChip : public QLabel {
public:
    explicit PeriodChip(QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("statisticsWeekdayChip"));
        AppTypography::setRole(this, TextRole::small, TextTone::sub);
        setContentsMargins(8, 2, 8, 2);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppThemeColors::of(this).surface2);
        // A radius of half the height gives fully round ends whatever the text size.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // Ended by hand because QLabel opens its own painter on this widget, and a widget takes
        // only one active painter at a time.
        p.end();
        QLabel::paintEvent(event);
    }
};
} // namespace

// Only stores the controller. The hooks are virtual and the subclass does not exist yet at this
// point, so the widgets wait for build().
StatisticsPeriodView::StatisticsPeriodView(BaseStatisticsViewLogic *logic, QWidget *parent)
    : QWidget(parent)
    , m_logic(logic)
{
}

void StatisticsPeriodView::build()
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::of(this);
    m_header = new PeriodHeaderCard(this);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(16, 14, 16, 16);
    headerLayout->setSpacing(8);
    auto *icon = new GlyphView(StatisticsGlyphs::painter(StatisticsGlyphs::Shape::calendar), c.primary, 20, m_header);
    headerLayout->addWidget(icon);
    m_period = new QLabel(m_header);
    m_period->setObjectName(QStringLiteral("statisticsPeriodText"));
    AppTypography::setRole(m_period, TextRole::nameTitle, TextTone::primary);
    headerLayout->addWidget(m_period);
    m_chip = new PeriodChip(m_header);
    headerLayout->addWidget(m_chip);
    headerLayout->addStretch(1);
    // The arrow is added only when there is no weekday chip. This is asked once here; redraw
    // updates the chip but not this label.
    auto *change = new QLabel(texts->statSwitch() + (weekdayChip().isEmpty() ? QString() : QStringLiteral(" ›")), m_header);
    change->setObjectName(QStringLiteral("statisticsPeriodSwitch"));
    AppTypography::setRole(change, TextRole::labelStrong, TextTone::accent);
    headerLayout->addWidget(change);
    // The children let the mouse through, so a press on a text or the icon lands on the header
    // card and the whole card acts as one button.
    for (QWidget *child : {static_cast<QWidget *>(icon), static_cast<QWidget *>(m_period),
                           static_cast<QWidget *>(m_chip), static_cast<QWidget *>(change)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The returned task is dropped and the coroutine carries on by itself, so openPicker has to
    // check that the view still exists after its wait.
    connect(m_header, &TapArea::clicked, this, [this] { openPicker(); });

    m_list = new RefreshList(this);
    m_list->installRefreshShortcut(this);
    m_list->setFooter(RefreshList::Footer::hidden);
    // In line with the list's cards, which keep 16 pixels from its sides.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 0, 16, 0);
    top->setSpacing(8);
    top->addWidget(m_header, 1);
    // The button comes from the list but sits beside the header, outside the scrolled cards.
    top->addWidget(m_list->refreshButton(), 0, Qt::AlignVCenter);
    m_list->refreshButton()->show();

    // A readable column in the middle of wide windows.
    auto *column = new QWidget(this);
    column->setMaximumWidth(periodViewColumn);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 12, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addLayout(top);
    m_body = new LoadStateLayout(m_list, nullptr, column);
    m_body->setObjectName(QStringLiteral("statisticsPeriodBody"));
    m_body->setRetryable(true);
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] { m_logic->refreshData(); });
    columnLayout->addWidget(m_body, 1);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Stretches of 1, 1000 and 1 give the column nearly all the width until it meets its maximum.
    // In a window 1000 wide it stops at 720 and each side takes 140.
    outer->addStretch(1);
    outer->addWidget(column, 1000);
    outer->addStretch(1);

    connect(m_list, &RefreshList::refreshRequested, this, [this] {
        // Switched on before the controller is called, so that a refreshFinished emitted during
        // onRefresh still has the last word and switches it off.
        m_list->setRefreshing(true);
        m_logic->onRefresh();
    });
    connect(m_logic, &BaseStatisticsViewLogic::refreshFinished, this, [this] { m_list->setRefreshing(false); });
    connect(m_logic, &BaseStatisticsViewLogic::redraw, this, &StatisticsPeriodView::redraw);
    connect(m_logic, &BaseStatisticsViewLogic::loadStateChanged, this,
            [this] { m_body->setState(m_logic->loadState()); });
    connectDrillDowns();
    // The first fill; it needs the header labels, the list and the body, so it comes after all of
    // them.
    redraw();
    // The cards take their fixed colour families when made.
    ThemeChange::follow(this, [this, icon] {
        // The icon was given a colour, not a theme role, so the new theme's primary has to be
        // handed to it.
        icon->setInk(AppThemeColors::current().primary);
        redraw();
    });
}

// Forwards the view's own signals to the controller. The cards are replaced on every redraw while
// the view stays, so these connections are made once and redraw only links new cards to the view's
// signals.
void StatisticsPeriodView::connectDrillDowns()
{
    BaseStatisticsViewLogic *logic = m_logic;
    connect(this, &StatisticsPeriodView::lessonItemClicked, logic, [logic](int type) { logic->onClickLessonItem(type); });
    connect(this, &StatisticsPeriodView::attendanceItemClicked, logic, &BaseStatisticsViewLogic::onClickAttendanceItem);
    connect(this, &StatisticsPeriodView::lessonHourClicked, logic, &BaseStatisticsViewLogic::onClickLessonHour);
    connect(this, &StatisticsPeriodView::priceItemClicked, logic, &BaseStatisticsViewLogic::onClickPriceItem);
    connect(this, &StatisticsPeriodView::subscriptionIncomeClicked, logic,
            &BaseStatisticsViewLogic::onClickSubscriptionIncome);
    // A drag or fling of the cards must not open a lesson list on release.
    QPointer<QWidget> viewport = m_list->scrollArea()->viewport();
    // The controller keeps this probe and may call it after the view is gone, so it holds a
    // guarded viewport pointer instead of the view; a vanished viewport answers false. hasScroller
    // is asked first because QScroller::scroller would create a scroller where none exists.
    logic->setScrollingProbe([viewport] {
        return viewport && QScroller::hasScroller(viewport)
            && QScroller::scroller(viewport)->state() == QScroller::Scrolling;
    });
}

QString StatisticsPeriodView::headerText() const
{
    return m_period ? m_period->text() : QString();
}

QString StatisticsPeriodView::chipText() const
{
    // isVisibleTo looks at the chip's own hidden state up to this view, so the text is also
    // reported while the view itself is not on screen.
    return m_chip && m_chip->isVisibleTo(this) ? m_chip->text() : QString();
}

// Refills the header and replaces all the cards with new ones made from the controller's current
// figures. Nothing is kept on a card between two redraws, so state that must survive belongs in
// the controller.
void StatisticsPeriodView::redraw()
{
    m_period->setText(periodText());
    const QString chip = weekdayChip();
    m_chip->setText(chip);
    m_chip->setVisible(!chip.isEmpty());

    const BaseStatisticsViewLogic &l = *m_logic;
    // Read here as well as on loadStateChanged, so the first redraw from build() already shows the
    // right state.
    m_body->setState(l.loadState());
    m_list->clearRows();
    auto *progress = new LessonProcessDataWidget(int(l.completedLessons().size()), int(l.upcomingLessons().size()),
                                                 int(l.overdueLessons().size()), l.actualLessonHours(),
                                                 int(l.leaveLessons().size()), int(l.allLessons().size()), this);
    connect(progress, &LessonProcessDataWidget::itemClicked, this, &StatisticsPeriodView::lessonItemClicked);
    // Missing sign data becomes an empty record and each missing count reads as 0: a record
    // holding only signCount 5 gives the card 5, 0, 0, 0.
    const StatisticsStudentSignData sign = l.studentSignData().value_or(StatisticsStudentSignData{});
    auto *attendance = new LessonAttendanceWidget(sign.signCount.value_or(0), sign.unsignCount.value_or(0),
                                                  sign.leaveCount.value_or(0), sign.absentCount.value_or(0), this);
    connect(attendance, &LessonAttendanceWidget::itemClicked, this, &StatisticsPeriodView::attendanceItemClicked);
    auto *hours = new LessonHourDataWidget(l.memberStatistics(), this);
    connect(hours, &LessonHourDataWidget::itemClicked, this, &StatisticsPeriodView::lessonHourClicked);
    auto *price = new LessonPriceDataWidget(l.paymentStatistics(), periodLabel(), l.subscriptionIncome(),
                                            l.subscriptionCount(), this);
    connect(price, &LessonPriceDataWidget::itemClicked, this, &StatisticsPeriodView::priceItemClicked);
    connect(price, &LessonPriceDataWidget::subscriptionIncomeClicked, this,
            &StatisticsPeriodView::subscriptionIncomeClicked);
    // The order here is the order on screen, with the subclass's extra card, if it has one, at the
    // end.
    for (QWidget *card : {static_cast<QWidget *>(progress), static_cast<QWidget *>(attendance),
                          static_cast<QWidget *>(hours), static_cast<QWidget *>(price)})
        m_list->addRow(card);
    if (QWidget *card = lastCard())
        m_list->addRow(card);
}

// Runs up to the co_await at once, putting the dialog up, and resumes when the sheet has a result.
// The widgets are made anew for each opening, so they take the theme colours of that moment.
QCoro::Task<void> StatisticsPeriodView::openPicker()
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::of(this);
    auto *dialog = new DialogCard(QStringLiteral("statisticsPickerDialog"), periodDialogWidth);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *title = new QLabel(pickerTitle(), dialog);
    title->setObjectName(QStringLiteral("statisticsPickerTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle, TextTone::primary);
    layout->addWidget(title);
    auto *divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(c.border.name()));
    layout->addWidget(divider);
    auto *panel = new QWidget(dialog);
    panel->setObjectName(QStringLiteral("statisticsPickerPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the style to the panel itself; a bare rule would also reach the
    // picker inside it.
    panel->setStyleSheet(QStringLiteral("#statisticsPickerPanel { background: %1; border-radius: 12px; }")
                             .arg(c.surface2.name()));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    // The picker works with the controller's own range object and takes today from the
    // controller's clock, so the view holds no copy of the dates.
    auto *picker = new DateRangePicker(pickerMode(), m_logic->dateRangePickerController(),
                                       m_logic->clock().now().date(), panel);
    panelLayout->addWidget(picker);
    layout->addWidget(panel);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *cancel = DialogCard::button(texts->actionCancel(), c.surface, c.textPrimary, c.border,
                                             periodDialogButton, dialog);
    cancel->setObjectName(QStringLiteral("statisticsPickerCancel"));
    QPushButton *confirm = DialogCard::button(texts->actionConfirm(), c.primary, AppTheme::onPrimary(AppTheme::isDark()),
                                              QColor(), periodDialogButton, dialog);
    confirm->setObjectName(QStringLiteral("statisticsPickerConfirm"));
    confirm->setDefault(true);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);

    auto *sheet = new ModalSheet(this, dialog);
    connect(cancel, &QPushButton::clicked, sheet, &ModalSheet::dismiss);
    // Only the presence of a result is tested below, not its value; finishing with true is what
    // marks a confirmation.
    connect(confirm, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    // The view can be destroyed while the dialog is open. No member may be used after the wait
    // until this guard has been checked.
    QPointer<StatisticsPeriodView> self(this);
    const std::optional<QVariant> result = co_await sheet->result();
    // The guard is tested before anything else; without a result the controller's confirm step is
    // not run.
    if (!self || !result)
        co_return;
    // No dates are passed: the controller already owns the range object the picker was given.
    m_logic->onClickSelectDateTimeDialogConfirm();
}
