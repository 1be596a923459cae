#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"

#include "core/bean/member/member_hour_update.h"
#include "core/bean/member/refresh_member.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_description.h"
#include "core/http/write_records.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/hour_number.h"
#include "core/util/payment_record_amount.h"

#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
const QList<int> editLessonHourStartChoices{5, 10, 20, 50};

// The record is on the service: the student's hours moved, and the month's income with them.
void editLessonHourTellSaved(const SharedMember &member)
{
    if (!member || !member->id)
        return;
    const QList<MemberHourUpdate> updates{{*member->id, member->total, member->process}};
    EventBus::bus().emit(Events::lessonMemberHoursUpdated, QVariant::fromValue(updates));
}

// A typed real: 5, 5. and .5 read; a lone point, signs and anything else do not.
std::optional<double> editLessonHourReal(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QCoro::Task<void> editLessonHourPostStat(QString memberId, SharedMember member, std::shared_ptr<bool> applied,
                                         std::shared_ptr<const int> submitsSent)
{
    const int submitsBefore = *submitsSent;
    RequestClient::PostOptions post;
    post.data = QJsonObject{{QStringLiteral("memberId"), memberId}};
    QString path = EditLessonHourLogic::statPath;
    const std::optional<QJsonObject> reply =
        co_await RequestClient::instance().post<QJsonObject>(std::move(path), std::move(post));
    if (!reply || *submitsSent != submitsBefore)
        co_return;
    // A figure that is there but is no number fails the call; total may already be taken.
    for (const auto &[key, target] : {std::pair{u"total", &member->total}, std::pair{u"process", &member->process}}) {
        const QJsonValue value = reply->value(QStringView(key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isDouble())
            throw ApiException(-1, ApiException::unknownException());
        *target = value.toDouble();
    }
    *applied = true;
}

QCoro::Task<void> editLessonHourSubmit(QByteArray body, std::shared_ptr<bool> saved)
{
    RequestClient::PostOptions post;
    post.jsonText = std::move(body);
    QString path = EditLessonHourLogic::submitPath;
    const std::optional<QJsonValue> reply =
        co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(post));
    *saved = reply && !reply->isNull() && !reply->isUndefined();
}
} // namespace

EditLessonHourLogic::EditLessonHourLogic(QObject *parent)
    : QObject(parent)
{
    connect(&m_write, &FormWrite::unsettledChanged, this, &EditLessonHourLogic::confirmingChanged);
    connect(&m_write, &FormWrite::settled, this,
            [this](UnsettledWrites::Outcome outcome, const QString &) { followSettlement(outcome); });
}

void EditLessonHourLogic::followSettlement(UnsettledWrites::Outcome outcome)
{
    // Told before the screens hear of it (writeSettled), which then read the figures.
    if (outcome == UnsettledWrites::Outcome::refused) {
        // Not made: the form stays with what was typed, the app's notice giving the reason, and
        // the same form confirmed again is a new submit.
        m_unconfirmed.reset();
        m_notFoundYet.reset();
        return;
    }
    if (outcome != UnsettledWrites::Outcome::applied)
        return;
    if (m_notFoundYet && !m_unconfirmed)
        m_unconfirmed = std::exchange(m_notFoundYet, std::nullopt);
    if (m_unconfirmed)
        m_unconfirmed->applied = true;
}

EditLessonHourLogic::~EditLessonHourLogic() = default;

void EditLessonHourLogic::onInit(const QVariant &argument)
{
    if (argument.canConvert<SharedMember>())
        m_member = argument.value<SharedMember>();
    else if (argument.canConvert<Member>())
        m_member = std::make_shared<Member>(argument.value<Member>());
    m_hoursText = formatNumber(10);
    m_amountText = QStringLiteral("2000");
    fetchLatestStat();
    fetchQuickHourOptions();
    QPointer<EditLessonHourLogic> self(this);
    m_subscriptions.on(Events::refreshMember, [self](const QVariant &payload) {
        if (!self || !payload.canConvert<RefreshMember>())
            return;
        const Member changed = payload.value<RefreshMember>().member;
        // Another student's change is not this screen's.
        if (self->m_member && self->m_member->id != changed.id)
            return;
        if (self->m_member)
            *self->m_member = changed;
        else
            self->m_member = std::make_shared<Member>(changed);
        Q_EMIT self->refreshRequested();
    });
    // A submit of unknown outcome settled by the app: the service's figures say what it did.
    m_subscriptions.on(Events::writeSettled, [self](const QVariant &payload) {
        if (!self || !self->m_member || !self->m_member->id
            || !WriteRecords::settledTouches(payload, QStringLiteral("member:") + *self->m_member->id))
            return;
        // Not found when read back, then landed: the form closes as after its save.
        if (self->m_notFoundYet && !self->m_unconfirmed)
            self->m_unconfirmed = std::exchange(self->m_notFoundYet, std::nullopt);
        // A read already running may have been sent before the landing: read once more after it.
        if (self->m_checking) {
            self->m_checkAgain = true;
            return;
        }
        if (self->m_unconfirmed)
            self->settleUnconfirmed();
        else
            self->fetchLatestStat();
    });
}

void EditLessonHourLogic::onClose()
{
    m_subscriptions.clear();
}

void EditLessonHourLogic::onSwitchTab(int index)
{
    if (index != 0 && index != 1)
        return;
    m_tabIndex = index;
    Q_EMIT refreshRequested();
}

QStringList EditLessonHourLogic::tabTitles() const
{
    const auto texts = L();
    return {texts->statRenew(), texts->statRefund()};
}

QString EditLessonHourLogic::modeWord() const
{
    return tabTitles().at(m_tabIndex);
}

QString EditLessonHourLogic::formatNumber(double value)
{
    return HourNumber::formatNumber(value);
}

void EditLessonHourLogic::toast(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showToast(text);
}

bool EditLessonHourLogic::syncLessonHourFromInput(bool showError)
{
    const QString text = m_hoursText.trimmed();
    const auto texts = L();
    if (text.isEmpty()) {
        if (showError)
            toast(texts->lessonHourInputRequired(modeWord()));
        return false;
    }
    const std::optional<double> hours = editLessonHourReal(text);
    if (hours && *hours > 0 && *hours <= maxHours) {
        m_lessonHour = *hours;
        recalculateSinglePrice();
        return true;
    }
    if (showError)
        toast(hours && *hours > maxHours ? texts->lessonHourRenewMax() : texts->lessonHourRefundMin());
    return false;
}

bool EditLessonHourLogic::checkAmount(bool showError) const
{
    if (m_amountText.isEmpty() || PaymentRecordAmount::isValidInput(m_amountText))
        return true;
    if (showError)
        toast(L()->payRenewAmountInvalid());
    return false;
}

void EditLessonHourLogic::recalculateSinglePrice()
{
    bool ok = false;
    double amount = m_amountText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        amount = 0;
    m_singlePrice = m_lessonHour > 0 ? amount / m_lessonHour : 0;
}

void EditLessonHourLogic::addLessonHour()
{
    if (m_lessonHour >= maxHours) {
        toast(L()->lessonHourRenewMax());
        return;
    }
    m_lessonHour = HourNumber::roundHundredths(m_lessonHour + 1);
    m_hoursText = formatNumber(m_lessonHour);
    recalculateSinglePrice();
    Q_EMIT refreshRequested();
}

void EditLessonHourLogic::reduceLessonHour()
{
    if (m_lessonHour <= 1) {
        toast(L()->lessonHourRefundMin());
        return;
    }
    m_lessonHour = HourNumber::roundHundredths(m_lessonHour - 1);
    m_hoursText = formatNumber(m_lessonHour);
    recalculateSinglePrice();
    Q_EMIT refreshRequested();
}

void EditLessonHourLogic::chooseQuickHour(int hours)
{
    m_lessonHour = hours;
    m_hoursText = QString::number(hours);
    onRefresh();
}

double EditLessonHourLogic::getExceptLessonHour() const
{
    const double total = m_member ? m_member->total : 0;
    const double process = m_member ? m_member->process : 0;
    return HourNumber::roundHundredths(total + (isRefund() ? -m_lessonHour : m_lessonHour) - process);
}

void EditLessonHourLogic::onRefresh()
{
    syncLessonHourFromInput(false);
    Q_EMIT refreshRequested();
}

QByteArray EditLessonHourLogic::submitBody(double signedHours, const QString &price,
                                           const std::optional<QString> &memberId, const QString &remark)
{
    nlohmann::ordered_json body;
    body["lessonHour"] = signedHours;
    body["price"] = price.toStdString();
    body["memberId"] = memberId ? nlohmann::ordered_json(memberId->toStdString()) : nlohmann::ordered_json(nullptr);
    body["remark"] = remark.toStdString();
    return QByteArray::fromStdString(body.dump());
}

QCoro::Task<void> EditLessonHourLogic::addPaymentRecord()
{
    QPointer<EditLessonHourLogic> self(this);
    if (m_saved)
        co_return;
    // The figures are being read back: this press is not sent, and says why.
    if (m_checking) {
        toast(L()->errorOutcomeChecking());
        co_return;
    }
    if (!syncLessonHourFromInput(true) || !checkAmount(true))
        co_return;
    const double hours = isRefund() ? -m_lessonHour : m_lessonHour;
    const QString price = m_amountText.isEmpty() ? QStringLiteral("0") : m_amountText;
    const SharedMember member = m_member;
    QByteArray body = submitBody(hours, price, member ? member->id : std::nullopt, m_remarkText);
    // Other hours now could be a second payment, should the first land.
    if (m_write.unsettledOtherThan(body)) {
        toast(L()->writeStillConfirming());
        co_return;
    }
    // This very change, sent from this student's form opened before, is being confirmed: it is
    // that write, so this form says 确认中… and follows it as its own.
    if (m_write.followSame(submitPath, body)) {
        m_unconfirmed = Unconfirmed{member ? member->total : 0, hours, isRefund()};
        co_return;
    }
    if (m_unconfirmed) {
        co_await settleUnconfirmed();
        co_return;
    }
    m_notFoundYet.reset();
    const bool refund = isRefund();
    const double totalBefore = member ? member->total : 0;
    auto saved = std::make_shared<bool>(false);
    auto unknown = std::make_shared<bool>(false);
    const std::shared_ptr<WriteAction::State> write = m_write.actionFor(body);
    // Said should its outcome never be known: renewal or refund, whose hours, and how much.
    const auto texts = L();
    // A fee left empty is sent as 0 and named nowhere.
    write->label = WriteDescription::words(modeWord(), {member ? member->name : QString(),
                                                        formatNumber(hours) + u' ' + texts->commonLessonHour(),
                                                        m_amountText.isEmpty() ? QString() : texts->lessonHourDialogAmountValue(price)});
    ++*m_submitsSent;
    PageRequest::Action action = [body, saved, write] {
        return WriteAction::within(write, [&] { return editLessonHourSubmit(body, saved); });
    };
    PageRequest::Options options;
    options.onError = [unknown](const ApiException &failure) {
        *unknown = failure.isOutcomeUnknown();
        return *unknown;
    };
    {
        const FormWrite::Sending sending = m_write.sending();
        co_await PageRequest::request(std::move(action), std::move(options));
    }
    if (*saved) {
        // Counted even when the screen has gone meanwhile: the opener holds the same record.
        if (member)
            member->total = HourNumber::roundHundredths(member->total + hours);
        editLessonHourTellSaved(member);
        toastSaved(refund);
        if (self) {
            self->m_saved = true;
            Q_EMIT self->closeRequested(QVariant::fromValue(member));
        }
        co_return;
    }
    if (!self || !*unknown || !member)
        co_return;
    m_unconfirmed = Unconfirmed{totalBefore, hours, refund};
    // Said at the limit, as on every page; the figures are read back without holding the
    // window, so a frozen service leaves the form usable.
    toast(L()->errorOutcomeUnconfirmed());
    co_await settleUnconfirmed(false);
}

QCoro::Task<bool> EditLessonHourLogic::settleUnconfirmed(bool showLoading)
{
    QPointer<EditLessonHourLogic> self(this);
    const SharedMember member = m_member;
    const Unconfirmed pending = *m_unconfirmed;
    m_checking = true;
    m_checkAgain = false;
    const bool read = co_await fetchLatestStat(showLoading);
    if (!self)
        co_return false;
    m_checking = false;
    // Refused meanwhile: not made, and the app's notice said so.
    if (!m_unconfirmed)
        co_return true;
    // The figures were read into the student: its bought hours tell whether the record is there,
    // unless the service said so meanwhile.
    const bool found = m_unconfirmed->applied
                       || (read && std::abs(member->total - (pending.totalBefore + pending.signedHours)) < 0.005);
    if (std::exchange(m_checkAgain, false) && !found) {
        auto again = settleUnconfirmed(showLoading);
        co_return co_await std::move(again);
    }
    if (!read && !found) {
        // Without a spinner the tutor has been told already.
        if (showLoading)
            toast(L()->errorOutcomeUnconfirmed());
        co_return false;
    }
    m_unconfirmed.reset();
    if (found) {
        // Made, but its figures could not be read: counted as a plain answer counts it.
        if (!read)
            member->total = HourNumber::roundHundredths(member->total + pending.signedHours);
        // Settled here: the app stops asking, so nothing more is said of it and the next
        // renewal of this student goes at once.
        m_write.foundApplied();
        editLessonHourTellSaved(member);
        toastSaved(pending.refund);
        m_saved = true;
        Q_EMIT closeRequested(QVariant::fromValue(member));
    } else {
        m_notFoundYet = pending;
        toast(L()->errorOutcomeNotFoundYet());
    }
    co_return true;
}

void EditLessonHourLogic::toastSaved(bool refund)
{
    const auto texts = L();
    toast(refund ? texts->lessonHourRefundSuccess() : texts->lessonHourRenewSuccess());
}

QList<int> EditLessonHourLogic::quickHourOptionsFrom(const QList<PaymentRecordEntity> &records)
{
    // Counts in order of first occurrence, so a stable sort keeps that order among equals.
    QList<std::pair<int, int>> counts;
    for (const PaymentRecordEntity &record : records) {
        if (!record.lessonHour || !(*record.lessonHour > 0) || *record.lessonHour > 1e9
            || std::trunc(*record.lessonHour) != *record.lessonHour)
            continue;
        const int hours = int(*record.lessonHour);
        auto found = std::find_if(counts.begin(), counts.end(), [hours](const auto &c) { return c.first == hours; });
        if (found == counts.end())
            counts.append({hours, 1});
        else
            ++found->second;
    }
    if (counts.isEmpty())
        return editLessonHourStartChoices;
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<int> options;
    for (const auto &count : counts) {
        if (options.size() == 4)
            break;
        options.append(count.first);
    }
    for (int start : editLessonHourStartChoices) {
        if (options.size() == 4)
            break;
        if (!options.contains(start))
            options.append(start);
    }
    std::sort(options.begin(), options.end());
    return options;
}

QCoro::Task<void> EditLessonHourLogic::fetchQuickHourOptions()
{
    if (!m_member || !m_member->id)
        co_return;
    QPointer<EditLessonHourLogic> self(this);
    RequestClient::GetOptions get;
    get.queryParameters = {{QStringLiteral("page"), QStringLiteral("1")},
                           {QStringLiteral("limit"), QStringLiteral("100")},
                           {QStringLiteral("memberId"), *m_member->id}};
    // Without past records the start choices simply stay.
    get.onError = [](const ApiException &) {};
    QString path = recordsPath;
    const std::optional<QJsonValue> reply = co_await RequestClient::instance().get<QJsonValue>(std::move(path), std::move(get));
    if (!self || !reply || !reply->isArray())
        co_return;
    QList<PaymentRecordEntity> records;
    for (const QJsonValue &item : reply->toArray()) {
        try {
            if (item.isObject())
                records.append(PaymentRecordEntity::fromJson(item.toObject()));
        } catch (const std::exception &) {
        }
    }
    const QList<int> options = quickHourOptionsFrom(records);
    if (options == editLessonHourStartChoices && self->m_quickHourOptions == options)
        co_return;
    self->m_quickHourOptions = options;
    Q_EMIT self->refreshRequested();
}

QCoro::Task<bool> EditLessonHourLogic::fetchLatestStat(bool showLoading)
{
    if (!m_member || !m_member->id)
        co_return false;
    QPointer<EditLessonHourLogic> self(this);
    const QString memberId = *m_member->id;
    const SharedMember member = m_member;
    auto applied = std::make_shared<bool>(false);
    std::shared_ptr<const int> submitsSent = m_submitsSent;
    PageRequest::Action action = [memberId, member, applied, submitsSent] {
        return editLessonHourPostStat(memberId, member, applied, submitsSent);
    };
    PageRequest::Options options{.showLoading = showLoading};
    // While a submit is unconfirmed the screen says so itself.
    if (m_unconfirmed)
        options.onError = [](const ApiException &failure) { return !failure.isAuthenticationFailure(); };
    co_await PageRequest::request(std::move(action), std::move(options));
    if (self && *applied)
        Q_EMIT self->refreshRequested();
    co_return *applied;
}
#include "moc_edit_lesson_hour_logic.cpp"
