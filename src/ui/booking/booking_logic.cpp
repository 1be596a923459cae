/*
 * Loads the pending bookings and the schedules and sends the decisions to the server, announcing
 * each change of state through changed(). Its coroutines may resume after the object is gone, so
 * they hold a QPointer to it and test that before touching a member. confirm() and reject() both
 * run through decide(), which marks the booking as busy, waits for the server, then updates the
 * list and tells the timetable and the event bus.
 */
#include "ui/booking/booking_logic.h"

#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/booking_service.h"
#include "core/service/loading_overlay.h"
#include "core/service/schedule_service.h"
#include "ui/lesson_table/lesson_table_logic.h"

#include <QDebug>
#include <QPointer>
#include <exception>

BookingLogic::BookingLogic(QObject *parent)
    : QObject(parent)
{
}

void BookingLogic::onInit()
{
    loadBookings();
    loadSchedules();
}

std::optional<BookingItem> BookingLogic::booking(const QString &lessonId) const
{
    for (const BookingItem &item : m_bookings)
        if (item.lessonId == lessonId)
            return item;
    return std::nullopt;
}

QCoro::Task<void> BookingLogic::loadBookings()
{
    QPointer<BookingLogic> self(this);
    // Numbers this load. If a second load starts while the first waits, the counter goes from 1 to
    // 2; the first reply then sees that 1 is not 2 and leaves, and m_loading stays set for the
    // second.
    const int generation = ++m_generation;
    m_loading = true;
    Q_EMIT changed();
    // Stays empty on failure, which keeps a failed load apart from a successful one that returned
    // no bookings.
    std::optional<QList<BookingItem>> loaded;
    try {
        loaded = co_await BookingService::pending();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("[BookingLogic] loadBookings error: ") + QString::fromUtf8(error.what());
    }
    // The pointer is tested first because m_generation is itself a member.
    if (!self || generation != m_generation)
        co_return;
    if (loaded) {
        m_bookings = *loaded;
        m_loaded = true;
    } else if (m_loaded) {
        // The list shown stays; the failure is said beside it.
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(L()->commonLoadFailed());
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> BookingLogic::loadSchedules()
{
    QPointer<BookingLogic> self(this);
    // Lives in the coroutine's frame, so it survives the wait below.
    ScheduleService schedules;
    QList<ScheduleEntity> loaded = co_await schedules.getScheduleList();
    if (!self)
        co_return;
    m_schedules = std::move(loaded);
    Q_EMIT changed();
}

QCoro::Task<bool> BookingLogic::confirm(QString lessonId, std::optional<QString> scheduleId)
{
    co_return co_await decide(std::move(lessonId), true, std::move(scheduleId), QString());
}

QCoro::Task<bool> BookingLogic::reject(QString lessonId, QString reason)
{
    co_return co_await decide(std::move(lessonId), false, std::nullopt, std::move(reason));
}

// The server's decision stands even if this object is destroyed during the wait. The message, the
// timetable and the event are therefore handled without it, and only its own members depend on
// self.
QCoro::Task<bool> BookingLogic::decide(QString lessonId, bool confirmed, std::optional<QString> scheduleId,
                                       QString reason)
{
    // One request per booking: a second click while the first runs sends nothing.
    if (m_deciding.contains(lessonId))
        co_return false;
    QPointer<BookingLogic> self(this);
    m_deciding.insert(lessonId);
    // Announced before the request, so the cards can block their buttons while it runs.
    Q_EMIT changed();
    bool done = false;
    try {
        if (confirmed)
            co_await BookingService::confirm(lessonId, scheduleId);
        else
            co_await BookingService::reject(lessonId, reason);
        done = true;
    } catch (const std::exception &error) {
        qInfo() << "[BookingLogic] decision error:" << error.what();
    }
    const auto texts = L();
    LoadingOverlay *overlay = LoadingOverlay::find();
    if (!done) {
        if (overlay)
            overlay->showError(texts->commonOperationFailed());
        if (self) {
            // Clearing the mark lets the user try again; the booking itself stays in the list.
            m_deciding.remove(lessonId);
            Q_EMIT changed();
        }
        co_return false;
    }
    // Both members change before changed() is emitted, so a listener never sees the decided
    // booking as open again.
    if (self) {
        m_deciding.remove(lessonId);
        m_bookings.removeIf([&lessonId](const BookingItem &item) { return item.lessonId == lessonId; });
    }
    if (overlay)
        overlay->showSuccess(confirmed ? texts->bookingConfirmed() : texts->bookingRejected());
    if (self)
        Q_EMIT changed();
    // A confirmed booking is a new lesson on the timetable.
    if (confirmed) {
        // There may be no timetable logic registered, in which case there is nothing to refresh.
        if (auto *table = locate<LessonTableLogic>())
            table->refresh();
    }
    // Confirmed or rejected, the booking is no longer pending, so the count drops in both cases.
    decrementLessonTableCount();
    EventBus::bus().emit(Events::refreshBookingCount);
    co_return true;
}

void BookingLogic::decrementLessonTableCount()
{
    if (auto *table = locate<LessonTableLogic>())
        table->decrementBookingCount();
}
#include "moc_booking_logic.cpp"
