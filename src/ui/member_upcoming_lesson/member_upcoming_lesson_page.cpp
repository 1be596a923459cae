/*
 * Puts a bar above a stack of four views (spinner, error, empty, list) and keeps it in step with
 * the logic. Input goes to the logic as refresh, load more, retry or open; the logic answers with
 * changed(), and refresh() then picks the view and updates rows and footer. The logic is also
 * registered with the service locator, from construction until the page closes or is destroyed.
 */
#include "ui/member_upcoming_lesson/member_upcoming_lesson_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "ui/member_lesson_record/student_lesson_glyphs.h"
#include "ui/member_upcoming_lesson/member_upcoming_lesson_card.h"
#include "ui/member_upcoming_lesson/member_upcoming_lesson_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/refresh_list.h"
#include "ui/widgets/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

MemberUpcomingLessonPage::MemberUpcomingLessonPage(const QVariantMap &arguments, const Clock &clock, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<MemberUpcomingLessonLogic>(clock))
{
    setObjectName(QStringLiteral("memberUpcomingLessonPage"));
    AppTheme::setLook(this, Look::page);
    setClosesOnEscape(true);
    // Registered under its type so that locate() finds it; release() takes it out again.
    ServiceLocator::instance().put(m_logic);
    const auto texts = L();

    auto *bar = new AppBar(arguments.value(QStringLiteral("memberName")).toString(), this);
    bar->setSubtitle(texts->memberUpcomingThreeMonthTitle());
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    // Created without a parent; adding it to the stack below gives it one.
    m_list = new RefreshList;
    m_list->setFooterTexts(texts->listLoadMore(), texts->memberUpcomingLoadFailedTap(),
                           texts->memberUpcomingNoMore());
    auto *actions = m_list->createBarActions(bar);
    bar->addAction(actions);
    m_list->installRefreshShortcut(this);
    connect(m_list, &RefreshList::refreshRequested, this, [this] { refreshFromList(); });
    // The returned task is dropped on purpose of no waiting: the load carries on by itself and
    // reports through changed().
    connect(m_list, &RefreshList::loadMoreRequested, this, [this] { m_logic->onLoading(); });

    m_loading = Spinner::centred(28, 3, AppThemeColors::current().primary);
    m_error = errorView();
    m_empty = emptyView();
    m_body = new QStackedWidget(this);
    // The cast gives the braced list a single element type, which the loop needs.
    for (QWidget *view : {m_loading, m_error, m_empty, static_cast<QWidget *>(m_list)})
        m_body->addWidget(view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // Connected before onInit(), which already emits changed() while it runs. For the same reason
    // the list, the views and the stack must exist by this point, as refresh() uses them all.
    connect(m_logic.get(), &MemberUpcomingLessonLogic::changed, this, &MemberUpcomingLessonPage::refresh);
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    m_logic->onInit(arguments);
    refresh();
}

// The closed handler is cut first, so nothing can call release() on a page that is being torn
// down. A page closed earlier has released already; the second call then finds nothing of its own
// to remove.
MemberUpcomingLessonPage::~MemberUpcomingLessonPage()
{
    disconnect(m_onClosed);
    release();
}

// Removes the entry only if it is still this page's logic, so another page of the same kind that
// registered its own in the meantime keeps it.
void MemberUpcomingLessonPage::release()
{
    if (locate<MemberUpcomingLessonLogic>() == m_logic.get())
        ServiceLocator::instance().remove<MemberUpcomingLessonLogic>();
}

QCoro::Task<void> MemberUpcomingLessonPage::refreshFromList()
{
    QPointer<MemberUpcomingLessonPage> self(this);
    const bool loaded = co_await m_logic->onRefresh();
    // The page may have been destroyed during the wait, hence the guard. A failed or outdated load
    // returns false and shows no success message.
    if (self && loaded)
        m_list->showRefreshDone(L()->memberUpcomingRefreshSuccess());
}

QWidget *MemberUpcomingLessonPage::currentBody() const
{
    return m_body->currentWidget();
}

// Built once and kept in the stack. The stretches of 2 above and 3 below share the spare height,
// so the content sits a little above the middle.
QWidget *MemberUpcomingLessonPage::errorView()
{
    const auto texts = L();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("memberUpcomingError"));
    auto *layout = new QVBoxLayout(view);
    layout->setSpacing(12);
    layout->addStretch(2);
    layout->addWidget(new GlyphView(StudentLessonGlyph::cloudOff(), AppThemeColors::current().textMute, 56, view), 0,
                      Qt::AlignHCenter);
    auto *text = new QLabel(texts->memberUpcomingLoadFailed(), view);
    AppTypography::setRole(text, TextRole::bodySmall, TextTone::sub);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *retry = new QPushButton(texts->memberUpcomingReload(), view);
    retry->setObjectName(QStringLiteral("memberUpcomingReload"));
    AppTheme::setLook(retry, Look::chip);
    retry->setCursor(Qt::PointingHandCursor);
    // Retries with loadInitial(), which shows the spinner and keeps the query window, unlike a
    // refresh from the list.
    connect(retry, &QPushButton::clicked, this, [this] { m_logic->loadInitial(); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(3);
    return view;
}

// Laid out like the error view but without a button.
QWidget *MemberUpcomingLessonPage::emptyView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("memberUpcomingEmpty"));
    auto *layout = new QVBoxLayout(view);
    layout->setSpacing(12);
    layout->addStretch(2);
    layout->addWidget(new GlyphView(StudentLessonGlyph::calendarMark(true), AppThemeColors::current().textMute, 64,
                                    view),
                      0, Qt::AlignHCenter);
    auto *text = new QLabel(L()->memberUpcomingEmpty(), view);
    text->setObjectName(QStringLiteral("memberUpcomingEmptyText"));
    AppTypography::setRole(text, TextRole::bodySmall, TextTone::mute);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(3);
    return view;
}

// Runs on every changed(), so it must be cheap to repeat: view, refresh mark and footer are set
// each time, while the rows are rebuilt only when the lessons' keys or their order differ from
// those shown.
void MemberUpcomingLessonPage::refresh()
{
    const MemberUpcomingLessonLogic &logic = *m_logic;
    m_list->setRefreshing(logic.isRefreshing());
    switch (logic.loadState()) {
    case LoadState::State_Loading:
        m_body->setCurrentWidget(m_loading);
        break;
    case LoadState::State_Error:
        m_body->setCurrentWidget(m_error);
        break;
    case LoadState::State_Empty:
        m_body->setCurrentWidget(m_empty);
        break;
    case LoadState::State_Success:
        m_body->setCurrentWidget(m_list);
        break;
    }
    // Rebuilt as a whole: a page holds twenty lessons, and a new day may start anywhere.
    QStringList keys;
    for (const MemberUpcomingLessonEntity &lesson : logic.lessons())
        keys.append(lesson.occurrenceKey);
    // The joined keys are stored on the list as a property and serve as a fingerprint of its rows.
    const QString shown = keys.join(QLatin1Char('\n'));
    // A property never set reads as an empty string, just like the join of a single empty key;
    // comparing whether rows and keys are empty tells these cases apart.
    if (m_list->property("upcomingKeys").toString() != shown || m_list->rows().isEmpty() != keys.isEmpty()) {
        m_list->setProperty("upcomingKeys", shown);
        m_list->clearRows();
        for (const MemberUpcomingLessonLogic::DayGroup &group : logic.groupByDate()) {
            auto *header = new QLabel(logic.formatDateHeader(group.date));
            header->setObjectName(QStringLiteral("upcomingDayHeader"));
            AppTypography::setRole(header, TextRole::labelStrong, TextTone::sub);
            header->setContentsMargins(4, 8, 0, 0);
            m_list->addRow(header);
            for (const MemberUpcomingLessonEntity &lesson : group.lessons) {
                auto *card = new MemberUpcomingLessonCard(lesson);
                // The handler holds its own copy of the lesson, because the logic's list may be
                // replaced while the card is still there.
                connect(card, &TapArea::clicked, this, [this, lesson] { m_logic->openLessonDetail(lesson); });
                m_list->addRow(card);
            }
        }
    }
    // Set outside the rebuild, since the footer also changes while the rows stay the same, as when
    // the next page starts loading or fails.
    m_list->setFooter(logic.footer());
}
#include "moc_member_upcoming_lesson_page.cpp"
