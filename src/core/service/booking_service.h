#pragma once

#include "core/bean/lesson/booking_item.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// The students' booking requests on the server. Every call raises the ApiException of a
// failed request; the pending list also raises JsonConvertError for an unreadable booking.
class BookingService {
public:
    static inline const QString pendingPath = QStringLiteral("lesson/booking/pending");
    static inline const QString confirmPath = QStringLiteral("lesson/booking/confirm");
    static inline const QString rejectPath = QStringLiteral("lesson/booking/reject");

    // No data counts as no bookings; one unreadable booking fails the whole list.
    static QCoro::Task<QList<BookingItem>> pending();
    // The schedule is sent only when one was chosen.
    static QCoro::Task<void> confirm(QString lessonId, std::optional<QString> scheduleId);
    static QCoro::Task<void> reject(QString lessonId, QString reason);
};
