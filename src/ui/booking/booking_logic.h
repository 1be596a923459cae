#pragma once

#include "core/bean/lesson/booking_item.h"
#include "core/bean/schedule/schedule_entity.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

// The controller of the pending booking requests: the list, the schedules a confirmed lesson
// may go to, and the two decisions, after which the timetable and the mine tab are told.
class BookingLogic : public QObject {
    Q_OBJECT
public:
    explicit BookingLogic(QObject *parent = nullptr);

    // Starts both loads without waiting for either.
    void onInit();
    // A failure keeps the bookings shown before and says so.
    QCoro::Task<void> loadBookings();
    QCoro::Task<void> loadSchedules();
    // True when the server took the decision; a booking already being decided sends nothing.
    QCoro::Task<bool> confirm(QString lessonId, std::optional<QString> scheduleId = std::nullopt);
    QCoro::Task<bool> reject(QString lessonId, QString reason);

    const QList<BookingItem> &bookings() const { return m_bookings; }
    std::optional<BookingItem> booking(const QString &lessonId) const;
    const QList<ScheduleEntity> &schedules() const { return m_schedules; }
    bool isLoading() const { return m_loading; }
    // No list has loaded yet and the last load failed: the requests are unknown, not none.
    bool loadFailed() const { return !m_loading && !m_loaded; }
    bool isDeciding(const QString &lessonId) const { return m_deciding.contains(lessonId); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> decide(QString lessonId, bool confirmed, std::optional<QString> scheduleId, QString reason);
    void decrementLessonTableCount();

    QList<BookingItem> m_bookings;
    QList<ScheduleEntity> m_schedules;
    bool m_loading = true;
    bool m_loaded = false;
    // Raised by each load of the bookings: only the latest one applies its reply.
    int m_generation = 0;
    QSet<QString> m_deciding;
};
