/*
 * Keeps the variant of each experiment, taken from the server or from a local override, and
 * answers which one applies. fetchFromServer checks the reply, applyAssignments puts its entries
 * into memory and storage, and the UI is then told through the event bus. Overrides and server
 * assignments share one stored variant per key; a separate lock entry marks it as an override and
 * keeps later fetches from replacing it. Every coroutine here can outlive the service, so after
 * each co_await it checks a QPointer before touching members.
 */
#include "core/service/ab_test_service.h"

#include "core/ad/ad_manager.h"
#include "core/app/flavor.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/request_client.h"
#include "core/json/json_read.h"
#include "core/service/server_config_prefs.h"
#include "core/service/storage_service.h"
#include "core/util/console.h"
#include "core/util/report_point_utils.h"

#include <QPointer>
#include <QRegularExpression>
#include <stdexcept>

namespace {

QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

// A present field must be text; absent or null gives nothing.
std::optional<QString> textField(const QJsonObject &element, const QString &name)
{
    const QJsonValue value = element.value(name);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // The exception passes through applyAssignments to the catch in fetchFromServer, which logs it
    // and ends the fetch. The message describes the value without quoting it.
    if (!value.isString())
        throw std::runtime_error(
            QString(name + QStringLiteral(" is not a text: ") + JsonRead::describe(value))
                .toStdString());
    return value.toString();
}
} // namespace

AbTestService::AbTestService(StorageService &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
}

AbTestService *AbTestService::to()
{
    return locate<AbTestService>();
}

// For example, "exp-1" is accepted, while "exp 1" (a space), an empty key and one of 65 characters
// are refused.
bool AbTestService::isAcceptedKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return pattern.match(key).hasMatch();
}

QCoro::Task<void> AbTestService::fetchFromServer()
{
    QPointer<AbTestService> self(this);
    Console::line(QStringLiteral("[ABTest] fetchFromServer start"));
    try {
        // Named locals: g++ 12 destroys temporaries inside a co_await operand twice.
        RequestClient::PostOptions options{.onError = [](const ApiException &) {}};
        auto request = RequestClient::instance().post<RawData>(fetchPath, std::move(options));
        const std::optional<RawData> reply = co_await std::move(request);
        if (!self)
            co_return;
        // Returning here, or at the checks below, leaves the earlier assignments in place, since
        // the maps are cleared only once the reply has passed them.
        if (!reply || reply->body.isNull() || reply->body.isUndefined()) {
            Console::line(QStringLiteral("[ABTest] fetchFromServer empty response"));
            co_return;
        }
        if (!reply->body.isObject()) {
            Console::line(QStringLiteral("[ABTest] fetchFromServer invalid response: ")
                + JsonRead::textForm(reply->body));
            co_return;
        }
        const QJsonObject body = reply->body.toObject();
        const QJsonValue code = body.value(QStringLiteral("code"));
        const QJsonValue data = body.value(QStringLiteral("data"));
        // The code must be the JSON number 0; the text "0" is refused, unlike in the lenient
        // readers.
        if (!JsonRead::isInteger(code) || code.toInteger() != 0 || !data.isArray()) {
            Console::line(QStringLiteral("[ABTest] fetchFromServer failed: code=")
                + JsonRead::textForm(code) + QStringLiteral(", data=") + JsonRead::textForm(data));
            co_return;
        }
        const QJsonArray list = data.toArray();
        Console::line(QStringLiteral("[ABTest] fetchFromServer success, count=")
            + QString::number(list.size()));
        // Only memory is cleared. An experiment missing from the new list still has its stored
        // variant, which getVariant finds as its later choice.
        m_variants.clear();
        m_payloads.clear();
        co_await applyAssignments(list);
        if (!self)
            co_return;
        if (Flavor::isChina()) {
            // Runs after the assignments are in place and has its own catch, so a failure in the
            // ad configuration does not keep the UI from being notified.
            try {
                AdManager::instance().syncAbConfigFromAbTest();
            } catch (const std::exception &error) {
                Console::line(QStringLiteral("[ABTest] syncAbConfigFromAbTest error: ")
                    + QString::fromUtf8(error.what()));
            }
        }
        notifyUi();
    } catch (const std::exception &error) {
        Console::line(
            QStringLiteral("[ABTest] fetchFromServer error: ") + QString::fromUtf8(error.what()));
    }
}

// The list is taken by value so that the coroutine's frame owns it while the storage writes
// suspend.
QCoro::Task<void> AbTestService::applyAssignments(QJsonArray list)
{
    QPointer<AbTestService> self(this);
    for (const QJsonValue &item : list) {
        if (!item.isObject())
            continue;
        const QJsonObject element = item.toObject();
        const std::optional<QString> key = textField(element, QStringLiteral("experimentKey"));
        const std::optional<QString> variant = textField(element, QStringLiteral("variantName"));
        if (!key || !variant)
            continue;
        if (!isAcceptedKey(*key)) {
            Console::line(
                QStringLiteral("[ABTest] skip server assignment with unusable experiment key: ")
                + *key);
            continue;
        }
        // The locked key gets no entry in the maps; getVariant reads its override from storage.
        if (isLocked(*key)) {
            Console::line(
                QStringLiteral(
                    "[ABTest] skip server assignment because local override exists: experiment=")
                + *key);
            continue;
        }
        // Memory is updated before the write is awaited, so a getVariant call made during the
        // write already sees the new variant.
        m_variants.insert(*key, *variant);
        const std::optional<QString> payload = textField(element, QStringLiteral("payload"));
        m_payloads.insert(*key, payload);
        co_await m_storage.setString(ServerConfigPrefs::abTestVariant(*key), *variant);
        if (!self)
            co_return;
        // A missing or empty payload is kept in memory but not written to storage.
        if (payload && !payload->isEmpty()) {
            co_await m_storage.setString(ServerConfigPrefs::abTestPayload(*key), *payload);
            if (!self)
                co_return;
        }
        if (*key == adFrequencyPolicy)
            Console::line(QStringLiteral("[ABTest] ad_frequency_policy assigned: variant=")
                + *variant + QStringLiteral(", payload=") + orNull(payload));
        else if (*key == aiScheduleEntry)
            Console::line(
                QStringLiteral("[ABTest] ai_schedule_entry assigned: variant=") + *variant);
    }
}

bool AbTestService::isLocked(const QString &key) const
{
    // The presence of the entry is what locks; its value is not read.
    return m_storage.containsKey(ServerConfigPrefs::abTestLock(key));
}

// Looks in order at a locked stored variant, the one in memory, any stored one, and finally the
// control default. With "B" stored under a lock and "A" in memory, the answer is "B"; without the
// lock it is "A". Before the first fetch of a run, the stored variant from an earlier run is used.
QString AbTestService::getVariant(const QString &key) const
{
    const QString stored = ServerConfigPrefs::abTestVariant(key);
    // A lock without a stored variant does not count, so the search goes on instead of returning
    // an empty text.
    if (isLocked(key) && m_storage.containsKey(stored))
        return m_storage.getString(stored);
    if (const auto it = m_variants.constFind(key); it != m_variants.constEnd())
        return *it;
    if (m_storage.containsKey(stored))
        return m_storage.getString(stored);
    return control;
}

std::optional<QString> AbTestService::getPayload(const QString &key) const
{
    // An unknown key and an assignment without a payload both give nothing. Storage is not
    // consulted, so there is no payload before a fetch has delivered one.
    return m_payloads.value(key);
}

// The variant is written before the lock, so the lock does not go in ahead of the value it
// protects. Key and variant are taken by value because they are needed again after the first
// suspension.
QCoro::Task<void> AbTestService::overrideVariant(QString key, QString variant)
{
    QPointer<AbTestService> self(this);
    m_variants.insert(key, variant);
    co_await m_storage.setString(ServerConfigPrefs::abTestVariant(key), variant);
    if (!self)
        co_return;
    co_await m_storage.setString(ServerConfigPrefs::abTestLock(key), QStringLiteral("1"));
    if (!self)
        co_return;
    notifyUi();
}

// Removes the variant from memory and storage and then the lock, after which getVariant gives the
// control default until a fetch assigns the key again.
QCoro::Task<void> AbTestService::clearOverride(QString key)
{
    QPointer<AbTestService> self(this);
    m_variants.remove(key);
    co_await m_storage.remove(ServerConfigPrefs::abTestVariant(key));
    if (!self)
        co_return;
    co_await m_storage.remove(ServerConfigPrefs::abTestLock(key));
    if (!self)
        co_return;
    notifyUi();
}

// Tells a variant that was really assigned or overridden from the control default, which
// getVariant returns in the same form.
bool AbTestService::hasResolvedVariant(const QString &key) const
{
    // The lock counts only together with a stored variant, which the last test covers.
    return m_variants.contains(key) || m_storage.containsKey(ServerConfigPrefs::abTestVariant(key));
}

void AbTestService::trackExposure(const QString &key)
{
    // Resolved once, so the report and the signal carry the same variant; for an unassigned key
    // that is the control default.
    const QString variant = getVariant(key);
    ReportPointUtils::onEvent(QStringLiteral("abtest_exposure"),
                              {{QStringLiteral("experiment"), key}, {QStringLiteral("variant"), variant}});
    Q_EMIT exposureTracked(key, variant);
}

void AbTestService::notifyUi()
{
    EventBus::bus().emit(Events::abtestUpdated);
}
#include "moc_ab_test_service.cpp"
