/*
 * Holds the paged payment records of one student with their loading states, and sends price
 * changes and deletions to the server. onInit() stores the student and starts the first load;
 * after each change refreshRequested tells listeners to read the state again. Requests run through
 * PageRequest, whose action returns no value, so results come back through shared pointers. Every
 * coroutine that uses members after waiting first checks a QPointer to this object, and the two
 * loading ones also compare a generation number that each refresh raises, which drops outdated
 * replies.
 */
#include "ui/payment_record/payment_record_logic.h"

#include "core/bean/member/refresh_member.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/hour_number.h"
#include "core/util/payment_record_amount.h"

#include <QJsonArray>
#include <QPointer>
#include <cmath>
#include <exception>

namespace {
// The result goes into a slot shared with the caller. If the request throws, the assignment does
// not happen and the slot stays empty, which getRecords() reads as a failure.
QCoro::Task<void> paymentRecordFetch(QueryParameters query, std::shared_ptr<std::optional<QJsonValue>> reply)
{
    RequestClient::GetOptions get;
    get.queryParameters = std::move(query);
    QString path = PaymentRecordLogic::listPath;
    *reply = co_await RequestClient::instance().get<QJsonValue>(std::move(path), std::move(get));
}

// The flag becomes true only when a reply arrived and isSuccess() accepts it; after an exception
// it keeps the false the caller put there.
QCoro::Task<void> paymentRecordPost(QString path, QJsonObject body, std::shared_ptr<bool> done)
{
    RequestClient::PostOptions post;
    post.data = std::move(body);
    const std::optional<QJsonValue> reply =
        co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(post));
    *done = reply && JsonRead::isSuccess(*reply);
}
} // namespace

PaymentRecordLogic::PaymentRecordLogic(QObject *parent)
    : QObject(parent)
{
}

void PaymentRecordLogic::onInit(const QVariant &argument)
{
    // A SharedMember is shared with the opener, so a new total after a deletion is visible there
    // too. A plain Member is copied into an object of its own, and the change then gets out
    // through the refreshMember event. With any other argument the student is not set and the list
    // is requested without a memberId.
    if (argument.canConvert<SharedMember>())
        m_member = argument.value<SharedMember>();
    else if (argument.canConvert<Member>())
        m_member = std::make_shared<Member>(argument.value<Member>());
    onRefresh();
}

bool PaymentRecordLogic::isRefund(const PaymentRecordEntity &record)
{
    return record.lessonHour && *record.lessonHour < 0;
}

bool PaymentRecordLogic::isGift(const PaymentRecordEntity &record)
{
    // Hours without payment: 5 hours at price 0 or with no price are a gift, 5 hours at price 100
    // are not, and neither is a record with 0 hours. A negative price also counts as unpaid.
    return !isRefund(record) && !(record.price.value_or(0) > 0) && std::abs(record.lessonHour.value_or(0)) > 0;
}

// Returns a copy, so callers can go on using it after waiting, even if a refresh has replaced the
// list by then. A record without an id matches no text, not even an empty one.
std::optional<PaymentRecordEntity> PaymentRecordLogic::record(const QString &id) const
{
    for (const PaymentRecordEntity &item : m_records)
        if (item.id == id)
            return item;
    return std::nullopt;
}

QCoro::Task<std::optional<QList<PaymentRecordEntity>>> PaymentRecordLogic::getRecords(int page)
{
    QueryParameters query{{QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("limit"), QString::number(pageSize)}};
    // Without a student the id is left out of the query, which is how a null travels there.
    if (m_member && m_member->id)
        query.append({QStringLiteral("memberId"), *m_member->id});
    auto reply = std::make_shared<std::optional<QJsonValue>>();
    PageRequest::Action action = [query, reply] { return paymentRecordFetch(query, reply); };
    co_await PageRequest::request(std::move(action));
    // No reply is a failure and gives nothing, while a reply that is not an array gives an empty
    // list, which the callers treat as an empty page.
    if (!*reply)
        co_return std::nullopt;
    QList<PaymentRecordEntity> records;
    if (!(*reply)->isArray())
        co_return records;
    for (const QJsonValue &item : (*reply)->toArray()) {
        // A record that cannot be read is left out; the rest of the page shows.
        try {
            if (item.isObject())
                records.append(PaymentRecordEntity::fromJson(item.toObject()));
        } catch (const std::exception &) {
        }
    }
    co_return records;
}

QCoro::Task<void> PaymentRecordLogic::onRefresh()
{
    QPointer<PaymentRecordLogic> self(this);
    // Makes every load still under way outdated: if page 2 was requested under generation 3, this
    // sets 4 and that reply is ignored when it comes. Such a load no longer resets m_more, so that
    // is done here.
    const int generation = ++m_generation;
    m_page = 1;
    m_refreshing = true;
    m_more = More::idle;
    // Records already loaded stay visible during a refresh; only an empty list switches to the
    // loading state.
    if (m_records.isEmpty())
        m_listState = ListState::loading;
    Q_EMIT refreshRequested();
    const std::optional<QList<PaymentRecordEntity>> page = co_await getRecords(1);
    // The pointer has to be tested first, since m_generation can be read only while the object
    // exists.
    if (!self || generation != m_generation)
        co_return;
    m_refreshing = false;
    m_records = page.value_or(QList<PaymentRecordEntity>());
    m_listState = !page ? ListState::failed : m_records.isEmpty() ? ListState::empty : ListState::shown;
    Q_EMIT refreshRequested();
    if (page)
        Q_EMIT refreshed();
}

QCoro::Task<void> PaymentRecordLogic::onLoadMore()
{
    // Requiring a shown list keeps page 2 from being requested after a failed or empty first page.
    // More::failed is let through, so calling again is the retry.
    if (m_refreshing || m_more == More::loading || m_more == More::noMore || m_listState != ListState::shown)
        co_return;
    QPointer<PaymentRecordLogic> self(this);
    const int generation = m_generation;
    ++m_page;
    m_more = More::loading;
    Q_EMIT refreshRequested();
    const std::optional<QList<PaymentRecordEntity>> page = co_await getRecords(m_page);
    if (!self || generation != m_generation)
        co_return;
    if (!page) {
        // The page is still missing: the next try asks for it again.
        --m_page;
        m_more = More::failed;
    } else if (page->isEmpty()) {
        // Only an empty page marks the end; a page with fewer than pageSize records does not, so
        // one further request follows it.
        m_more = More::noMore;
    } else {
        m_records.append(*page);
        m_more = More::idle;
    }
    Q_EMIT refreshRequested();
}

QCoro::Task<bool> PaymentRecordLogic::updateRenewAmount(QString recordId, QString text)
{
    const std::optional<PaymentRecordEntity> found = record(recordId);
    const auto texts = L();
    LoadingOverlay *overlay = LoadingOverlay::find();
    // Stricter than isRefund(): a record with no hours is not a refund there, but its price cannot
    // be changed here.
    if (!found || !found->id || !found->lessonHour || *found->lessonHour < 0) {
        if (overlay)
            overlay->showError(texts->commonOperationFailedLater());
        co_return false;
    }
    if (!PaymentRecordAmount::isValidInput(text)) {
        if (overlay)
            overlay->showToast(texts->payRenewAmountInvalid());
        co_return false;
    }
    QPointer<PaymentRecordLogic> self(this);
    const double price = text.trimmed().toDouble();
    auto stored = std::make_shared<bool>(false);
    QJsonObject body{{QStringLiteral("id"), recordId}, {QStringLiteral("price"), price}};
    PageRequest::Action action = [body, stored] { return paymentRecordPost(updatePricePath, body, stored); };
    co_await PageRequest::request(std::move(action));
    if (!*stored || !self)
        co_return false;
    // Searched again by id, as the list may have been replaced while waiting; if the record is no
    // longer in it, nothing changes.
    for (PaymentRecordEntity &item : m_records)
        if (item.id == recordId)
            item.price = price;
    Q_EMIT refreshRequested();
    co_return true;
}

QCoro::Task<bool> PaymentRecordLogic::deleteRecord(QString recordId)
{
    const std::optional<PaymentRecordEntity> found = record(recordId);
    if (!found || !found->id)
        co_return false;
    QPointer<PaymentRecordLogic> self(this);
    // The student's record is the opener's: it follows even when this screen has gone.
    const SharedMember member = m_member;
    auto deleted = std::make_shared<bool>(false);
    QJsonObject body{{QStringLiteral("id"), recordId}};
    PageRequest::Action action = [body, deleted] { return paymentRecordPost(deletePath, body, deleted); };
    co_await PageRequest::request(std::move(action));
    if (!*deleted)
        co_return false;
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showSuccess(L()->commonDeleteSuccess());
    // Removes the record's hours from the total: 12.5 minus a renewal of 10 leaves 2.5, while
    // deleting a refund of -2.5 raises 12.5 to 15. Missing hours count as 0.
    if (member)
        member->total = HourNumber::roundHundredths(member->total - found->lessonHour.value_or(0));
    if (self) {
        m_records.removeIf([&recordId](const PaymentRecordEntity &item) { return item.id == recordId; });
        if (m_records.isEmpty())
            m_listState = ListState::empty;
        Q_EMIT refreshRequested();
    }
    // Sent last, when the total and the list are already up to date, and also when this object has
    // gone, because member is a local shared pointer.
    if (member)
        EventBus::bus().emit(Events::refreshMember, QVariant::fromValue(RefreshMember{*member}));
    co_return true;
}
#include "moc_payment_record_logic.cpp"
