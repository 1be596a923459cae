#include "core/http/unsettled_writes.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/api_exception.h"
#include "core/http/http_logging.h"
#include "core/http/request_client.h"
#include "core/http/upload/media_upload_client.h"
#include "core/http/write_action.h"
#include "core/http/write_description.h"
#include "core/http/write_keys.h"
#include "core/http/write_records.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "core/util/worker_thread.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// A store file's content; nullopt: no file (nothing unsettled).
using StoreContent = std::optional<QByteArray>;

// On a worker thread: a flushed write waits as long as a busy disk makes it.
bool writeStoreFile(const QString &path, const StoreContent &content)
{
    if (!content)
        return !QFile::exists(path) || QFile::remove(path);
    // The bodies name students and amounts: the folder and the file are the user's alone from
    // the start, never readable by others for a moment.
    const QString folder = QFileInfo(path).absolutePath();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(*content) < 0
        || !file.commit()) {
        qCWarning(lcHttp).noquote() << "unsettled writes not stored:" << file.errorString();
        return false;
    }
    return true;
}
} // namespace

struct UnsettledWrites::StoreWrites {
    // The last state asked of each file and not taken by a write yet, then the states the
    // running write took: a load looks here before the disk.
    QHash<QString, StoreContent> queued;
    QHash<QString, StoreContent> writing;
    // What each file holds, or will once the queue is written: the same state is not written again.
    QHash<QString, StoreContent> known;
    bool running = false;
    // States asked so far, and those on disk (or failed) so far.
    quint64 asked = 0;
    quint64 written = 0;
    std::shared_ptr<AsyncEvent> progress = std::make_shared<AsyncEvent>();
};

UnsettledWrites &UnsettledWrites::instance()
{
    static UnsettledWrites *writes = new UnsettledWrites;
    return *writes;
}

UnsettledWrites::UnsettledWrites()
    : m_clock(&Clock::system())
    , m_store(std::make_shared<StoreWrites>())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UnsettledWrites::onDue);
    EventBus &bus = EventBus::bus();
    bus.on(Events::onLogin, [this](const QVariant &) { resume(); });
    bus.on(Events::userInfoUpdated, [this](const QVariant &) { resume(); });
    // Kept on disk for the account: signing in to it again takes them up.
    bus.on(Events::onLogout, [this](const QVariant &) { stop(); });
}

void UnsettledWrites::setClockForTesting(const Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

void UnsettledWrites::setPauseForTesting(int firstMs)
{
    m_firstPauseMs = firstMs;
    for (Pending &pending : m_writes)
        pending.dueMs = std::min(pending.dueMs, nowMs() + firstMs);
    schedule();
}

qint64 UnsettledWrites::nowMs() const
{
    return m_clock->nowMs();
}

qint64 UnsettledWrites::pauseMs(int attempt) const
{
    return std::min<qint64>(qint64(m_firstPauseMs) << std::min(attempt, 16), std::max(60000, m_firstPauseMs));
}

QString UnsettledWrites::accountNow() const
{
    const StorageService *storage = locate<StorageService>();
    if (!storage || storage->getString(FramePrefs::userToken).isEmpty())
        return {};
    // Without the account's id yet, the writes are known to this service only, and not stored.
    return RequestClient::instance().baseAddress() + u'\n' + storage->getString(FramePrefs::userId);
}

QString UnsettledWrites::storeFile(const QString &account)
{
    if (account.isEmpty() || account.endsWith(u'\n'))
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Kestrova/unsettled-writes");
    const QByteArray name = QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".json");
}

QList<UnsettledWrite> UnsettledWrites::writes() const
{
    QList<UnsettledWrite> list;
    for (const Pending &pending : m_writes)
        list.append(pending.write);
    // By key among those kept at once: the same writes make the same store.
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return a.sentAtMs != b.sentAtMs ? a.sentAtMs < b.sentAtMs : a.key < b.key;
    });
    return list;
}

bool UnsettledWrites::touches(const QString &record) const
{
    return touchesAny({record});
}

bool UnsettledWrites::touchesAny(const QStringList &records) const
{
    for (const Pending &pending : m_writes)
        if (WriteRecords::overlap(pending.write.records, records))
            return true;
    return false;
}

QByteArray UnsettledWrites::sameChange(const QString &path, const QByteArray &body) const
{
    const auto bare = [](const QString &address) {
        QString plain = address.section(u'?', 0, 0);
        while (plain.startsWith(u'/'))
            plain.remove(0, 1);
        return plain;
    };
    for (auto it = m_writes.cbegin(); it != m_writes.cend(); ++it)
        if (it->write.via != UnsettledWrite::Via::upload && bare(it->write.path) == bare(path) && it->write.body == body)
            return it.key();
    return {};
}

bool UnsettledWrites::holds(const std::shared_ptr<WriteAction::State> &action) const
{
    if (!action)
        return false;
    for (const Pending &pending : m_writes)
        if (pending.write.action.lock() == action)
            return true;
    return false;
}

void UnsettledWrites::foundApplied(const std::shared_ptr<WriteAction::State> &action)
{
    if (!action)
        return;
    QList<QByteArray> keys;
    for (auto it = m_writes.cbegin(); it != m_writes.cend(); ++it)
        if (it->write.action.lock() == action)
            keys.append(it.key());
    for (const QByteArray &key : std::as_const(keys))
        finish(key, Outcome::applied, {}, true);
}

void UnsettledWrites::add(UnsettledWrite write)
{
    if (write.key.isEmpty())
        return;
    resume();
    qCInfo(lcHttp).noquote() << "write of unknown outcome kept:" << write.path;
    if (write.sentAtMs == 0)
        write.sentAtMs = nowMs();
    write.honoured = WriteKeys::instance().serviceHonoursKeys().value_or(false);
    const QByteArray key = write.key;
    Pending &pending = m_writes[key];
    pending.write = std::move(write);
    pending.attempt = 0;
    pending.dueMs = nowMs() + pauseMs(0);
    m_ended.remove(key);
    save();
    schedule();
    Q_EMIT changed();
}

void UnsettledWrites::answered(const QByteArray &key, const WriteVerdict &verdict)
{
    // The action's own retry: its screen shows the answer as usual.
    if (m_writes.contains(key))
        finishAs(key, verdict, true);
}

bool UnsettledWrites::finishAs(const QByteArray &key, const WriteVerdict &verdict, bool quietly)
{
    switch (verdict.kind) {
    case WriteVerdict::Kind::applied: finish(key, Outcome::applied, verdict.message, quietly, verdict.data); return true;
    case WriteVerdict::Kind::refused: finish(key, Outcome::refused, verdict.message, quietly); return true;
    case WriteVerdict::Kind::unknown: finish(key, Outcome::unknown, verdict.message, quietly); return true;
    case WriteVerdict::Kind::later: return false;
    }
    return false;
}

void UnsettledWrites::resume()
{
    const QString account = accountNow();
    if (account.isEmpty() || account == m_account)
        return;
    // The account's id read after its writes were kept: they are its own.
    const bool idLearnt = m_account.endsWith(u'\n') && account.startsWith(m_account);
    // Another account's writes are never asked under this one's session.
    if (!m_account.isEmpty() && !idLearnt)
        stop();
    m_account = account;
    load();
    save();
    for (Pending &pending : m_writes)
        pending.dueMs = std::min(pending.dueMs == 0 ? nowMs() : pending.dueMs, nowMs() + pauseMs(0));
    schedule();
    Q_EMIT changed();
}

void UnsettledWrites::stop()
{
    ++m_generation;
    m_batch.clear();
    m_writes.clear();
    m_account.clear();
    m_timer.stop();
    wake();
    Q_EMIT changed();
}

void UnsettledWrites::resetForTesting()
{
    stop();
    m_ended.clear();
    m_firstPauseMs = 1000;
    m_clock = &Clock::system();
}

void UnsettledWrites::load()
{
    const QString path = storeFile(m_account);
    if (path.isEmpty())
        return;
    // A state not written yet is the file's: the disk is read only when none waits. A read of
    // this small file at a sign-in stays here.
    StoreContent stored;
    if (m_store->queued.contains(path))
        stored = m_store->queued.value(path);
    else if (m_store->writing.contains(path))
        stored = m_store->writing.value(path);
    else {
        QFile file(path);
        if (file.exists() && file.open(QIODevice::ReadOnly))
            stored = file.readAll();
        m_store->known.insert(path, stored);
    }
    if (!stored)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*stored);
    const QJsonValue list = document.object().value(u"writes");
    if (!document.isObject() || !list.isArray()) {
        const QString aside = path + QStringLiteral(".broken-") + QString::number(QDateTime::currentSecsSinceEpoch());
        qCWarning(lcHttp).noquote() << "unreadable store of unsettled writes set aside as" << aside;
        QFile::rename(path, aside);
        m_store->known.insert(path, std::nullopt);
        return;
    }
    const QJsonValue honours = document.object().value(u"honoursKeys");
    if (honours.isBool() && !WriteKeys::instance().serviceHonoursKeys())
        WriteKeys::instance().setServiceHonoursKeys(honours.toBool());
    for (const QJsonValue &entry : list.toArray()) {
        const std::optional<UnsettledWrite> write = UnsettledWrite::fromJson(entry.toObject());
        if (!write) {
            qCWarning(lcHttp).noquote() << "an unreadable unsettled write was left out";
            continue;
        }
        if (!m_writes.contains(write->key))
            m_writes.insert(write->key, Pending{*write, 0, 0, false});
    }
}

void UnsettledWrites::save()
{
    const QString path = storeFile(m_account);
    if (path.isEmpty())
        return;
    StoreContent content;
    if (!m_writes.isEmpty()) {
        QJsonArray list;
        for (const UnsettledWrite &write : writes())
            list.append(write.toJson());
        QJsonObject stored{{QStringLiteral("writes"), list}};
        if (const std::optional<bool> honours = WriteKeys::instance().serviceHonoursKeys())
            stored.insert(QStringLiteral("honoursKeys"), *honours);
        content = QJsonDocument(stored).toJson(QJsonDocument::Compact);
    }
    const auto known = m_store->known.constFind(path);
    if (known != m_store->known.cend() && *known == content)
        return;
    m_store->known.insert(path, content);
    m_store->queued.insert(path, std::move(content));
    ++m_store->asked;
    if (!std::exchange(m_store->running, true))
        writeStores(m_store);
}

bool UnsettledWrites::storeWritten() const
{
    return m_store->written == m_store->asked;
}

QCoro::Task<void> UnsettledWrites::stored()
{
    const std::shared_ptr<StoreWrites> store = m_store;
    const quint64 target = store->asked;
    while (store->written < target) {
        const std::shared_ptr<AsyncEvent> progress = store->progress;
        co_await progress->wait();
    }
}

QCoro::Task<void> UnsettledWrites::writeStores(std::shared_ptr<StoreWrites> store)
{
    NextTurn nextTurn;
    co_await nextTurn;
    // One write at a time, each taking the last state of every file asked before it: an older
    // state never lands after a newer one.
    while (!store->queued.isEmpty()) {
        const quint64 upTo = store->asked;
        store->writing = std::exchange(store->queued, {});
        auto write = [files = store->writing] {
            QStringList failed;
            for (auto file = files.cbegin(); file != files.cend(); ++file)
                if (!writeStoreFile(file.key(), file.value()))
                    failed.append(file.key());
            return failed;
        };
        QStringList failed;
        try {
            failed = co_await WorkerThread::run(std::move(write));
        } catch (...) {
            failed = store->writing.keys();
        }
        // Not on disk: the same state saved again is written again.
        for (const QString &path : std::as_const(failed))
            if (store->known.value(path) == store->writing.value(path))
                store->known.remove(path);
        store->writing.clear();
        store->written = upTo;
        std::exchange(store->progress, std::make_shared<AsyncEvent>())->set();
    }
    store->running = false;
}

int UnsettledWrites::askingNow() const
{
    int asking = 0;
    for (const Pending &pending : m_writes)
        asking += pending.asking ? 1 : 0;
    return asking;
}

bool UnsettledWrites::roundRunning() const
{
    const qint64 now = nowMs();
    for (const Pending &pending : m_writes)
        if (pending.asking || pending.dueMs <= now)
            return true;
    return false;
}

void UnsettledWrites::schedule()
{
    qint64 next = std::numeric_limits<qint64>::max();
    // At the limit, the next asking starts when one of those running ends.
    if (askingNow() < askAtOnce)
        for (const Pending &pending : std::as_const(m_writes))
            if (!pending.asking)
                next = std::min(next, pending.dueMs);
    for (const qint64 deadline : std::as_const(m_waitDeadlines))
        next = std::min(next, deadline);
    if (next == std::numeric_limits<qint64>::max()) {
        m_timer.stop();
        return;
    }
    m_timer.start(int(std::clamp<qint64>(next - nowMs(), 0, 60000)));
}

void UnsettledWrites::onDue()
{
    const qint64 now = nowMs();
    m_waitDeadlines.removeIf([now](qint64 deadline) { return deadline <= now; });
    wake();
    if (!m_writes.isEmpty() && accountNow() != m_account)
        resume();
    if (accountNow().isEmpty() && !m_writes.isEmpty()) {
        // Signed out meanwhile: asked again after the next sign-in.
        schedule();
        return;
    }
    QList<std::pair<qint64, QByteArray>> due;
    for (auto it = m_writes.cbegin(); it != m_writes.cend(); ++it)
        if (!it->asking && it->dueMs <= now)
            due.append({it->write.sentAtMs, it.key()});
    if (due.isEmpty()) {
        schedule();
        return;
    }
    // Behind the tutor's own requests, for a while.
    if (RequestClient::instance().tutorRequestsInFlight() > 0) {
        if (m_yieldingSinceMs < 0)
            m_yieldingSinceMs = now;
        if (now - m_yieldingSinceMs < yieldLimitMs) {
            m_timer.start(100);
            return;
        }
    }
    m_yieldingSinceMs = -1;
    std::sort(due.begin(), due.end());
    const int room = askAtOnce - askingNow();
    for (int index = 0; index < std::min<int>(room, int(due.size())); ++index)
        ask(due.at(index).second, m_generation);
    schedule();
}

QCoro::Task<void> UnsettledWrites::ask(QByteArray key, quint64 generation)
{
    auto found = m_writes.find(key);
    if (found == m_writes.end())
        co_return;
    const UnsettledWrite write = found->write;
    const bool honoured = WriteKeys::instance().serviceHonoursKeys().value_or(write.honoured);
    const qint64 age = nowMs() - write.sentAtMs;
    if (!honoured || age > keyAskBoundMs) {
        // Sending again could apply it twice: the screens read back what the service holds.
        if (age > readBackWindowMs) {
            finish(key, Outcome::unknown, {});
            co_return;
        }
        const QVariantMap payload{{QStringLiteral("path"), write.path}, {QStringLiteral("records"), write.records}};
        EventBus::bus().emit(Events::writeReadBack, payload);
        ++found->attempt;
        found->dueMs = nowMs() + pauseMs(found->attempt);
        schedule();
        co_return;
    }
    found->asking = true;
    // On disk before it goes again, so a crash meanwhile still leaves it known.
    if (!storeWritten()) {
        co_await stored();
        found = m_writes.find(key);
        if (generation != m_generation || found == m_writes.end())
            co_return;
        found->asking = true;
    }
    UnsettledWrite sending = found->write;
    const WriteVerdict verdict = co_await sendAgain(std::move(sending));
    found = m_writes.find(key);
    if (generation != m_generation || found == m_writes.end())
        co_return;
    found->asking = false;
    if (finishAs(key, verdict))
        co_return;
    ++found->attempt;
    found->dueMs = nowMs() + pauseMs(found->attempt);
    schedule();
    if (!roundRunning())
        flush();
}

QCoro::Task<WriteVerdict> UnsettledWrites::sendAgain(UnsettledWrite write)
{
    if (write.via != UnsettledWrite::Via::upload) {
        const WriteVerdict verdict = co_await RequestClient::instance().repeatWrite(write);
        co_return verdict;
    }
    std::shared_ptr<ApiException> failure;
    try {
        const std::optional<MediaUploadClient::Upload> upload = MediaUploadClient::uploadFromJson(write.upload);
        if (!upload)
            co_return WriteVerdict{WriteVerdict::Kind::unknown, {}};
        WriteAction again = WriteAction::repeating(write.key);
        QCoro::Task<QJsonObject> sending = again.run([&] { return MediaUploadClient().send(*upload); });
        co_await std::move(sending);
        co_return WriteVerdict{WriteVerdict::Kind::applied, {}};
    } catch (const ApiException &raised) {
        failure = raised.clone();
    } catch (...) {
        // The file is gone: it cannot be sent again, and whether it landed stays unknown.
        co_return WriteVerdict{WriteVerdict::Kind::unknown, {}};
    }
    // The upload client raises what it read: the status or the envelope's code. Only the
    // service's own refusal settles it; a status from something in between or a 422 does not.
    const qint64 code = failure->code().value_or(-1);
    if (failure->isOutcomeUnknown() || code == -1 || code == 422 || (code >= 502 && code <= 504)
        || failure->isAuthenticationFailure())
        co_return WriteVerdict{};
    co_return WriteVerdict{WriteVerdict::Kind::refused, failure->msg().value_or(QString())};
}

void UnsettledWrites::finish(const QByteArray &key, Outcome outcome, const QString &message, bool quietly,
                             const QJsonValue &answer)
{
    const auto found = m_writes.constFind(key);
    if (found == m_writes.cend())
        return;
    UnsettledWrite write = found->write;
    write.answer = answer;
    // Never known: the tutor is told which change to check.
    const QString said = outcome == Outcome::unknown && message.isEmpty() ? WriteDescription::of(write) : message;
    m_writes.erase(found);
    m_ended.insert(key, outcome);
    if (const std::shared_ptr<WriteAction::State> action = write.action.lock())
        action->keys.removeIf([&key](const auto &entry) { return entry.value() == key; });
    save();
    schedule();
    wake();
    qCInfo(lcHttp).noquote() << "unsettled write" << write.path << "settled:" << int(outcome);
    Q_EMIT changed();
    Q_EMIT settled(write, outcome, said);
    if (quietly)
        return;
    const QVariantMap payload{{QStringLiteral("path"), write.path},
                              {QStringLiteral("records"), write.records},
                              {QStringLiteral("outcome"), int(outcome)},
                              {QStringLiteral("message"), said},
                              {QStringLiteral("what"), WriteDescription::of(write)}};
    m_batch.append({outcome, payload, write.sentAtMs});
    // The service answers again: the others are asked now too, so what settles together is told
    // in one notice rather than one by one as their pauses end.
    if (outcome != Outcome::unknown) {
        const qint64 now = nowMs();
        const std::optional<bool> honours = WriteKeys::instance().serviceHonoursKeys();
        for (Pending &pending : m_writes)
            if (!pending.asking && honours.value_or(pending.write.honoured)
                && now - pending.write.sentAtMs <= keyAskBoundMs)
                pending.dueMs = std::min(pending.dueMs, now);
        schedule();
    }
    if (!roundRunning())
        flush();
}

void UnsettledWrites::flush()
{
    QList<Told> batch = std::exchange(m_batch, {});
    if (batch.isEmpty())
        return;
    // Told in the order the tutor made them, not the order their answers happened to come in.
    std::stable_sort(batch.begin(), batch.end(), [](const Told &a, const Told &b) { return a.sentAtMs < b.sentAtMs; });
    EventBus &bus = EventBus::bus();
    // All in one turn: the timetable and the lists read again once for the lot (each reads
    // once per turn), and the figures once.
    for (const Told &told : std::as_const(batch))
        bus.emit(Events::writeSettled, told.payload);
    bus.emit(Events::refreshStatistics);
    for (const Outcome outcome : {Outcome::applied, Outcome::refused, Outcome::unknown}) {
        QList<std::pair<QString, QString>> changes;
        for (const Told &told : std::as_const(batch))
            if (told.outcome == outcome)
                changes.append({told.payload.value(QStringLiteral("what")).toString(),
                                outcome == Outcome::refused ? told.payload.value(QStringLiteral("message")).toString() : QString()});
        announce(outcome, changes);
    }
}

void UnsettledWrites::announce(Outcome outcome, const QList<std::pair<QString, QString>> &whatAndWhy)
{
    if (whatAndWhy.isEmpty())
        return;
    const auto texts = L();
    QStringList named;
    for (const auto &[what, why] : whatAndWhy)
        named.append(why.isEmpty() ? what : texts->writeSettledWhy(what, why));
    const int shownAtMost = 3;
    const QString list = named.size() <= shownAtMost
                             ? named.join(texts->writeSettledSeparator())
                             : named.mid(0, shownAtMost - 1).join(texts->writeSettledSeparator()) + u'…'
                                   + texts->writeSettledCount(QString::number(named.size()));
    switch (outcome) {
    case Outcome::applied: LoadingOverlay::notifySuccess(texts->writeSettledAppliedNamed(list)); break;
    case Outcome::refused: LoadingOverlay::notifyError(texts->writeSettledRefusedNamed(list)); break;
    case Outcome::unknown:
        LoadingOverlay::notify(named.size() == 1 ? texts->writeUnconfirmedChange(list) : texts->writeUnconfirmedChanges(list));
        break;
    }
}

void UnsettledWrites::wake()
{
    std::shared_ptr<AsyncEvent> tick = std::exchange(m_tick, std::make_shared<AsyncEvent>());
    tick->set();
}

QCoro::Task<std::optional<ApiException>> UnsettledWrites::clearFor(QStringList records, QByteArray key)
{
    // The action's own retry of a stored write goes once its store is on disk.
    if (m_writes.contains(key) && !storeWritten())
        co_await stored();
    const qint64 deadline = nowMs() + waitLimitMs;
    QList<QByteArray> waitedOn;
    bool registered = false;
    while (true) {
        QByteArray blocking;
        for (auto it = m_writes.cbegin(); it != m_writes.cend(); ++it)
            if (it.key() != key && WriteRecords::overlap(it->write.records, records))
                blocking = it.key();
        if (blocking.isEmpty())
            break;
        if (!waitedOn.contains(blocking))
            waitedOn.append(blocking);
        if (nowMs() >= deadline)
            co_return ApiException(-1, L()->writeStillConfirming());
        if (!registered) {
            m_waitDeadlines.append(deadline);
            registered = true;
            schedule();
        }
        const std::shared_ptr<AsyncEvent> tick = m_tick;
        co_await tick->wait();
    }
    for (const QByteArray &settledKey : std::as_const(waitedOn))
        if (m_ended.value(settledKey, Outcome::refused) != Outcome::refused)
            co_return ApiException(-1, L()->writeChangedMeanwhile());
    co_return std::nullopt;
}

#include "moc_unsettled_writes.cpp"
