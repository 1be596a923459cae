/*
 * Builds the JSON rows of the practice's figures and keeps them in step with the records, remaking
 * what changed. note() gathers the touched ids, and update() works them off in a fixed order:
 * names feed the payment and plan rows, payments feed the hour prices, and those prices feed the
 * attendance amounts. Kept students and lessons remember where their rows start in the output
 * arrays, so update() has to be given the same figures it filled last time, unless reset() came
 * between.
 */
#include "practice_figures.h"

#include "fake_lesson_api.h"
#include "local_store.h"
#include "record_changes.h"

#include <QDateTime>
#include <cmath>

namespace {
// A missing price or hour count shows as 0 here, while updatePrices() leaves a payment without a
// price out of the average. The date is read as local time.
QJsonObject figuresPaymentRow(const FakeMemberApi::Payment &payment, const QString &name)
{
    const QDateTime time = QDateTime::fromString(payment.createDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return {{QStringLiteral("time"), time.toMSecsSinceEpoch()},
            {QStringLiteral("price"), payment.price.value_or(0)},
            {QStringLiteral("lessonHour"), payment.lessonHour.value_or(0)},
            {QStringLiteral("memberId"), payment.memberId},
            {QStringLiteral("name"), name}};
}

// Compares what figuresPaymentRow() reads from the payment; a field added to the row has to be
// added here too, or a kept row would go on showing its old value. The name is compared by the
// caller.
bool figuresSamePayment(const FakeMemberApi::Payment &a, const FakeMemberApi::Payment &b)
{
    return a.memberId == b.memberId && a.createDate == b.createDate && a.price == b.price && a.lessonHour == b.lessonHour;
}

QJsonObject figuresPlanRow(const FakeMemberApi::Subscription &plan, const QString &name)
{
    return {{QStringLiteral("id"), plan.id},
            {QStringLiteral("memberId"), plan.memberId.toLongLong()},
            {QStringLiteral("memberName"), name},
            {QStringLiteral("periodType"), plan.periodType},
            {QStringLiteral("startDate"), plan.startDate.toString(Qt::ISODate)},
            {QStringLiteral("endDate"), plan.endDate.toString(Qt::ISODate)},
            {QStringLiteral("price"), plan.price},
            {QStringLiteral("limitType"), plan.limitType},
            {QStringLiteral("status"), plan.status},
            // Sold on its first day.
            {QStringLiteral("createTime"), plan.startDate.startOfDay().toMSecsSinceEpoch()},
            {QStringLiteral("usedTotal"), plan.uses.size()}};
}

// The uses are compared by number alone, since the row holds just their count. The id is left out
// because the caller finds the kept plan by it.
bool figuresSamePlan(const FakeMemberApi::Subscription &a, const FakeMemberApi::Subscription &b)
{
    return a.memberId == b.memberId && a.periodType == b.periodType && a.startDate == b.startDate
           && a.endDate == b.endDate && a.price == b.price && a.limitType == b.limitType && a.status == b.status
           && a.uses.size() == b.uses.size();
}

// Whether the student's entry of the list reads the same (FakeMemberApi::memberJson).
bool figuresSameListed(const FakeMemberApi::Student &a, const FakeMemberApi::Student &b)
{
    // A summary value hides the plain one behind it: with summaryTotal at 20, a total going from
    // 10 to 12 still reads the same.
    return a.name == b.name && a.color == b.color && a.summaryTotal.value_or(a.total) == b.summaryTotal.value_or(b.total)
           && a.summaryProcess.value_or(a.process) == b.summaryProcess.value_or(b.process) && a.mobile == b.mobile
           && a.address == b.address && a.tagIndex == b.tagIndex && a.tags == b.tags;
}

// The same number, bit for bit: a price of -0 gives amounts of -0.
bool figuresSamePrice(const std::optional<double> &a, const std::optional<double> &b)
{
    // -0.0 == 0.0 holds in C++, so the sign bit has to be compared as well.
    return a.has_value() == b.has_value() && (!a || (*a == *b && std::signbit(*a) == std::signbit(*b)));
}
} // namespace

// The output arrays are not touched here; with both flags set, the next update replaces them
// whole.
void PracticeFigures::reset()
{
    m_lessons.clear();
    m_lessonsOf.clear();
    m_prices.clear();
    m_payments.clear();
    m_paymentsOf.clear();
    m_plans.clear();
    m_students.clear();
    m_touchedLessons.clear();
    m_touchedStudents.clear();
    m_touchedPayments.clear();
    m_touchedPlans.clear();
    m_allLessons = m_allMembers = m_stale = true;
}

// Adds to what earlier calls noted, so several changes can be gathered before one update. A
// tracked change leaves the flags of an earlier untracked one standing.
void PracticeFigures::note(const RecordChanges &changes, int sections)
{
    if (!changes.tracked()) {
        m_allLessons = m_allLessons || (sections & LocalStore::lessonsSection);
        m_allMembers = m_allMembers || (sections & LocalStore::membersSection);
        m_stale = m_stale || (sections & (LocalStore::lessonsSection | LocalStore::membersSection));
        return;
    }
    for (auto touched = changes.touched().cbegin(); touched != changes.touched().cend(); ++touched) {
        const QString &key = touched.key();
        for (const QString &id : touched.value()) {
            if (key == u"lessons") {
                // "scheduleId/lessonId"
                m_touchedLessons.insert(id.mid(id.indexOf(u'/') + 1));
            } else if (key == u"memberStates") {
                m_touchedLessons.insert(id);
            } else if (key == u"students") {
                m_touchedStudents.insert(id);
            } else if (key == u"payments") {
                m_touchedPayments.insert(id.toLongLong());
            } else if (key == u"subscriptions") {
                m_touchedPlans.insert(id.toLongLong());
            } else {
                // Records of other kinds do not feed the figures, so they leave m_stale as it was.
                continue;
            }
            m_stale = true;
        }
    }
}

// Empty for a student not listed, so a payment or plan whose student is gone gets a row with an
// empty name. Reads m_students, which updateStudents() must have brought up to date first.
QString PracticeFigures::nameOf(const QString &memberId) const
{
    const auto found = m_students.constFind(memberId);
    return found == m_students.cend() ? QString() : found->student.name;
}

void PracticeFigures::update(const FakeLessonApi &timetable, const FakeMemberApi &members, FakePracticeApi::Data &figures)
{
    // The students first: the payments and plans carry their names.
    QSet<QString> renamed;
    if (updateStudents(members, renamed)) {
        QJsonArray students;
        for (auto it = m_students.begin(); it != m_students.end(); ++it) {
            // The index is written down while the array grows, so that a later change to this
            // student can replace the one row.
            it->at = students.size();
            students.append(it->row);
        }
        figures.students = students;
    } else {
        // Nobody came or went, so the indexes from the last full list still hold. An id that is in
        // neither the old nor the new list is passed over.
        for (const QString &id : std::as_const(m_touchedStudents))
            if (const auto found = m_students.constFind(id); found != m_students.cend() && found->at >= 0)
                figures.students.replace(found->at, found->row);
    }
    QSet<QString> priced;
    updatePayments(members, renamed, priced, figures);
    updatePlans(members, renamed, figures);
    // The prices are settled while the argument is worked out, before updateLessons() runs, so the
    // amounts it remakes use the new ones.
    updateLessons(timetable, updatePrices(members, priced), figures);

    m_touchedLessons.clear();
    m_touchedStudents.clear();
    m_touchedPayments.clear();
    m_touchedPlans.clear();
    m_allLessons = m_allMembers = m_stale = false;
}

// Fills renamed for the payments and plans, and answers whether students came or went. A student
// changed in place keeps his index, and update() then swaps his row alone.
bool PracticeFigures::updateStudents(const FakeMemberApi &members, QSet<QString> &renamed)
{
    if (m_allMembers) {
        QMap<QString, Listed> listed;
        for (const FakeMemberApi::Student &student : members.students()) {
            const auto known = m_students.constFind(student.id);
            if (known != m_students.cend() && figuresSameListed(known->student, student)) {
                listed.insert(student.id, *known);
                continue;
            }
            // A new student counts as renamed, and so does a lost one below: nameOf() goes from
            // empty to a name or back, which changes payment rows already made.
            if (known == m_students.cend() || known->student.name != student.name)
                renamed.insert(student.id);
            listed.insert(student.id, {student, FakeMemberApi::memberJson(student)});
        }
        for (auto it = m_students.cbegin(); it != m_students.cend(); ++it)
            if (!listed.contains(it.key()))
                renamed.insert(it.key());
        m_students = std::move(listed);
        return true;
    }
    bool moved = false;
    for (const QString &id : std::as_const(m_touchedStudents)) {
        const FakeMemberApi::Student *student = members.student(id);
        const auto known = m_students.find(id);
        if (!student) {
            if (known != m_students.end()) {
                m_students.erase(known);
                renamed.insert(id);
                moved = true;
            }
        } else if (known == m_students.end()) {
            // The map is ordered by id as text ("10" before "2"), so a newcomer may land in the
            // middle and move the indexes after it; hence the full list.
            m_students.insert(id, {*student, FakeMemberApi::memberJson(*student)});
            renamed.insert(id);
            moved = true;
        } else if (!figuresSameListed(known->student, *student)) {
            if (known->student.name != student->name)
                renamed.insert(id);
            known->student = *student;
            known->row = FakeMemberApi::memberJson(*student);
        }
    }
    return moved;
}

// Has three ways out: nothing to do, new payments put in front, or the whole list gone through
// with unchanged rows reused. Students whose payments changed go into priced, which updatePrices()
// works from.
void PracticeFigures::updatePayments(const FakeMemberApi &members, const QSet<QString> &renamed, QSet<QString> &priced,
                                     FakePracticeApi::Data &figures)
{
    // The count for each student tells whether a new name shows in a payment row, without walking
    // the payments.
    bool named = false;
    for (const QString &id : renamed)
        named = named || m_paymentsOf.value(id) > 0;
    if (!m_allMembers && !named && m_touchedPayments.isEmpty())
        return;
    const QList<FakeMemberApi::Payment> payments = members.payments();
    // New ones first (newest first), nothing else touched: they go in front.
    if (!m_allMembers && !named) {
        qsizetype fresh = 0;
        // With payments 32 and 31 touched and the list reading 32, 31, 30, fresh ends at 2. An
        // edited payment is already in m_payments and stops the count.
        while (fresh < payments.size() && m_touchedPayments.contains(payments.at(fresh).id)
               && !m_payments.contains(payments.at(fresh).id))
            ++fresh;
        // Both tests must hold: the touched payments are exactly the new ones in front, and the
        // rows already there account for the rest. An edit or a removal fails one of them and goes
        // to the full pass.
        if (fresh == m_touchedPayments.size() && figures.payments.size() + fresh == payments.size()) {
            // Backwards, because prepending turns the order round: 31 goes in first, then 32 in
            // front of it.
            for (qsizetype at = fresh - 1; at >= 0; --at) {
                const FakeMemberApi::Payment &payment = payments.at(at);
                const QJsonObject row = figuresPaymentRow(payment, nameOf(payment.memberId));
                m_payments.insert(payment.id, {payment, nameOf(payment.memberId), row});
                ++m_paymentsOf[payment.memberId];
                priced.insert(payment.memberId);
                figures.payments.prepend(row);
            }
            return;
        }
    }
    // Put together again, each row kept where its payment and its student's name are as they were.
    QHash<qint64, Paid> kept;
    kept.reserve(payments.size());
    QJsonArray rows;
    for (const FakeMemberApi::Payment &payment : payments) {
        const QString name = nameOf(payment.memberId);
        const auto known = m_payments.find(payment.id);
        // The name is compared apart from the payment, since a rename changes the row but not the
        // record.
        if (known != m_payments.end() && figuresSamePayment(known->payment, payment) && known->name == name) {
            rows.append(known->row);
            kept.insert(payment.id, std::move(*known));
            // Taken out of the old map once handled, so whatever is left after the loop belongs to
            // payments that no longer exist.
            m_payments.erase(known);
            continue;
        }
        if (known != m_payments.end()) {
            // The old owner is noted here and the present one below: a payment moved from one
            // student to another changes the average of both.
            priced.insert(known->payment.memberId);
            m_payments.erase(known);
        }
        priced.insert(payment.memberId);
        const QJsonObject row = figuresPaymentRow(payment, name);
        rows.append(row);
        kept.insert(payment.id, {payment, name, row});
    }
    // Those left are gone.
    for (const Paid &gone : std::as_const(m_payments))
        priced.insert(gone.payment.memberId);
    m_payments = std::move(kept);
    // Counted again from the kept payments, as owners may have changed and payments gone.
    m_paymentsOf.clear();
    for (const Paid &paid : std::as_const(m_payments))
        ++m_paymentsOf[paid.payment.memberId];
    figures.payments = rows;
}

// Goes through the whole list whenever a plan was touched or a student renamed, but reuses the row
// of a plan that reads the same. Plans do not enter the hour price, so nothing is handed on to the
// lessons.
void PracticeFigures::updatePlans(const FakeMemberApi &members, const QSet<QString> &renamed, FakePracticeApi::Data &figures)
{
    if (!m_allMembers && renamed.isEmpty() && m_touchedPlans.isEmpty())
        return;
    QHash<qint64, Plan> kept;
    QJsonArray rows;
    for (const FakeMemberApi::Subscription &plan : members.subscriptions()) {
        const QString name = nameOf(plan.memberId);
        const auto known = m_plans.constFind(plan.id);
        Plan made = known != m_plans.cend() && figuresSamePlan(known->plan, plan) && known->name == name
                        ? *known
                        : Plan{plan, name, figuresPlanRow(plan, name)};
        rows.append(made.row);
        kept.insert(plan.id, std::move(made));
    }
    // Plans no longer listed were not copied into kept, and drop out with the old map.
    m_plans = std::move(kept);
    figures.subscriptions = rows;
}

// Works out the hour price again for the students in priced, and returns the lessons whose amounts
// depend on a price that moved. m_lessonsOf still describes the last update here; lessons touched
// since are remade by updateLessons() anyway.
QSet<QString> PracticeFigures::updatePrices(const FakeMemberApi &members, const QSet<QString> &priced)
{
    QSet<QString> repriced;
    if (priced.isEmpty())
        return repriced;
    // Summed in the payments' order, as counting afresh does.
    QHash<QString, std::pair<double, double>> paid; // price, hours
    for (const FakeMemberApi::Payment &payment : members.payments()) {
        // Payments without hours or without a price stay out of the average, but a price of 0
        // counts. As the hours summed are above 0, the division below cannot be by zero.
        if (payment.lessonHour.value_or(0) <= 0 || !payment.price || !priced.contains(payment.memberId))
            continue;
        paid[payment.memberId].first += *payment.price;
        paid[payment.memberId].second += *payment.lessonHour;
    }
    for (const QString &memberId : priced) {
        const auto sums = paid.constFind(memberId);
        // 1000 for 10 hours and 500 for 10 more give 1500 / 20 = 75 an hour. A student with no
        // payment that counts has no price at all.
        const std::optional<double> price
            = sums == paid.cend() ? std::nullopt : std::optional<double>(sums->first / sums->second);
        const auto known = m_prices.constFind(memberId);
        // A payment edited without moving the average ends here, and the student's lessons are
        // left alone.
        if (figuresSamePrice(price, known == m_prices.cend() ? std::nullopt : std::optional<double>(*known)))
            continue;
        if (price)
            m_prices.insert(memberId, *price);
        else
            m_prices.remove(memberId);
        repriced.unite(m_lessonsOf.value(memberId));
    }
    return repriced;
}

// Drops a lesson from the cache and from its students' sets in m_lessonsOf. The output arrays are
// not touched; taking the rows out of them is the caller's part.
void PracticeFigures::forget(const QString &lessonId)
{
    const auto known = m_lessons.constFind(lessonId);
    if (known == m_lessons.cend())
        return;
    for (const QJsonObject &row : known->rows) {
        const QString memberId = row.value(u"memberId").toString();
        const auto lessons = m_lessonsOf.find(memberId);
        // A student with two rows in the lesson may have had his set erased at the first of them.
        if (lessons == m_lessonsOf.end())
            continue;
        lessons->remove(lessonId);
        if (lessons->isEmpty())
            m_lessonsOf.erase(lessons);
    }
    m_lessons.erase(known);
}

// Replaces the kept entry, reading the hour prices as they now stand. On true the new rows can
// overwrite the old ones at the same index; on false the caller has to take the old rows out and
// call place() if the lesson still exists.
bool PracticeFigures::remake(const QString &lessonId, const std::optional<QJsonObject> &lesson,
                             const QList<QJsonObject> &states)
{
    const auto known = m_lessons.constFind(lessonId);
    const bool had = known != m_lessons.cend();
    // Read before forget(), which erases the entry that known points to.
    const bool wasFinished = had && known->finished;
    const qsizetype hadRows = had ? known->rows.size() : 0;
    const qsizetype hadAt = had ? known->at : -1;
    forget(lessonId);
    if (!lesson)
        return !had;
    Attended made{*lesson, states};
    // Only a finished lesson's students count; the others are its roster.
    made.finished = lesson->value(u"states").toInt() == 1;
    const QJsonValue time = lesson->value(u"startTime").toInteger();
    const QJsonValue title = lesson->value(u"title").toString();
    for (const QJsonObject &state : states) {
        // Goes through QVariant so that a number such as 1 counts as signed in;
        // QJsonValue::toBool() answers false for anything but a JSON boolean.
        const bool signedIn = state.value(u"state").toVariant().toBool();
        const bool byPlan = state.value(u"billingType").toInt() == 1;
        const double hours = state.value(u"reduceHour").toDouble();
        const QString memberId = state.value(u"memberId").toString();
        // 1.5 hours at 75 an hour give an amount of 112.5. A student who did not sign in, pays by
        // plan or has no hour price gets 0.
        QJsonObject row{{QStringLiteral("time"), time},
                        {QStringLiteral("memberId"), memberId},
                        {QStringLiteral("memberName"), state.value(u"name").toString()},
                        {QStringLiteral("reduceHour"), hours},
                        {QStringLiteral("state"), signedIn ? 1 : 0},
                        {QStringLiteral("billingType"), byPlan ? 1 : 0},
                        {QStringLiteral("amount"), signedIn && !byPlan ? hours * m_prices.value(memberId) : 0.0},
                        {QStringLiteral("lessonId"), lessonId},
                        {QStringLiteral("title"), title}};
        if (const QString reason = state.value(u"reason").toString(); !reason.isEmpty())
            row.insert(QStringLiteral("reason"), reason);
        if (byPlan)
            row.insert(QStringLiteral("subscriptionId"), state.value(u"subscriptionId"));
        made.rows.append(row);
        // Lets updatePrices() find this lesson when the student's price moves.
        m_lessonsOf[memberId].insert(lessonId);
    }
    // Same list and same number of rows: three rows can replace three, but a lesson just finished
    // changes lists and has to be placed again. A lesson not kept before does not fit either.
    const bool fits = had && made.finished == wasFinished && made.rows.size() == hadRows;
    made.at = fits ? hadAt : -1;
    m_lessons.insert(lessonId, std::move(made));
    return fits;
}

// Taking 3 rows out at index 10 calls this with 10 and -3, and a lesson starting at 13 then starts
// at 10. Lessons without rows are passed over, as they hold no place in a list.
void PracticeFigures::shift(bool finished, qsizetype from, qsizetype by)
{
    for (Attended &other : m_lessons)
        if (other.finished == finished && !other.rows.isEmpty() && other.at >= from)
            other.at += by;
}

void PracticeFigures::place(const FakeLessonApi &timetable, const QString &lessonId, FakePracticeApi::Data &figures)
{
    Attended &made = m_lessons[lessonId];
    // Marked as unplaced, so shift() below does not move this lesson along with its neighbours.
    made.at = -1;
    if (made.rows.isEmpty())
        return;
    QJsonArray &list = made.finished ? figures.attendances : figures.roster;
    const std::optional<std::pair<QString, qsizetype>> place = timetable.placeOf(lessonId);
    const QList<QJsonObject> schedules = timetable.schedules();
    qsizetype schedule = -1;
    // Also ends with schedule at -1 when the timetable gives the lesson no place.
    for (qsizetype at = 0; place && at < schedules.size() && schedule < 0; ++at)
        if (schedules.at(at).value(u"id").toString() == place->first)
            schedule = at;
    // A lesson of no schedule listed is not counted, as a count afresh walks the schedules.
    if (schedule < 0) {
        // Erases the entry that made refers to, so nothing may use made after this.
        forget(lessonId);
        return;
    }
    // Its rows go after the nearest lesson before it in the timetable with rows in the same list,
    // or before the nearest after it: walked from it both ways at once, so that the walk ends
    // at whichever is nearer (or at an end of the timetable).
    qsizetype position = list.size();
    {
        struct Walk {
            qsizetype schedule;
            QList<QJsonObject> lessons;
            qsizetype index;
            bool done = false;
        };
        // Both walks begin on the lesson itself, and the first step in either direction leaves it.
        Walk back{schedule, timetable.lessonsIn(place->first), place->second};
        Walk ahead = back;
        const auto step = [&](Walk &walk, int direction) -> const Attended * {
            walk.index += direction;
            // A loop rather than a single test, so that schedules without lessons are passed over.
            while (walk.index < 0 || walk.index >= walk.lessons.size()) {
                walk.schedule += direction;
                if (walk.schedule < 0 || walk.schedule >= schedules.size()) {
                    walk.done = true;
                    return nullptr;
                }
                walk.lessons = timetable.lessonsIn(schedules.at(walk.schedule).value(u"id").toString());
                walk.index = direction > 0 ? 0 : walk.lessons.size() - 1;
            }
            const auto found = m_lessons.constFind(walk.lessons.at(walk.index).value(u"id").toString());
            // A lesson still waiting to be placed in this update has at -1 and is no guide; when
            // its own turn comes, it can find this one. A null result means either no use or the
            // end of the timetable, and done tells the two apart.
            return found != m_lessons.cend() && found->finished == made.finished && !found->rows.isEmpty() && found->at >= 0
                       ? &*found
                       : nullptr;
        };
        for (;;) {
            if (const Attended *before = step(back, -1)) {
                // A neighbour starting at 4 with 3 rows gives position 7.
                position = before->at + before->rows.size();
                break;
            }
            if (back.done) {
                // The walk reached the start without meeting rows in this list, so these go in
                // front.
                position = 0;
                break;
            }
            if (const Attended *after = step(ahead, 1)) {
                position = after->at;
                break;
            }
            if (ahead.done) {
                position = list.size();
                break;
            }
        }
    }
    // Room is made in the kept indexes before the rows go in: with position 7 and two rows, the
    // lesson that started at 7 now starts at 9.
    shift(made.finished, position, made.rows.size());
    made.at = position;
    for (qsizetype at = 0; at < made.rows.size(); ++at)
        list.insert(position + at, made.rows.at(at));
}

void PracticeFigures::updateLessons(const FakeLessonApi &timetable, const QSet<QString> &repriced,
                                    FakePracticeApi::Data &figures)
{
    if (!m_allLessons) {
        // A lesson both touched and repriced is in the set once, and so is remade once.
        QSet<QString> lessons = m_touchedLessons;
        lessons.unite(repriced);
        QStringList misplaced;
        for (const QString &id : std::as_const(lessons)) {
            const auto known = m_lessons.constFind(id);
            const bool had = known != m_lessons.cend();
            const std::optional<QJsonObject> lesson = timetable.lesson(id);
            // Made and deleted again between two updates, so it has no rows to take out.
            if (!had && !lesson)
                continue;
            // Copied before remake(), which replaces the entry known points to.
            const bool wasFinished = had && known->finished;
            const qsizetype hadRows = had ? known->rows.size() : 0;
            const qsizetype hadAt = had ? known->at : -1;
            if (remake(id, lesson, lesson ? timetable.memberStates(id) : QList<QJsonObject>())) {
                const Attended &made = *m_lessons.constFind(id);
                QJsonArray &list = made.finished ? figures.attendances : figures.roster;
                for (qsizetype at = 0; at < made.rows.size(); ++at)
                    list.replace(made.at + at, made.rows.at(at));
                continue;
            }
            // Its rows taken out where they were, and put in again where it now is.
            if (hadRows > 0 && hadAt >= 0) {
                QJsonArray &list = wasFinished ? figures.attendances : figures.roster;
                // The same index each time, as the rows behind slide down by one with every
                // removal.
                for (qsizetype at = 0; at < hadRows; ++at)
                    list.removeAt(hadAt);
                shift(wasFinished, hadAt, -hadRows);
            }
            if (lesson)
                misplaced << id;
        }
        // Placed only after the loop has taken out the old rows, so the neighbours' indexes match
        // the lists that place() inserts into.
        for (const QString &id : std::as_const(misplaced))
            place(timetable, id, figures);
        return;
    }
    // Put together again in the timetable's order, each lesson's rows kept unless it changed.
    QJsonArray attendances;
    QJsonArray roster;
    QSet<QString> seen;
    seen.reserve(m_lessons.size());
    for (const QJsonObject &schedule : timetable.schedules()) {
        for (const QJsonObject &lesson : timetable.lessonsIn(schedule.value(u"id").toString())) {
            const QString id = lesson.value(u"id").toString();
            const QList<QJsonObject> states = timetable.memberStates(id);
            auto known = m_lessons.find(id);
            // A moved price shows in neither the lesson nor its states, so repriced has to be
            // asked as well.
            if (known == m_lessons.end() || known->lesson != lesson || known->states != states || repriced.contains(id)) {
                remake(id, lesson, states);
                known = m_lessons.find(id);
            }
            QJsonArray &list = known->finished ? attendances : roster;
            // Set for kept lessons too, since rows before them may have come or gone.
            known->at = list.size();
            for (const QJsonObject &row : std::as_const(known->rows))
                list.append(row);
            seen.insert(id);
        }
    }
    // The ids seen are a part of those kept, so equal sizes mean that no lesson has gone.
    if (seen.size() != m_lessons.size()) {
        // Gathered first, because forget() erases from the hash being walked.
        QStringList gone;
        for (auto it = m_lessons.cbegin(); it != m_lessons.cend(); ++it)
            if (!seen.contains(it.key()))
                gone << it.key();
        for (const QString &id : std::as_const(gone))
            forget(id);
    }
    figures.attendances = attendances;
    figures.roster = roster;
}
