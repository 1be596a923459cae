// Changing the lesson cache, its conflict check and what the calendar reads of it.
#include "test_registry.h"
#include "core/calendar/appointment_drop.h"
#include "core/service/new_lesson_date_source.h"

#include <QTest>

namespace {
// The weekly rules below name TU, and offsets in multiples of seven stay on that weekday; another
// date would break both.
const QDate cacheChangesDay(2025, 5, 6); // a Tuesday

QDateTime at(int hour, int minute = 0, int dayOffset = 0)
{
    return QDateTime(cacheChangesDay.addDays(dayOffset), QTime(hour, minute));
}

// The id doubles as the title, so a title in a failed comparison tells which record it was. The
// rule is set only when one is given, which leaves a single lesson with no rule instead of an
// empty one.
LessonRef lesson(QStringView id, const QDateTime &start, const QDateTime &end,
                 const QString &lessonCacheChangesRule = {})
{
    auto record = std::make_shared<NewLessonEntity>();
    record->id = id.toString();
    record->title = id.toString();
    record->startTime = start;
    record->endTime = end;
    if (!lessonCacheChangesRule.isEmpty())
        record->recurrenceRule = lessonCacheChangesRule;
    return record;
}

// Works on a copy of the record and resets its id, because an empty id is still an id, while a
// lesson not yet saved has none.
NewLessonEntity unsaved(const QDateTime &start, const QDateTime &end, const QString &lessonCacheChangesRule = {})
{
    NewLessonEntity record = *lesson(u"", start, end, lessonCacheChangesRule);
    record.id.reset();
    return record;
}

QString span(const QDateTime &start, const QDateTime &end)
{
    return start.toString(Qt::ISODate) + u'/' + end.toString(Qt::ISODate);
}
} // namespace

// Test data columns carry their values in a QVariant, for which the type has to be known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(NewLessonEntity)

class TestLessonCacheChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row, so no row sees lessons of another. The
    // recording connection has the cache as its context and ends with it.
    void init()
    {
        cache = std::make_unique<NewLessonDateSource>();
        changes.clear();
        connect(cache.get(), &CalendarDataSource::changed, cache.get(),
                [this](CalendarDataSource::Change change, const QList<Appointment> &list) {
                    QList<LessonRef> lessons;
                    for (const Appointment &appointment : list)
                        lessons.append(NewLessonDateSource::lessonOf(appointment));
                    changes.append({change, lessons});
                });
    }

    void conflicts_data()
    {
        QTest::addColumn<LessonRef>("cached");
        QTest::addColumn<NewLessonEntity>("candidate");
        // Empty: no conflict; "cached": the cached record; else the copy's start and end.
        QTest::addColumn<QString>("expected");
        const QString daily = QStringLiteral("FREQ=DAILY");
        const QString weekly = QStringLiteral("FREQ=WEEKLY;BYDAY=TU");
        // Ends are exclusive: a lesson that starts at 11:00 does not meet one that ends at 11:00,
        // whereas a start at 10:59 in the next row does.
        QTest::newRow("touching") << lesson(u"a", at(11), at(12)) << unsaved(at(10), at(11)) << QString();
        QTest::newRow("one minute over") << lesson(u"a", at(10, 59), at(12)) << unsaved(at(10), at(11)) << QStringLiteral("cached");
        QTest::newRow("inside") << lesson(u"a", at(9), at(12)) << unsaved(at(10), at(11)) << QStringLiteral("cached");
        // Both take the same hour, yet a candidate with a rule of its own is not checked at all.
        QTest::newRow("a new series never") << lesson(u"a", at(10), at(11)) << unsaved(at(10), at(11), daily) << QString();
        // The series starts on 8 April. The conflict must be reported with the times of its
        // occurrence on 6 May, 10:00 to 11:00, not with those of the stored record.
        QTest::newRow("weekly occurrence")
            << lesson(u"s", at(10, 0, -28), at(11, 0, -28), weekly) << unsaved(at(10, 30), at(11, 30))
            << span(at(10), at(11));
        QTest::newRow("another weekday") << lesson(u"s", at(10, 0, -28), at(11, 0, -28), weekly)
                                         << unsaved(at(10, 30, 1), at(11, 30, 1)) << QString();
        // The first occurrence is on 13 May, so the rule must not be run backwards to 6 May.
        QTest::newRow("before the series begins")
            << lesson(u"s", at(10, 0, 7), at(11, 0, 7), weekly) << unsaved(at(10), at(11)) << QString();
        // The candidate runs from 23:00 to 01:00 and meets the occurrence at 00:30 on 7 May.
        // Looking at the candidate's first day alone would miss it.
        QTest::newRow("overnight lesson meets the next day's occurrence")
            << lesson(u"s", at(0, 30, -10), at(1, 30, -10), daily) << unsaved(at(23), at(1, 0, 1))
            << span(at(0, 30, 1), at(1, 30, 1));
        // The occurrence that starts at 23:00 on 5 May lasts until 02:00, so the search also has
        // to reach back before the candidate's own day.
        QTest::newRow("occurrence begun the day before")
            << lesson(u"s", at(23, 0, -10), at(2, 0, -9), daily) << unsaved(at(1), at(1, 30))
            << span(at(23, 0, -1), at(2));
        // From 09:00 on 6 May to 12:00 on 7 May the candidate covers two daily occurrences, but
        // one series gives one entry.
        QTest::newRow("two days long: the first overlapping occurrence only")
            << lesson(u"s", at(10, 0, -10), at(11, 0, -10), daily) << unsaved(at(9), at(12, 0, 1))
            << span(at(10), at(11));
    }
    void conflicts()
    {
        QFETCH(LessonRef, cached);
        QFETCH(NewLessonEntity, candidate);
        QFETCH(QString, expected);
        cache->addLesson(cached);
        const QList<LessonRef> found = cache->timeAvailable(candidate);
        if (expected.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QCOMPARE(found.size(), 1);
        if (expected == QLatin1String("cached")) {
            // For a single lesson the cache hands out its own record, so the handles are compared
            // and not just the contents.
            QCOMPARE(found.first(), cached);
            return;
        }
        // For a series the answer is a new record shaped like a changed occurrence: no id of its
        // own, recurrenceId naming the series, and the times of the occurrence that is in the way.
        const LessonRef copy = found.first();
        QCOMPARE(span(copy->startTime, copy->endTime), expected);
        QVERIFY(!copy->id);
        QCOMPARE(copy->recurrenceId, cached->id);
        QCOMPARE(copy->title, cached->title);
        QVERIFY(copy->isChangedOccurrenceLesson());
    }

    void excludedOccurrenceDoesNotConflict()
    {
        const LessonRef weekly = lesson(u"s", at(10, 0, -28), at(11, 0, -28), QStringLiteral("FREQ=WEEKLY;BYDAY=TU"));
        cache->addLesson(weekly);
        QCOMPARE(cache->timeAvailable(unsaved(at(10, 30), at(11, 30))).size(), 1);
        // The exclusion names the start of the occurrence, 10:00, not the 10:30 at which the
        // candidate begins.
        cache->exceptRecurrenceDatetime(QStringLiteral("s"), at(10));
        QVERIFY(cache->timeAvailable(unsaved(at(10, 30), at(11, 30))).isEmpty());
    }

    // The answer keeps the order in which lessons were added: late, which starts at 10:30, stays
    // ahead of early, which starts at 9:00. A lesson with states 1 still takes up its time, and
    // the one at 14:00 is left out.
    void conflictsFollowTheListOrder()
    {
        const LessonRef late = lesson(u"late", at(10, 30), at(12));
        const LessonRef early = lesson(u"early", at(9), at(10, 15));
        const LessonRef finished = lesson(u"done", at(10), at(10, 20));
        finished->states = 1;
        cache->addLessons({late, lesson(u"other", at(14), at(15)), early, finished});
        QCOMPARE(cache->timeAvailable(unsaved(at(10), at(11))), (QList<LessonRef>{late, early, finished}));
    }

    void updatePatchesOnlyWhatIsGiven()
    {
        const LessonRef record = lesson(u"a", at(10), at(11));
        record->color = QColor(0xFF112233);
        record->tags = QStringLiteral("重点:#2563EB");
        cache->addLesson(record);
        // Drops the announcement made by addLesson, so the counts below belong to the updates
        // alone.
        changes.clear();
        // Designated initializers have to follow the declaration order of LessonPatch, which is
        // why endTime stands before startTime.
        cache->updateLesson(QStringLiteral("a"), {.endTime = at(15), .startTime = at(14)});
        // The cache keeps the record it was given and changes it in place, so the test can read
        // the result through its own handle.
        QCOMPARE(record->startTime, at(14));
        QCOMPARE(record->endTime, at(15));
        QCOMPARE(record->title, QStringLiteral("a"));
        QCOMPARE(record->color, QColor(0xFF112233));
        QCOMPARE(record->tags, QStringLiteral("重点:#2563EB"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first, CalendarDataSource::Change::Reset);
        QCOMPARE(changes.first().second, QList<LessonRef>{record});

        // tempLessonId replaces the id, so from here on the record is found as b.
        cache->updateLesson(QStringLiteral("a"), {.tempLessonId = QStringLiteral("b"), .title = QStringLiteral("新")});
        QCOMPARE(record->id, QStringLiteral("b"));
        QCOMPARE(record->title, QStringLiteral("新"));
        // No record is called a any more. The update changes nothing and announces nothing, which
        // is why the count stays at two.
        cache->updateLesson(QStringLiteral("a"), {.states = 1});
        QCOMPARE(record->states, 0);
        QCOMPARE(changes.size(), 2);
        cache->updateLesson(QStringLiteral("b"), {.states = 1});
        QCOMPARE(record->states, 1);
    }

    void seriesKeepsItsExclusionsAndIsFoundById()
    {
        const LessonRef series = lesson(u"s", at(10), at(11), QStringLiteral("FREQ=DAILY"));
        cache->addLesson(series);
        // addLesson gives a series an empty list of exclusions where it had none, so later code
        // can append to it without a check.
        QVERIFY(series->exceptionDates);
        QVERIFY(series->exceptionDates->isEmpty());
        QCOMPARE(cache->getRecurrenceLessonById(QStringLiteral("s")), series);
        QVERIFY(!cache->getRecurrenceLessonById(QStringLiteral("x")));

        changes.clear();
        // An unknown id and a missing id are both passed over without a notification.
        cache->exceptRecurrenceDatetime(QStringLiteral("x"), at(10, 0, 1));
        cache->exceptRecurrenceDatetime(std::nullopt, at(10, 0, 1));
        QVERIFY(changes.isEmpty());
        cache->exceptRecurrenceDatetime(QStringLiteral("s"), at(10, 0, 1));
        QCOMPARE(*series->exceptionDates, QList<QDateTime>{at(10, 0, 1)});
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first, CalendarDataSource::Change::Reset);

        // Deleted from the list, a series is still found by id until the next clear.
        cache->deleteLesson(*series);
        QVERIFY(cache->lessons().isEmpty());
        QCOMPARE(cache->getRecurrenceLessonById(QStringLiteral("s")), series);
        // The cache finds a series by id apart from its list, and clearData empties both. Until
        // then a changed occurrence can still look up the series it came from.
        cache->clearData();
        QVERIFY(!cache->getRecurrenceLessonById(QStringLiteral("s")));
    }

    void deleteRemovesTheFirstEqualRecordAndAlwaysAnnounces()
    {
        const LessonRef first = lesson(u"a", at(10), at(11));
        const LessonRef twin = lesson(u"a", at(10), at(11));
        const LessonRef moved = lesson(u"a", at(12), at(13));
        cache->addLessons({first, twin, moved});
        changes.clear();
        // The argument is a separate record with equal fields: deletion goes by value, not by
        // handle. It takes the first match alone, so twin stays although it is equal too.
        cache->deleteLesson(*lesson(u"a", at(10), at(11)));
        QCOMPARE(cache->lessons(), (QList<LessonRef>{twin, moved}));
        QCOMPARE(changes.last().second, QList<LessonRef>{first});
        // Nothing matches z, yet a Remove is still announced, so listeners must cope with one that
        // leaves the list as it was.
        cache->deleteLesson(*lesson(u"z", at(10), at(11)));
        QCOMPARE(cache->lessons().size(), 2);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last().first, CalendarDataSource::Change::Remove);
    }

    void lessonFieldsRideOnTheAppointmentAndComeBack()
    {
        const LessonRef record = lesson(u"a", at(10), at(11));
        record->states = 1;
        record->lessonHour = 1.5;
        record->memberIds = QStringLiteral("3,7");
        record->tags = QStringLiteral("重点:#2563EB");
        record->note = QStringLiteral("带琴谱");
        record->scheduleId = QStringLiteral("schedule-2");
        cache->addLesson(record);

        Appointment appointment = cache->appointments().first();
        QCOMPARE(appointment.states, 1);
        QCOMPARE(appointment.lessonHour, 1.5);
        QCOMPARE(appointment.tags, *record->tags);
        QCOMPARE(appointment.memberIds, QStringLiteral("3,7"));
        NewLessonEntity back = NewLessonDateSource::convertAppointmentToObject(appointment);
        // Equality holds although tags, note and scheduleId do not come back, as the checks below
        // show. Comparing two records therefore says nothing about those three fields.
        QCOMPARE(back, *record);
        QCOMPARE(back.states, 1);
        QCOMPARE(back.lessonHour, 1.5);
        QCOMPARE(back.memberIds, QStringLiteral("3,7"));
        QVERIFY(!back.tags);
        QVERIFY(!back.note);
        // An appointment cannot be turned back into a full lesson. Code that needs the note or the
        // schedule must take the cached record through lessonOf.
        QVERIFY(!back.scheduleId);

        // No students stays no students, not an empty text.
        appointment.memberIds.reset();
        back = NewLessonDateSource::convertAppointmentToObject(appointment);
        QVERIFY(!back.memberIds);

        // A change reaches the calendar's copy with the notification.
        QList<Appointment> shown;
        connect(cache.get(), &CalendarDataSource::changed, this,
                [&shown](CalendarDataSource::Change, const QList<Appointment> &records) { shown = records; });
        NewLessonDateSource::LessonPatch patch;
        // Zero is a value like another: the patch takes states from 1 back to 0, and does not read
        // 0 as not given.
        patch.states = 0;
        patch.tags = QStringLiteral("口语:#10B981");
        // This overload takes the record itself where the calls above look it up by id.
        cache->updateLesson(record, patch);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().states, 0);
        QCOMPARE(shown.first().tags, QStringLiteral("口语:#10B981"));
    }

    void occurrenceBecomesARecordWithTheSeriesValues()
    {
        const LessonRef series = lesson(u"s", at(10, 0, -7), at(11, 0, -7), QStringLiteral("FREQ=WEEKLY;BYDAY=TU"));
        series->color = QColor(0xFF445566);
        cache->addLesson(series);
        const QList<Appointment> shown
            = cache->visibleAppointments(cacheChangesDay, cacheChangesDay);
        QCOMPARE(shown.size(), 1);
        // The converted record mixes two sources: the times are those of the occurrence on 6 May,
        // while id, rule, color and title are those of the series that began on 29 April.
        const NewLessonEntity occurrence = NewLessonDateSource::convertAppointmentToObject(shown.first());
        QCOMPARE(occurrence.startTime, at(10));
        QCOMPARE(occurrence.endTime, at(11));
        QCOMPARE(occurrence.id, QStringLiteral("s"));
        QCOMPARE(occurrence.recurrenceRule, series->recurrenceRule);
        QCOMPARE(occurrence.color, QColor(0xFF445566));
        QCOMPARE(occurrence.title, QStringLiteral("s"));
    }

    void dropMovesACopyThatKeepsEverything()
    {
        const LessonRef single = lesson(u"a", at(10), at(11));
        single->tags = QStringLiteral("重点:#2563EB");
        single->note = QStringLiteral("带琴谱");
        single->scheduleId = QStringLiteral("schedule-2");
        single->reminderMinutes = 30;
        const LessonRef series = lesson(u"s", at(15, 0, -7), at(16, 0, -7), QStringLiteral("FREQ=WEEKLY;BYDAY=TU"));
        series->tags = QStringLiteral("口语:#10B981");
        cache->addLessons({single, series});

        // The first appointment belongs to the first lesson added, which is the single one.
        const Appointment movedLesson =
            AppointmentDrop::apply(*cache, cache->appointments().first(), at(13));
        const LessonRef copy = NewLessonDateSource::lessonOf(movedLesson);
        QVERIFY(copy && copy != single);
        QCOMPARE(single->startTime, at(10));
        // The drop takes the old record off the list and appends the copy, so the lesson moves
        // behind the series. The old record keeps its 10:00 start, so a caller that still holds it
        // can go back.
        QCOMPARE(cache->lessons(), (QList<LessonRef>{series, copy}));
        QCOMPARE(copy->startTime, at(13));
        // Just the start is given to the drop; the length of one hour is kept, so 13:00 leads to
        // 14:00.
        QCOMPARE(copy->endTime, at(14));
        QCOMPARE(copy->id, QStringLiteral("a"));
        QCOMPARE(copy->tags, single->tags);
        QCOMPARE(copy->note, single->note);
        QCOMPARE(copy->scheduleId, single->scheduleId);
        QCOMPARE(copy->reminderMinutes, 30);

        // The day now shows the moved lesson at 13:00 and the weekly occurrence at 15:00, so the
        // last one is the occurrence.
        const Appointment occurrence
            = cache->visibleAppointments(cacheChangesDay, cacheChangesDay).last();
        QCOMPARE(occurrence.start, at(15));
        const LessonRef changed =
            NewLessonDateSource::lessonOf(AppointmentDrop::apply(*cache, occurrence, at(17)));
        // Moving one occurrence leaves the series' own times alone. Its old start, 15:00, is
        // excluded, and a new record at 17:00 takes its place.
        QCOMPARE(*series->exceptionDates, QList<QDateTime>{at(15)});
        QVERIFY(!changed->id);
        QCOMPARE(changed->recurrenceId, QStringLiteral("s"));
        // With a copied rule the moved occurrence would itself repeat, so rule and exclusions are
        // left out while recurrenceId keeps the link to the series.
        QVERIFY(!changed->recurrenceRule);
        QVERIFY(!changed->exceptionDates);
        QCOMPARE(changed->startTime, at(17));
        QCOMPARE(changed->tags, series->tags);
        QCOMPARE(cache->lessons().last(), changed);
    }

private:
    // Replaced by init before each row.
    std::unique_ptr<NewLessonDateSource> cache;
    // Filled by the connection made in init: the kind of change with the lessons it named,
    // resolved to records through lessonOf.
    QList<QPair<CalendarDataSource::Change, QList<LessonRef>>> changes;
};

KESTROVA_TEST_MAIN(TestLessonCacheChanges)
#include "tst_lesson_cache_changes.moc"
