#pragma once

#include "core/eventbus/event_subscriptions.h"
#include "core/bean/lesson/new_lesson_entity.h"
#include "core/calendar/calendar_data_source.h"
#include "core/util/async_event.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <exception>
#include <memory>
#include <optional>

class FirstLoadLessonEntity;

// A cached lesson: the cache and every holder share the object, so a holder's change is what
// the timetable shows after the next notification.
using LessonRef = std::shared_ptr<NewLessonEntity>;
Q_DECLARE_METATYPE(LessonRef)

// The one lesson cache of the app and the timetable's data source. It holds the lessons of
// the current schedule loaded since the last clear: the first load brings the schedule's
// series with the first range, later ranges bring their lessons and, scrolling backwards,
// the series of the newly uncovered span. Every change reaches the calendar as "add",
// "remove" or "reset" through changed(); appointments carry their LessonRef as payload and
// the lesson's states, hours, tags and students as fields.
class NewLessonDateSource : public CalendarDataSource {
    Q_OBJECT
public:
    static inline const QString firstLoadPath = QStringLiteral("lesson/firstLoadLessonData");
    static inline const QString rangeLoadPath = QStringLiteral("lesson/getNormalLessonListV4");

    // What updateLesson may replace; a value left empty keeps the field.
    struct LessonPatch {
        std::optional<QColor> color;
        std::optional<QDateTime> endTime;
        std::optional<QString> recurrenceRule;
        std::optional<QDateTime> startTime;
        std::optional<int> states;
        std::optional<QString> tags;
        // Becomes the record's id.
        std::optional<QString> tempLessonId;
        std::optional<QString> title;
    };
    using Range = QPair<QDateTime, QDateTime>;

    explicit NewLessonDateSource(QObject *parent = nullptr);

    // The registered instance, or nullptr.
    static NewLessonDateSource *to();
    // The cached record an appointment of this source was built from, or null.
    static LessonRef lessonOf(const Appointment &appointment);

    // --- loading ---
    // The calendar's request for the days firstDay ... lastDay (to 23:59:59 of the last one);
    // starts loading and returns. Signed out: an empty "reset" and no request.
    void handleLoadMore(const QDate &firstDay, const QDate &lastDay) override;
    // Loads [start, end] unless one recorded range already holds it; the first load after a
    // clear brings the series too.
    QCoro::Task<void> loadLesson(QDateTime start, QDateTime end);
    // The first load of the range last requested; joins a running one.
    QCoro::Task<void> loadData();
    // clearData, then loadData. When the running first load began before the clear, it is
    // waited for and another one follows.
    QCoro::Task<void> refresh();
    // Shows another schedule: its lessons of the range last requested replace the cached ones
    // only once they have loaded. A failure is shown and changes nothing; false then.
    QCoro::Task<bool> switchSchedule(std::optional<QString> scheduleId);
    // The range last requested read again; what is shown stays until the answer is in. A
    // failure is shown and changes nothing; false then. failureInPlace: it is shown as the
    // timetable's own (loadError: its error view with 重试), by no toast, as after a change
    // already told of; an ended session still offers the sign-in.
    QCoro::Task<bool> readAgain(bool failureInPlace = false);
    // Whether a settled (or to be read back) write changes lessons.
    static bool touchesLessons(const QVariant &payload);
    // What the service holds of a schedule's [start, end], the cache left as it is: every
    // series still running then and the single lessons in it; none when the read failed
    // (nothing shown).
    static QCoro::Task<std::optional<QList<NewLessonEntity>>> readHeld(QDateTime start, QDateTime end,
                                                                       std::optional<QString> scheduleId);
    // After a write whose answer was lost: what the service holds on a day of a schedule, as
    // readHeld, and the registered cache's range read again so the timetable shows it too.
    static QCoro::Task<std::optional<QList<NewLessonEntity>>> readBackDay(QDate day,
                                                                          std::optional<QString> scheduleId);
    // Forgets every lesson and range; replies of loads begun before are dropped.
    void clearData();
    // Loads [start, end] once the first load is done; before it, nothing. A failed request
    // raises its ApiException.
    QCoro::Task<void> loadLessonForStatistics(QDateTime start, QDateTime end);
    bool isLoaded(const QDateTime &start, const QDateTime &end) const;
    void addLoadedRange(const QDateTime &start, const QDateTime &end);

    // --- changes made by the code that changed the lesson on the server ---
    // A series without exclusions gets an empty list, so later loads can add to it.
    void addLesson(const LessonRef &lesson);
    void addLessons(const QList<LessonRef> &lessons);
    // Patches the first record with this id; nothing when none has it.
    void updateLesson(const QString &lessonId, const LessonPatch &patch);
    // Patches this record itself (a moved occurrence has no id yet).
    void updateLesson(const LessonRef &lesson, const LessonPatch &patch);
    void exceptRecurrenceDatetime(const std::optional<QString> &lessonId, const QDateTime &start);
    // Undoes a moved occurrence the server refused: the moved record goes and the series
    // shows its occurrence at start again; one "reset".
    void restoreOccurrence(const LessonRef &moved, const QString &seriesId, const QDateTime &start);
    // Removes the first record equal to it (same id, start and end); "remove" is announced
    // also when none was there.
    void deleteLesson(const NewLessonEntity &lesson);
    LessonRef getRecurrenceLessonById(const QString &lessonId) const;
    // The cached lessons the unsaved lesson would overlap, in list order; for a series, a
    // changed-occurrence copy of its first overlapping occurrence. A new series never
    // conflicts; lessons only touching do not.
    QList<LessonRef> timeAvailable(const NewLessonEntity &newLesson) const;

    // --- the calendar's view of the record at a position of the lesson list ---
    QList<Appointment> appointments() const override;
    QList<Appointment> appointmentsAround(const QDateTime &from, const QDateTime &to) const override;
    QDateTime getStartTime(int index) const;
    QDateTime getEndTime(int index) const;
    QString getSubject(int index) const;
    QColor getColor(int index) const;
    QString getId(int index) const;
    QString getRecurrenceRule(int index) const;
    QString getRecurrenceId(int index) const;
    QList<QDateTime> getRecurrenceExceptionDates(int index) const;
    // A new record from what the appointment shows (an occurrence: its own times with the
    // series' id and rule) with its states, lesson hours and students; tags, note, schedule
    // and reminder are not carried.
    static NewLessonEntity convertAppointmentToObject(const Appointment &appointment);

    // The edits of a drop; the moved record is a copy of the shared one.
    void removeRecord(const Appointment &record) override;
    void addRecord(const Appointment &record) override;
    void excludeOccurrence(const Appointment &occurrence, const QDateTime &start) override;
    QVariant clonePayload(const Appointment &original, const Appointment &copy) const override;
    // The shared record's address.
    quintptr recordKey(const Appointment &record) const override;
    QList<bool> holds(const QList<Appointment> &records) const override;

    // --- state ---
    const QList<LessonRef> &lessons() const { return m_lessons; }
    const QHash<QString, LessonRef> &recurrenceLessonMap() const { return m_recurrenceLessonMap; }
    const QList<Range> &loadedRanges() const { return m_loadedRanges; }
    bool needFirstLoad() const { return m_needFirstLoad; }
    bool isFirstLoadRunning() const { return m_loading != nullptr; }
    QDateTime startDateTime() const { return m_startDateTime; }
    QDateTime endDateTime() const { return m_endDateTime; }
    QDateTime firstLoadLessonStartDateTime() const { return m_firstLoadLessonStartDateTime; }
    std::optional<QString> scheduleId() const { return m_scheduleId; }
    // Why the last load failed (its message), until a load succeeds or the cache is cleared.
    std::optional<QString> loadError() const { return m_loadError; }
    void setScheduleId(const std::optional<QString> &scheduleId) { m_scheduleId = scheduleId; }

Q_SIGNALS:
    void loadErrorChanged();

private:
    // One running first load that later callers wait for.
    struct FirstLoad {
        AsyncEvent done;
        quint64 generation = 0;
        bool failed = false;
        std::exception_ptr error;
    };

    QCoro::Task<void> loadInBackground(QDateTime start, QDateTime end);
    // Starts a first load unless one runs, and waits for it; gives the one waited for.
    QCoro::Task<std::shared_ptr<FirstLoad>> runFirstLoad();
    // True when its reply was merged; a failure is shown here and ends in false.
    QCoro::Task<bool> firstLoadLessonNew(quint64 generation);
    QCoro::Task<void> loadNormalLesson(QDateTime start, QDateTime end);
    // switchSchedule, its failure shown in place (readAgain) or as a toast.
    QCoro::Task<bool> readSchedule(std::optional<QString> scheduleId, bool failureInPlace);

    QJsonObject rangeBody(const QDateTime &start, const QDateTime &end) const;
    void mergeFirstLoad(const FirstLoadLessonEntity &reply);
    // Keeps a deleted occurrence's start excluded from its cached series; gives that series.
    LessonRef excludeDeleted(const NewLessonEntity &deleted);
    void removeLoadedRange(const QDateTime &start, const QDateTime &end);
    void setLoadError(const std::optional<QString> &message);
    qsizetype indexOf(const NewLessonEntity &lesson) const;
    bool isSignedIn() const;
    static Appointment appointmentOf(const LessonRef &lesson);
    QList<Appointment> appointmentsOf(const QList<LessonRef> &lessons) const;
    void notifyLessons(Change change, const QList<LessonRef> &lessons);

    QList<LessonRef> m_lessons;
    QHash<QString, LessonRef> m_recurrenceLessonMap;
    QList<Range> m_loadedRanges;
    bool m_needFirstLoad = true;
    QDateTime m_startDateTime;
    QDateTime m_endDateTime;
    QDateTime m_firstLoadLessonStartDateTime;
    std::optional<QString> m_scheduleId;
    std::shared_ptr<FirstLoad> m_loading;
    std::optional<QString> m_loadError;
    // Raised by every clear; a reply of an older generation is dropped.
    quint64 m_generation = 0;
    EventSubscriptions m_settlements;
    std::shared_ptr<AsyncResult<bool>> m_readingAgain;
};
