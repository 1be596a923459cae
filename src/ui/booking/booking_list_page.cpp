/*
 * Shows the pending bookings of a BookingLogic and turns the clicks on their cards into decisions.
 * The page creates the logic, registers it with the ServiceLocator and lets refresh() bring the
 * view in line each time the logic emits changed(). onConfirm() and showRejectDialog() are
 * coroutines that ask their question first and then pass the answer to the logic, which may
 * outlive the page while a request runs. The registration is withdrawn when the page closes or is
 * destroyed, whichever comes first.
 */
#include "ui/booking/booking_list_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "ui/booking/booking_card.h"
#include "ui/booking/booking_dialogs.h"
#include "ui/booking/booking_logic.h"
#include "ui/member_lesson_record/student_lesson_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/refresh_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The stretches of 2 above and 3 below place the mark and text slightly above the middle: of 500
// spare pixels, 200 go above and 300 below.
QWidget *bookingEmptyView()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("bookingEmpty"));
    auto *layout = new QVBoxLayout(view);
    layout->setSpacing(12);
    layout->addStretch(2);
    layout->addWidget(new GlyphView(StudentLessonGlyph::calendarMark(true), c.textMute, 64, view), 0, Qt::AlignHCenter);
    auto *text = new QLabel(L()->bookingEmpty(), view);
    text->setObjectName(QStringLiteral("bookingEmptyText"));
    AppTypography::setRole(text, TextRole::bodySmall, TextTone::mute);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(3);
    return view;
}
} // namespace

BookingListPage::BookingListPage(QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<BookingLogic>())
{
    setObjectName(QStringLiteral("bookingListPage"));
    AppTheme::setLook(this, Look::page);
    setClosesOnEscape(true);
    // Registered so that other code can find this logic by type; release() undoes it.
    ServiceLocator::instance().put(m_logic);

    auto *bar = new AppBar(L()->bookingTitle(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    m_list = new RefreshList;
    auto *actions = m_list->createBarActions(bar);
    bar->addAction(actions);
    m_list->installRefreshShortcut(this);
    connect(m_list, &RefreshList::refreshRequested, this, [this] {
        // The empty state is final: only reopening the screen loads again.
        if (m_body->state() == LoadState::State_Success)
            m_logic->loadBookings();
    });

    m_empty = bookingEmptyView();
    m_body = new LoadStateLayout(m_list, m_empty, this);
    m_body->setRetryable(true);
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] { m_logic->loadBookings(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // Connected before onInit(), whose loads emit changed() at once. That already calls refresh()
    // from inside this constructor, so m_body and m_list must exist by now.
    connect(m_logic.get(), &BookingLogic::changed, this, &BookingListPage::refresh);
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    m_logic->onInit();
    refresh();
}

BookingListPage::~BookingListPage()
{
    // The handler has to go first: a closed() emitted while the base class is being destroyed
    // would call release() on members that no longer exist.
    disconnect(m_onClosed);
    release();
}

// Removes the registration only if it still points to this page's logic, so a newer page that has
// registered its own keeps it. A second call, from the destructor after a close, finds nothing of
// its own and does nothing.
void BookingListPage::release()
{
    if (locate<BookingLogic>() == m_logic.get())
        ServiceLocator::instance().remove<BookingLogic>();
}

QWidget *BookingListPage::currentBody() const
{
    return m_body->currentView();
}

// Derives the whole view from the logic, so it can be called at any time and as often as needed.
void BookingListPage::refresh()
{
    const BookingLogic &logic = *m_logic;
    const QList<BookingItem> &bookings = logic.bookings();
    // Loading wins over the rest, and an error shows only while no list has ever loaded. After a
    // failed reload of three bookings the state is success again, with the three old cards.
    const LoadState state = logic.isLoading()   ? LoadState::State_Loading
                            : logic.loadFailed() ? LoadState::State_Error
                            : bookings.isEmpty() ? LoadState::State_Empty
                                                 : LoadState::State_Success;
    m_body->setState(state);
    m_list->refreshButton()->setVisible(state == LoadState::State_Success);
    m_list->setFooter(RefreshList::Footer::hidden);

    // A decided booking leaves; the others keep their card while they read the same.
    m_list->setRows({.count = int(bookings.size()),
                     .kind = {},
                     .make =
                         [this](int row) {
                             // The row number is looked up in the logic's current list, so it is
                             // valid only until that list changes; the handlers therefore work
                             // with the lesson id.
                             auto *card = new BookingCard(m_logic->bookings().at(row));
                             card->setDeciding(m_logic->isDeciding(card->lessonId()));
                             connect(card, &BookingCard::confirmRequested, this,
                                     [this](const QString &id) { onConfirm(id); });
                             connect(card, &BookingCard::rejectRequested, this,
                                     [this](const QString &id) { showRejectDialog(id); });
                             return card;
                         },
                     .key =
                         [this](int row) {
                             // The key joins the texts and the colour of a booking, so a changed
                             // title or time gives a new key and with it a new card. A booking
                             // without a colour contributes 0.
                             const BookingItem &booking = m_logic->bookings().at(row);
                             return QStringList{booking.lessonId, booking.title, booking.memberName, booking.timeStr(),
                                                booking.hoursText(), QString::number(booking.memberColor.value_or(0))}
                                 .join(u'\n');
                         }});
    // A card that is kept does not pass through make again, and the deciding state is not part of
    // the key, so it is pushed to the existing cards here.
    for (QWidget *row : m_list->rows())
        if (auto *card = qobject_cast<BookingCard *>(row))
            card->setDeciding(logic.isDeciding(card->lessonId()));
}

QCoro::Task<void> BookingListPage::onConfirm(QString lessonId)
{
    // A copy, because the list may be reloaded while the sheet is open.
    const std::optional<BookingItem> booking = m_logic->booking(lessonId);
    if (!booking || m_logic->isDeciding(lessonId))
        co_return;
    // The page may be destroyed during the wait, so nothing after it goes through this. The weak
    // pointer tells whether the logic still exists, without keeping it alive just for an open
    // sheet.
    std::weak_ptr<BookingLogic> logic = m_logic;
    std::optional<QString> scheduleId;
    // With one schedule or none there is nothing to choose: the sheet is skipped and the request
    // goes out without a schedule id.
    if (m_logic->schedules().size() > 1) {
        scheduleId = co_await BookingScheduleSheet::show(this, booking->memberName, m_logic->schedules());
        if (!scheduleId)
            co_return;
    }
    // The locked pointer keeps the logic alive until the decision is finished, even if the page
    // closes meanwhile.
    if (const std::shared_ptr<BookingLogic> held = logic.lock())
        co_await held->confirm(lessonId, scheduleId);
}

// Follows the same pattern as onConfirm(), but always asks. Closing the dialog without a reason
// leaves the booking untouched.
QCoro::Task<void> BookingListPage::showRejectDialog(QString lessonId)
{
    const std::optional<BookingItem> booking = m_logic->booking(lessonId);
    if (!booking || m_logic->isDeciding(lessonId))
        co_return;
    std::weak_ptr<BookingLogic> logic = m_logic;
    const std::optional<QString> reason = co_await BookingRejectDialog::show(this, booking->memberName);
    if (!reason)
        co_return;
    if (const std::shared_ptr<BookingLogic> held = logic.lock())
        co_await held->reject(lessonId, *reason);
}
#include "moc_booking_list_page.cpp"
