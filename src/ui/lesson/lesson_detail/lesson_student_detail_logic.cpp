/*
 * Holds the editable state behind one student's sheet and works out what it shows and returns.
 * start() launches two independent reads; each writes its figures into the members when its reply
 * comes and emits changed(), the cue to read the getters again. Edits go to the copied record or
 * to the members beside it and announce themselves the same way. confirm() then writes the
 * composed reason into the copy and builds the result map from it.
 */
#include "ui/lesson/lesson_detail/lesson_student_detail_logic.h"

#include "core/app/clock.h"
#include "core/bean/member/subscription_values.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/hour_text.h"
#include "core/util/lesson_hour_format.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include <QPointer>
#include <exception>

namespace {
// Stored reason values, not display texts: they are compared with the record's reason, so they
// must stay the same in every interface language.
const QString studentDetailLogicLeave = QStringLiteral("请假");
const QString studentDetailLogicAbsent = QStringLiteral("旷课");
const QString studentDetailLogicOther = QStringLiteral("其他");

// A missing, null or text value gives none instead of 0, so total() and process() can fall back on
// the record.
std::optional<double> numberOf(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// Both parameters are taken by value because the coroutine outlives the call that starts it; the
// shared reply lets the caller read the result after the request has ended.
QCoro::Task<void> fetchStat(QString memberId, std::shared_ptr<std::optional<QJsonObject>> reply)
{
    RequestClient::PostOptions post;
    post.data = QJsonObject{{QStringLiteral("memberId"), memberId}};
    QString path = LessonStudentDetailLogic::statPath;
    *reply = co_await RequestClient::instance().post<QJsonObject>(std::move(path), std::move(post));
}
} // namespace

// The order matters: initReasonFromStudent() takes the first chip for a stored leave and the last
// for other texts, and composedReason() falls back on the last.
QList<LessonStudentDetailLogic::ReasonChip> LessonStudentDetailLogic::reasonChips()
{
    const auto texts = L();
    return {{QStringLiteral("😷"), texts->reasonSickLeave(), studentDetailLogicLeave},
            {QStringLiteral("💼"), texts->reasonWorkTemporary(), studentDetailLogicLeave},
            {QStringLiteral("👤"), texts->reasonPersonal(), studentDetailLogicLeave},
            {QStringLiteral("🌧"), texts->reasonWeather(), studentDetailLogicOther},
            {QStringLiteral("📝"), texts->reasonOtherLabel(), studentDetailLogicOther}};
}

// Hours or a billing type absent from the record start as 0. The clock is kept by reference, so it
// must outlive this object.
LessonStudentDetailLogic::LessonStudentDetailLogic(LessonMemberStateEntity student, bool isFinish,
                                                   qint64 lessonStartMs, const Clock &clock,
                                                   QObject *parent)
    : QObject(parent)
    , m_student(std::move(student))
    , m_isFinish(isFinish)
    , m_lessonStartMs(lessonStartMs)
    , m_clock(clock)
    , m_deductHours(m_student.reduceHour.value_or(0))
    , m_billingType(m_student.billingType.value_or(0))
    , m_hoursText(HourText::withFraction(m_deductHours))
{
    initReasonFromStudent();
}

void LessonStudentDetailLogic::start()
{
    fetchLatestStat();
    // A finished lesson loads no plan, so limitReached() stays false and the billing type starts
    // from the record.
    if (!m_isFinish)
        fetchActiveSubscription();
}

void LessonStudentDetailLogic::initReasonFromStudent()
{
    const QString reason = m_student.reason.value_or(QString());
    if (reason.isEmpty())
        return;
    const QList<ReasonChip> chips = reasonChips();
    if (reason == studentDetailLogicLeave) {
        // Three chips store the same leave value, so a reason saved from the second or third comes
        // back as the first.
        m_selectedReasonLabel = chips.first().label;
        return;
    }
    // "旷课" has no chip of its own: it comes back through the remark.
    m_selectedReasonLabel = chips.last().label;
    // A stored "旷课" selects the last chip with "旷课" as remark, and composedReason() returns it
    // unchanged; the bare "other" value leaves the remark empty.
    if (reason != studentDetailLogicOther)
        m_remark = reason;
}

std::optional<double> LessonStudentDetailLogic::total() const
{
    // Each figure falls back by itself, so a reply with only one of them still leaves the other
    // from the record.
    return m_latestTotal ? m_latestTotal : m_student.total;
}

std::optional<double> LessonStudentDetailLogic::process() const
{
    return m_latestProcess ? m_latestProcess : m_student.process;
}

std::optional<double> LessonStudentDetailLogic::remaining() const
{
    const std::optional<double> all = total();
    const std::optional<double> done = process();
    // With 20 hours in total and 5 done, 15 remain; deducting 2 makes remainingAfter() 13. Neither
    // result is held at 0.
    return all && done ? std::optional(*all - *done) : std::nullopt;
}

std::optional<double> LessonStudentDetailLogic::remainingAfter() const
{
    const std::optional<double> left = remaining();
    return left ? std::optional(*left - m_deductHours) : std::nullopt;
}

QString LessonStudentDetailLogic::fmt(std::optional<double> hours) const
{
    return m_statLoading || !hours ? QStringLiteral("--") : HourText::withFraction(*hours);
}

std::optional<qint64> LessonStudentDetailLogic::daysUntilEnd() const
{
    const QString end = m_activeSub ? m_activeSub->endDate.value_or(QString()) : QString();
    if (end.size() < 10)
        return std::nullopt;
    // Only the first ten characters are read, so a time after the date does no harm.
    const QDate day = QDate::fromString(end.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    // Counts calendar days in local time: 0 on the end date itself, negative once it has passed.
    return m_clock.now().toLocalTime().date().daysTo(day);
}

QString LessonStudentDetailLogic::shortEndDate() const
{
    return LessonHourFormat::shortDate(m_activeSub ? m_activeSub->endDate : std::nullopt);
}

void LessonStudentDetailLogic::tapReasonChip(const QString &label)
{
    if (m_selectedReasonLabel == label)
        m_selectedReasonLabel.reset();
    else
        m_selectedReasonLabel = label;
    Q_EMIT changed();
}

void LessonStudentDetailLogic::setRemark(const QString &text)
{
    m_remark = text.left(remarkMaxLength);
    Q_EMIT changed();
}

void LessonStudentDetailLogic::typeHours(const QString &text)
{
    m_hoursText = text;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that is no number, such as an emptied field, counts as 0 hours. The text itself is kept
    // as typed, and hoursTextChanged is not emitted, so the field is not rewritten during typing.
    m_deductHours = ok ? value : 0;
    Q_EMIT changed();
}

bool LessonStudentDetailLogic::changeHours(double value)
{
    // A refused value leaves hours and text untouched; without an overlay only the toast is
    // dropped.
    if (value < 0) {
        if (auto *overlay = LoadingOverlay::find())
            overlay->showToast(L()->lessonMinZero());
        return false;
    }
    m_deductHours = value;
    m_hoursText = HourText::withFraction(value);
    Q_EMIT hoursTextChanged(m_hoursText);
    Q_EMIT changed();
    return true;
}

void LessonStudentDetailLogic::chooseBilling(int value)
{
    // The subscription cannot pay once its limit is reached.
    if (value == 1 && limitReached())
        return;
    if (value == m_billingType)
        return;
    m_billingType = value;
    Q_EMIT changed();
}

void LessonStudentDetailLogic::setSignState(bool signedIn)
{
    if (m_student.state == signedIn)
        return;
    m_student.state = signedIn;
    Q_EMIT changed();
}

QString LessonStudentDetailLogic::composedReason() const
{
    if (!m_selectedReasonLabel)
        return {};
    const QList<ReasonChip> chips = reasonChips();
    // Labels depend on the language, so a label chosen before a language switch may match no chip;
    // the last one then stands in.
    auto chip = std::find_if(chips.cbegin(), chips.cend(),
                             [this](const ReasonChip &c) { return c.label == *m_selectedReasonLabel; });
    const ReasonChip &picked = chip == chips.cend() ? chips.last() : *chip;
    const QString trimmed = m_remark.trimmed();
    // The remark replaces the value only for the weather and other chips; a leave chip ignores it.
    if (picked.value == studentDetailLogicOther && !trimmed.isEmpty())
        return trimmed;
    return picked.value;
}

QVariantMap LessonStudentDetailLogic::confirm()
{
    // Only an absence in a finished lesson keeps a reason. With no chip selected it is an empty
    // text, whereas the other cases send a null value.
    if (m_isFinish && !m_student.state)
        m_student.reason = composedReason();
    else
        m_student.reason.reset();
    return {{QStringLiteral("operation"), 1},
            {QStringLiteral("shouldUpdateDeductedHours"), m_billingType != 1},
            {QStringLiteral("deductedHours"), m_deductHours},
            {QStringLiteral("signState"), m_student.state},
            {QStringLiteral("reason"), m_student.reason ? QVariant(*m_student.reason) : QVariant()}};
}

std::optional<Member> LessonStudentDetailLogic::profileMember(const QColor &fallback) const
{
    if (!m_student.memberId || m_student.memberId->isEmpty())
        return std::nullopt;
    Member member(m_student.name.value_or(QString()));
    member.id = m_student.memberId;
    member.color = LessonDetailLogic::colorFromText(m_student.color).value_or(fallback);
    return member;
}

QCoro::Task<void> LessonStudentDetailLogic::fetchLatestStat()
{
    // The object may be destroyed while the request runs, so members are touched after the wait
    // only if this pointer still holds.
    QPointer<LessonStudentDetailLogic> self(this);
    if (m_student.memberId) {
        auto reply = std::make_shared<std::optional<QJsonObject>>();
        const QString memberId = *m_student.memberId;
        PageRequest::Action action = [memberId, reply] { return fetchStat(memberId, reply); };
        PageRequest::Options options{.showLoading = false};
        co_await PageRequest::request(std::move(action), std::move(options));
        if (!self)
            co_return;
        // Without a reply the record's figures stay in use.
        if (*reply) {
            m_latestTotal = numberOf((*reply)->value(u"total"));
            m_latestProcess = numberOf((*reply)->value(u"process"));
        }
    }
    // Reached also without a member id or a reply; otherwise fmt() would show "--" for good.
    m_statLoading = false;
    Q_EMIT changed();
}

QCoro::Task<void> LessonStudentDetailLogic::fetchActiveSubscription()
{
    if (!m_student.memberId)
        co_return;
    QPointer<LessonStudentDetailLogic> self(this);
    RequestClient::GetOptions get;
    get.queryParameters = {{QStringLiteral("memberId"), *m_student.memberId},
                           {QStringLiteral("lessonStartTime"), QString::number(m_lessonStartMs)}};
    // Every failure counts as handled: without a plan the sheet simply offers none.
    get.onError = [](const ApiException &) {};
    QString path = activeSubscriptionPath;
    const std::optional<QJsonObject> reply =
        co_await RequestClient::instance().get<QJsonObject>(std::move(path), std::move(get));
    if (!self || !reply)
        co_return;
    try {
        ActiveSubscription plan = ActiveSubscription::fromJson(*reply);
        // The plan's arrival replaces the current billing type: an active plan below its limit
        // gives 1, an active one at its limit gives 0. The flags are read before the plan is moved
        // away.
        m_billingType = plan.active && !plan.limitReached ? 1 : 0;
        m_activeSub = std::move(plan);
    } catch (const std::exception &) {
        // Parsing throws before any member is assigned, so an unreadable plan leaves the billing
        // type as it was.
        co_return;
    }
    Q_EMIT changed();
}
#include "moc_lesson_student_detail_logic.cpp"
