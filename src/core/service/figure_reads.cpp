#include "core/service/figure_reads.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/bean/payment/statistics_response_v3_entity.h"
#include "core/http/api_exception.h"
#include "core/http/request_client.h"
#include "core/service/storage_service.h"
#include "core/util/async_event.h"
#include "core/util/console.h"

#include <QJsonArray>

#include <algorithm>

namespace {
const QString figureReadsMembersPath = QStringLiteral("member/getMembersV2");
const QString figureReadsStatisticsPath = QStringLiteral("statistics/getStatisticsDataV3");

RequestClient::ErrorCallback figureReadsLogged(QString what)
{
    return [what](const ApiException &error) {
        Console::line(QStringLiteral("[FigureReads] ") + what + QStringLiteral(" error: code=")
            + (error.code() ? QString::number(*error.code()) : QStringLiteral("null"))
            + QStringLiteral(" msg=") + error.msg().value_or(QString()));
    };
}
} // namespace

FigureReads &FigureReads::instance()
{
    // Never destroyed: its timer must not outlive the application's thread data at exit.
    static FigureReads *reads = new FigureReads;
    return *reads;
}

FigureReads::FigureReads(QObject *parent)
    : QObject(parent)
{
    connect(&m_events, &FigureEvents::told, this, &FigureReads::onTold);
    connect(&m_events, &FigureEvents::rereadRequested, this, &FigureReads::onQuiet);
}

FigureReads::~FigureReads()
{
    // Each read still waiting finds the reads gone and ends.
    for (QList<Waiter> &waiting : m_waiters)
        wake(std::exchange(waiting, {}));
}

std::pair<QDateTime, QDateTime> FigureReads::monthRange(const QDateTime &now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1), QTime(0, 0))};
}

void FigureReads::follow(QObject *owner, Figure figure, const Clock &clock)
{
    for (const Follower &follower : std::as_const(m_followers))
        if (follower.owner == owner && follower.figure == figure)
            return;
    const auto same = std::find_if(m_followers.cbegin(), m_followers.cend(),
                                   [owner](const Follower &follower) { return follower.owner == owner; });
    const bool known = same != m_followers.cend();
    const bool onScreen = known && same->shown;
    if (m_followers.isEmpty())
        m_events.start();
    m_followers.append({owner, figure, &clock, onScreen});
}

void FigureReads::unfollow(QObject *owner)
{
    // An owner unfollows from its destructor, or on its way to it: what it connected to these
    // signals would be called on an object being destroyed.
    disconnect(this, nullptr, owner, nullptr);
    const qsizetype before = m_followers.size();
    // A follower gone before it unfollowed reads as null here.
    m_followers.removeIf([owner](const Follower &follower) { return !follower.owner || follower.owner == owner; });
    if (m_followers.size() == before || !m_followers.isEmpty())
        return;
    m_events.stop();
    // No read will come for changes told and not read: whoever waits for one stops waiting.
    for (Figure figure : {Figure::students, Figure::month})
        if (slot(figure).told && !slot(figure).out) {
            slot(figure).told = false;
            settle(figure);
        }
    tellReading();
}

void FigureReads::setShown(QObject *owner, bool shown)
{
    bool cameIntoView[2] = {false, false};
    for (Follower &follower : m_followers) {
        if (follower.owner != owner || follower.shown == shown)
            continue;
        if (shown && !this->shown(follower.figure))
            cameIntoView[int(follower.figure)] = true;
        follower.shown = shown;
    }
    for (Figure figure : {Figure::students, Figure::month})
        if (cameIntoView[int(figure)])
            onShown(figure);
    tellReading();
}

void FigureReads::onShown(Figure figure)
{
    Slot &current = slot(figure);
    if (!current.stale)
        return;
    current.stale = false;
    if (account().isEmpty())
        return;
    // The read out was sent before the changes missed: one more after it, as for changes told
    // while shown; so is the one due when they go quiet.
    if (current.out || m_events.pending())
        current.told = true;
    else
        send(figure, clockFor(figure));
}

void FigureReads::SettleAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    reads.m_waiters[int(figure)].append({reader, waiter});
    if (reader && !reads.m_readers.contains(reader)) {
        reads.m_readers.insert(reader);
        // Its reads end with it, rather than waiting, suspended, for an answer it will not take.
        connect(reader, &QObject::destroyed, &reads, [&reads = reads, gone = reader] {
            reads.m_readers.remove(gone);
            reads.endReadsOf(gone);
        });
    }
}

void FigureReads::endReadsOf(const QObject *reader)
{
    QList<Waiter> ended;
    for (QList<Waiter> &waiting : m_waiters)
        waiting.removeIf([reader, &ended](const Waiter &waiter) {
            if (waiter.reader != reader)
                return false;
            ended.append(waiter);
            return true;
        });
    wake(ended);
}

void FigureReads::wake(const QList<Waiter> &waiters)
{
    if (waiters.isEmpty())
        return;
    // The quit resumes what is scheduled on an AsyncEvent, when no turn comes to do it.
    auto woken = std::make_shared<AsyncEvent>();
    for (const Waiter &waiter : waiters)
        woken->wait().await_suspend(waiter.handle);
    woken->set();
}

bool FigureReads::followed(Figure figure) const
{
    return std::any_of(m_followers.cbegin(), m_followers.cend(),
                       [figure](const Follower &follower) { return follower.owner && follower.figure == figure; });
}

bool FigureReads::shown(Figure figure) const
{
    return std::any_of(m_followers.cbegin(), m_followers.cend(), [figure](const Follower &follower) {
        return follower.owner && follower.figure == figure && follower.shown;
    });
}

bool FigureReads::unseen(Figure figure) const
{
    return !shown(figure) && m_waiters[int(figure)].isEmpty();
}

const Clock &FigureReads::clockFor(Figure figure) const
{
    for (const Follower &follower : m_followers)
        if (follower.owner && follower.figure == figure)
            return *follower.clock;
    return Clock::system();
}

QString FigureReads::account()
{
    auto *storage = locate<StorageService>();
    const QString token = storage ? storage->getString(FramePrefs::userToken) : QString();
    return token.isEmpty() ? QString() : RequestClient::instance().baseAddress() + QLatin1Char('\n') + token;
}

void FigureReads::onTold()
{
    for (Figure figure : {Figure::students, Figure::month}) {
        if (shown(figure))
            slot(figure).told = true;
        else if (followed(figure))
            slot(figure).stale = true;
    }
    tellReading();
}

void FigureReads::onQuiet()
{
    const bool signedIn = !account().isEmpty();
    for (Figure figure : {Figure::students, Figure::month}) {
        Slot &current = slot(figure);
        if (!current.told || current.out)
            continue;
        if (!signedIn) {
            current.told = false;
            settle(figure);
        } else if (unseen(figure)) {
            // Hidden since the changes were told: read when shown again.
            current.told = false;
            current.stale = true;
        } else {
            send(figure, clockFor(figure));
        }
    }
    tellReading();
}

QCoro::Task<void> FigureReads::read(QObject *reader, Figure figure, const Clock &clock)
{
    QPointer<FigureReads> self(this);
    const QPointer<QObject> asking(reader);
    const auto readerHere = [&asking, reader] { return !reader || asking; };
    const QString readFor = account();
    if (readFor.isEmpty())
        co_return;
    // A read sent before this asking and failed does not answer it: the reload tapped while a
    // failing read is out reads again.
    const quint64 sentBefore = slot(figure).sent;
    do {
        Slot &current = slot(figure);
        const quint64 since = current.settles;
        const bool out = current.out && current.outAccount == readFor;
        const bool due = current.told && m_events.pending() && followed(figure);
        if (!out && !due)
            send(figure, clock);
        while (self && readerHere() && slot(figure).settles == since) {
            SettleAwaiter next{*this, figure, reader};
            co_await next;
        }
    } while (self && readerHere() && account() == readFor && slot(figure).failed
             && slot(figure).failed <= sentBefore);
}

void FigureReads::forget()
{
    m_students.reset();
    m_month.reset();
    for (Figure figure : {Figure::students, Figure::month}) {
        Slot &current = slot(figure);
        const bool waited = current.out || current.told;
        current.out = 0;
        current.told = false;
        current.stale = false;
        if (waited)
            settle(figure);
    }
    tellReading();
}

void FigureReads::send(Figure figure, const Clock &clock)
{
    Slot &current = slot(figure);
    current.told = false;
    current.stale = false;
    current.out = ++current.sent;
    current.outAccount = account();
    if (figure == Figure::students) {
        readStudents(current.out, current.outAccount);
    } else {
        const auto [start, end] = monthRange(clock.now());
        readMonth(current.out, current.outAccount, start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
    }
    tellReading();
}

QCoro::Task<void> FigureReads::readStudents(quint64 serial, QString account)
{
    QPointer<FigureReads> self(this);
    std::optional<int> count;
    try {
        QString path = figureReadsMembersPath;
        RequestClient::PostOptions options{.onError = figureReadsLogged(QStringLiteral("student count"))};
        const std::optional<QJsonArray> list =
            co_await RequestClient::instance().post<QJsonArray>(std::move(path), std::move(options));
        if (list)
            count = int(list->size());
    } catch (const std::exception &error) {
        Console::line(QStringLiteral("[FigureReads] student count failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (land(Figure::students, serial, account)) {
        // A count that could not be read again is not known any more.
        m_students = count;
        Q_EMIT studentCountRead();
        settle(Figure::students, count ? 0 : serial);
    }
    tellReading();
}

QCoro::Task<void> FigureReads::readMonth(quint64 serial, QString account, qint64 startMs, qint64 endMs)
{
    QPointer<FigureReads> self(this);
    std::optional<Month> month;
    try {
        QString path = figureReadsStatisticsPath;
        RequestClient::PostOptions options{
            .data = QJsonObject{{QStringLiteral("startDatetime"), startMs}, {QStringLiteral("endDatetime"), endMs}},
            .onError = figureReadsLogged(QStringLiteral("month"))};
        const std::optional<StatisticsResponseV3Entity> reply =
            co_await RequestClient::instance().post<StatisticsResponseV3Entity>(std::move(path), std::move(options));
        if (reply) {
            Month figures;
            for (const auto &entry : reply->lessonMemberData.value_or(QList<StatisticsResponseV3LessonMemberData>{}))
                if (entry.state == 1)
                    figures.hours += entry.reduceHour.value_or(0.0);
            if (reply->paymentStatistics)
                figures.income = reply->paymentStatistics->incomeAmount.value_or(0.0);
            month = figures;
        }
    } catch (const std::exception &error) {
        Console::line(QStringLiteral("[FigureReads] month failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (land(Figure::month, serial, account)) {
        m_month = month;
        Q_EMIT monthRead();
        settle(Figure::month, month ? 0 : serial);
    }
    tellReading();
}

bool FigureReads::land(Figure figure, quint64 serial, const QString &account)
{
    Slot &current = slot(figure);
    // Overtaken by a read for another account, which answers its waiters, or forgotten.
    if (serial != current.out)
        return false;
    current.out = 0;
    if (current.told && !this->account().isEmpty()) {
        if (!unseen(figure)) {
            // Asked before the changes told since: the one more read, sent now or when they go
            // quiet, answers instead.
            if (!m_events.pending())
                send(figure, clockFor(figure));
            return false;
        }
        // Hidden meanwhile: this answer is kept, and the changes read when it is shown again.
        current.stale = true;
    }
    current.told = false;
    if (account == this->account())
        return true;
    // The figure was another account's, or read while signing out.
    if (figure == Figure::students)
        m_students.reset();
    else
        m_month.reset();
    settle(figure);
    return false;
}

bool FigureReads::reading(Figure figure) const
{
    const Slot &current = m_slots[int(figure)];
    return current.out || current.told || current.stale;
}

void FigureReads::tellReading()
{
    bool moved = false;
    for (Figure figure : {Figure::students, Figure::month}) {
        const bool now = reading(figure);
        moved = moved || now != m_reading[int(figure)];
        m_reading[int(figure)] = now;
    }
    if (moved)
        Q_EMIT readingChanged();
}

void FigureReads::settle(Figure figure, quint64 failedRead)
{
    ++slot(figure).settles;
    slot(figure).failed = failedRead;
    // Resumed in a turn of their own: a waiter may read again, which must not happen inside
    // the answer being handled.
    wake(std::exchange(m_waiters[int(figure)], {}));
}
#include "moc_figure_reads.cpp"
