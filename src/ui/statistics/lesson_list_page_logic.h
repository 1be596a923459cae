#pragma once

#include "core/bean/lesson/new_lesson_entity.h"
#include "core/calendar/appointment.h"
#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"
#include "core/eventbus/event_subscriptions.h"
#include "core/util/async_event.h"
#include "ui/widgets/load_state_layout.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class Clock;

// The period's lessons of one kind, read from the lesson cache, with the attendance records the
// statistics tab passed; rebuilt on "refresh_statistics", on a thread of its own (what was shown
// stays until then). The list of all lessons exports them.
// A lesson becomes a record only when first asked for (its card is made, it is opened or
// exported): a period holds thousands, and a screen shows a dozen.
class LessonListPageLogic : public QObject {
    Q_OBJECT
public:
    using Records = QHash<QString, QList<StatisticsResponseV3LessonMemberData>>;

    explicit LessonListPageLogic(const Clock &clock, QObject *parent = nullptr);

    // The route's map: "lessonType", "startDateTime", "endDateTime", "lessonMemberData".
    void onInit(const QVariantMap &arguments);
    void onClose();
    // Reads the list again; changed() tells when it is in.
    void refreshData();
    // The lesson's records, else its series' records; empty when neither has any.
    QList<StatisticsResponseV3LessonMemberData> getMemberData(const NewLessonEntity &lesson) const;
    void onItemClick(int index);
    QCoro::Task<void> exportAllLessons();
    // Asks for the records of listed lessons that have none; false when that failed or a
    // lesson without records has an id that is no number (nothing is asked then).
    QCoro::Task<bool> loadMissingMemberData();

    // The lessons of a type at a given now: 0 done, 1 upcoming, 2 on leave, 4 overdue, else all.
    static bool isOfType(int states, const QDateTime &start, int lessonType, const QDateTime &now);
    static QList<NewLessonEntity> lessonsOfType(const QList<NewLessonEntity> &lessons, int lessonType,
                                                const QDateTime &now);
    static QString titleFor(int lessonType, int count);
    static QString emptyTextFor(int lessonType);

    int lessonType() const { return m_lessonType; }
    const QString &pageTitle() const { return m_pageTitle; }
    int lessonCount() const { return int(m_shown.size()); }
    // The shown lesson at index, by start; its day needs no record.
    const NewLessonEntity &lessonAt(int index) const;
    QDate dayOf(int index) const { return m_shown.at(index).start.date(); }
    // Tells the shown lesson at index apart, with what its card shows of it.
    QString cardKey(int index) const;
    // Every shown lesson as a record.
    QList<NewLessonEntity> lessonList() const;
    LoadState loadState() const { return m_loadState; }
    const Records &lessonMemberDataMap() const { return m_records; }

Q_SIGNALS:
    void changed();

private:
    void indexLessonMemberData(const QVariant &argument);
    QCoro::Task<void> readLessons(quint64 generation);

    const Clock &m_clock;
    int m_lessonType = 3;
    QDateTime m_start;
    QDateTime m_end;
    QString m_pageTitle;
    QList<Appointment> m_shown;
    // Raised by each refresh; the lessons of an older one are dropped.
    quint64 m_generation = 0;
    // Set once the lessons of the newest refresh are in.
    std::shared_ptr<AsyncEvent> m_read = std::make_shared<AsyncEvent>();
    mutable std::vector<std::optional<NewLessonEntity>> m_converted;
    LoadState m_loadState = LoadState::State_Loading;
    Records m_records;
    EventSubscriptions m_events;
};
