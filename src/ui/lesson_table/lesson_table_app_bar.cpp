/*
 * Lays out the timetable's top bar by hand and keeps its title and assistant button in step with
 * the controller. Clicks go to the controller, except the menu button, which is passed on as a
 * signal, and share, which opens its page directly. The controller answers through
 * refreshRequested, whose id decides whether the title is read again or the assistant entry
 * rebuilt. Both paths end in placeChildren, because either can change the widths the title is
 * centred between.
 */
#include "ui/lesson_table/lesson_table_app_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/service/ab_test_service.h"
#include "ui/abtest/ab_test_widget.h"
#include "ui/ai_schedule/ai_schedule_page.h"
#include "ui/lesson_table/glyph_button.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/lesson_table/share_lesson_table_page.h"
#include "ui/lesson_table/timetable_title_button.h"
#include "ui/widgets/shortcut_tooltip.h"

#include <QHBoxLayout>

namespace {
constexpr int tableAppBarBarHeight = 52;
constexpr int tableAppBarSidePadding = 8;
} // namespace

// The controller is held by a QPointer and may be null or go away first, so each use tests it.
// m_actions has to be initialised before the layout and the slot that are built on it.
LessonTableAppBar::LessonTableAppBar(LessonTableLogic *logic, QWidget *parent)
    : BarSurface(parent)
    , m_logic(logic)
    , m_menu(new GlyphButton(TimetableGlyph::Shape::menu, QStringLiteral("lessonTableMenu"),
                             L()->scheduleMySchedules(), this))
    , m_title(new TimetableTitleButton(this))
    , m_today(new GlyphButton(TimetableGlyph::Shape::today, QStringLiteral("lessonTableToday"),
                              shortcutTooltip(L()->calendarBackToday(), QKeySequence(Qt::Key_T)), this))
    , m_actions(new QWidget(this))
    , m_actionLayout(new QHBoxLayout(m_actions))
    , m_assistantSlot(new QWidget(m_actions))
{
    setObjectName(QStringLiteral("lessonTableAppBar"));
    setFixedHeight(tableAppBarBarHeight);
    const auto texts = L();
    auto *share = new GlyphButton(TimetableGlyph::Shape::share, QStringLiteral("lessonTableShare"),
                                  texts->scheduleShare(), m_actions);
    auto *assistantLayout = new QHBoxLayout(m_assistantSlot);
    assistantLayout->setContentsMargins(0, 0, 0, 0);
    m_actionLayout->setContentsMargins(0, 0, 0, 0);
    m_actionLayout->setSpacing(0);
    m_actionLayout->addWidget(m_assistantSlot);
    // Adding the button to this layout moves it from the bar into m_actions, so its width counts
    // in the group that placeChildren measures.
    m_actionLayout->addWidget(m_today);
    m_actionLayout->addWidget(share);

    connect(m_menu, &GlyphButton::clicked, this, &LessonTableAppBar::menuRequested);
    connect(m_title, &TimetableTitleButton::clicked, this, [this] {
        if (m_logic)
            m_logic->selectDateTime(this);
    });
    connect(m_today, &GlyphButton::clicked, this, [this] {
        if (m_logic)
            m_logic->backToday();
    });
    connect(share, &GlyphButton::clicked, this, [] { ShareLessonTablePage::open(CalendarViewType::Week); });
    if (m_logic) {
        connect(m_logic, &LessonTableLogic::refreshRequested, this, &LessonTableAppBar::onRefreshRequested);
        m_title->setText(m_logic->headerDateText());
    }
    rebuildAssistantEntry();
}

// The menu, assistant and share buttons stay usable while date navigation is off.
void LessonTableAppBar::setDateNavigationEnabled(bool enabled)
{
    m_title->setEnabled(enabled);
    m_today->setEnabled(enabled);
}

QString LessonTableAppBar::title() const
{
    return m_title->text();
}

QWidget *LessonTableAppBar::assistantEntry() const
{
    return m_assistantSlot->findChild<QWidget *>(QStringLiteral("home-ai-entry"));
}

bool LessonTableAppBar::offersAssistant(const QLocale &locale)
{
    AbTestService *service = AbTestService::to();
    return AiSchedulePage::supportsLocale(locale) && service
        && service->hasResolvedVariant(LessonTableLogic::aiScheduleExperiment);
}

// Ids other than these two are meant for other parts of the screen and are ignored here.
void LessonTableAppBar::onRefreshRequested(const QString &id)
{
    if (id == LessonTableLogic::titleDateTimeTextId && m_logic) {
        m_title->setText(m_logic->headerDateText());
        placeChildren();
    } else if (id == LessonTableLogic::aiScheduleEntryId) {
        rebuildAssistantEntry();
    }
}

// Brings the slot in line with the locale and the experiment: the switch is removed when the entry
// may not be offered, asked to pick again when it exists, and built otherwise. It can be called
// any number of times.
void LessonTableAppBar::rebuildAssistantEntry()
{
    auto *variants = m_assistantSlot->findChild<AbTestWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!offersAssistant(QLocale())) {
        // Deleted at once rather than later, so that the assistantEntry lookups below no longer
        // find the old button.
        delete variants;
        variants = nullptr;
    } else if (variants) {
        // The same switch picks again, so the exposure stays reported once.
        variants->rebuild();
    } else {
        auto *entry = new GlyphButton(TimetableGlyph::Shape::sparkle, QStringLiteral("home-ai-entry"),
                                      L()->aiScheduleTitle(), nullptr, GlyphButton::Ink::accent);
        connect(entry, &GlyphButton::clicked, this, [this] {
            if (m_logic)
                m_logic->openAiSchedulePage();
        });
        variants = new AbTestWidget(LessonTableLogic::aiScheduleExperiment,
                                    {{QStringLiteral("variant_a"), entry}}, nullptr,
                                    /*reportsExposure=*/true, m_assistantSlot);
        m_assistantSlot->layout()->addWidget(variants);
    }
    // A hidden slot takes no room in the row, so the actions shrink and the title may grow.
    m_assistantSlot->setVisible(variants && variants->currentChild() == assistantEntry());
    // Made after the buttons beside it, it would come last to Tab: it stands after the title.
    if (QWidget *entry = assistantEntry())
        QWidget::setTabOrder(m_title, entry);
    placeChildren();
}

// Needs the title's text and the slot's visibility to be settled, since it works from their size
// hints. It has to run again after either changes.
void LessonTableAppBar::placeChildren()
{
    m_actions->adjustSize();
    const QSize actions = m_actions->sizeHint();
    m_menu->move(tableAppBarSidePadding, (height() - m_menu->height()) / 2);
    m_actions->setGeometry(width() - tableAppBarSidePadding - actions.width(), (height() - actions.height()) / 2,
                           actions.width(), actions.height());
    // Centred on the bar, never under the buttons on either side.
    const int side = qMax(m_menu->width(), actions.width()) + tableAppBarSidePadding + 4;
    // In a bar 360 wide with a menu of 40 and actions of 120, side is 132, so the title gets at
    // most 96 and ends at 228, four pixels before the actions at 232. A bar too narrow gives width
    // 0, not a negative one. The local width hides the method, hence this->width().
    const int width = qMin(m_title->sizeHint().width(), qMax(0, this->width() - 2 * side));
    m_title->setGeometry((this->width() - width) / 2, (height() - 40) / 2, width, 40);
}

void LessonTableAppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}
#include "moc_lesson_table_app_bar.cpp"
