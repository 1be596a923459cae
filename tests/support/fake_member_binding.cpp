// The hour reconciliation and the WeChat binding of FakeMemberApi.
#include "fake_member_api.h"

#include "core/app/deployment_settings.h"

#include <QUrl>
#include <QUrlQuery>
#include <cmath>

namespace {
// Eight letters and digits from a counter, so codes are deterministic and distinct.
QString fakeBindingCode(int serial)
{
    // Thirty-two characters: I, O, 0 and 1 are left out because they are easily confused when read
    // or typed.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code;
    // Unsigned arithmetic wraps modulo 2^32, so a large serial is well defined here. Serial 1
    // starts at 2654435761, whose remainder by 32 is 17, so its code begins with T.
    quint32 value = quint32(serial) * 2654435761u;
    for (int i = 0; i < 8; ++i) {
        code.append(alphabet.at(int(value % quint32(alphabet.size()))));
        // Dropping one base-32 digit per round would leave a 32-bit value at zero after seven
        // rounds and make the last character a constant A. Adding the serial and the round number
        // keeps it moving: for serial 1 the second value is 82951117 + 7919 + 0 = 82959036,
        // remainder 28, which gives 6.
        value = value / quint32(alphabet.size()) + quint32(serial) * 7919u + quint32(i);
    }
    return code;
}
} // namespace

// The handlers capture this, so the fake has to stay alive for as long as the service can call
// them.
void FakeMemberApi::installBinding()
{
    const QString post = QStringLiteral("POST");
    const QString get = QStringLiteral("GET");
    install(QStringLiteral("member/previewLessonHourReconciliation"), post,
            [this](const Request &r) { return previewReply(r); });
    install(QStringLiteral("member/reconcileLessonHours"), post, [this](const Request &r) { return reconcileReply(r); });
    install(QStringLiteral("invite/generate"), get, [this](const Request &r) { return inviteCodeReply(r); });
    install(QStringLiteral("invite/generateUrlLink"), get, [this](const Request &r) { return inviteLinkReply(r); });
    install(QStringLiteral("member/unbindWechat"), post, [this](const Request &r) { return unbindReply(r); });
}

bool FakeMemberApi::hasSummaryMismatch(const Student &student)
{
    // An unset summary falls back to the student's own number and so counts as equal. The
    // tolerance absorbs rounding noise in doubles: a summary of 12 against a total of 10 is a
    // mismatch, a difference of 1e-9 is not.
    return std::abs(student.summaryTotal.value_or(student.total) - student.total) >= 1e-6
        || std::abs(student.summaryProcess.value_or(student.process) - student.process) >= 1e-6;
}

QJsonObject FakeMemberApi::reconciliationItem(const Student &student)
{
    // "Before" is the summary and "after" is the student's own numbers. With summaryTotal 12,
    // total 10, process 4 and no summaryProcess, the remaining hours go from 8 to 6.
    const double beforeTotal = student.summaryTotal.value_or(student.total);
    const double beforeProcess = student.summaryProcess.value_or(student.process);
    return {{QStringLiteral("memberId"), student.id},
            {QStringLiteral("memberName"), student.name},
            {QStringLiteral("beforeTotal"), beforeTotal},
            {QStringLiteral("beforeProcess"), beforeProcess},
            {QStringLiteral("beforeRemaining"), hundredths(beforeTotal - beforeProcess)},
            {QStringLiteral("afterTotal"), student.total},
            {QStringLiteral("afterProcess"), student.process},
            {QStringLiteral("afterRemaining"), hundredths(student.total - student.process)}};
}

// Two counts come from the array sizes and cannot drift from the lists. The corrected count is
// passed in, because a preview finds mismatches without fixing them.
TestService::Reply FakeMemberApi::reconciliationReply(const QJsonArray &checked, const QJsonArray &mismatches,
                                                      int corrected)
{
    return TestService::envelope(QJsonObject{{QStringLiteral("checkedCount"), checked.size()},
                                             {QStringLiteral("mismatchCount"), mismatches.size()},
                                             {QStringLiteral("correctedCount"), corrected},
                                             {QStringLiteral("mismatches"), mismatches},
                                             {QStringLiteral("checkedItems"), checked}});
}

// Goes through all students whatever the request says, and leaves their summaries as they are, so
// repeated previews agree.
TestService::Reply FakeMemberApi::previewReply(const Request &) const
{
    QJsonArray checked;
    QJsonArray mismatches;
    for (const Student &student : m_students) {
        checked.append(reconciliationItem(student));
        if (hasSummaryMismatch(student))
            mismatches.append(reconciliationItem(student));
    }
    return reconciliationReply(checked, mismatches, 0);
}

TestService::Reply FakeMemberApi::reconcileReply(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    QStringList ids;
    // A string memberId wins over memberIds when both are sent. An empty memberIds array is
    // accepted and answers with zero counts.
    if (body.value(u"memberId").isString()) {
        ids.append(body.value(u"memberId").toString());
    } else if (body.value(u"memberIds").isArray()) {
        for (const QJsonValue &id : body.value(u"memberIds").toArray())
            ids.append(id.toString());
    } else {
        return TestService::failure(1, QStringLiteral("缺少学员"));
    }
    QJsonArray checked;
    QJsonArray mismatches;
    int corrected = 0;
    for (const QString &id : std::as_const(ids)) {
        // Unknown ids are skipped without an error, so checkedCount can be lower than the number
        // of ids sent.
        Student *found = student(id);
        if (!found)
            continue;
        // Built before the summaries are reset below; afterwards the "before" values would already
        // equal the "after" ones.
        const QJsonObject item = reconciliationItem(*found);
        checked.append(item);
        if (hasSummaryMismatch(*found)) {
            mismatches.append(item);
            // With the summaries gone, value_or falls back to the student's own numbers and the
            // mismatch disappears. An id sent twice is therefore checked twice but corrected once.
            found->summaryTotal.reset();
            found->summaryProcess.reset();
            ++corrected;
        }
    }
    return reconciliationReply(checked, mismatches, corrected);
}

TestService::Reply FakeMemberApi::inviteCodeReply(const Request &request)
{
    const QString id = request.query.queryItemValue(QStringLiteral("memberId"));
    if (!student(id))
        return TestService::failure(1, QStringLiteral("学员不存在"));
    // The counter is shared with inviteLinkReply, so a code and a link are never made from the
    // same serial.
    const QString code = fakeBindingCode(m_nextInvite++);
    // A newer code replaces the member's earlier one in the map.
    m_inviteCodes.insert(id, code);
    if (!m_inviteCodeAsUrl)
        return TestService::envelope(code);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(DeploymentSettings::webHost());
    url.setPath(QStringLiteral("/invite"));
    url.setQuery(QUrlQuery{{QStringLiteral("code"), code}});
    return TestService::envelope(url.toString());
}

TestService::Reply FakeMemberApi::inviteLinkReply(const Request &request)
{
    const QString id = request.query.queryItemValue(QStringLiteral("memberId"));
    if (!student(id))
        return TestService::failure(1, QStringLiteral("学员不存在"));
    const QStringList hosts = DeploymentSettings::wechatUrlLinkHosts();
    const int serial = m_nextInvite++;
    // The serial also picks the host, so successive links rotate through the list: with two hosts,
    // serial 3 takes the second. The list must not be empty.
    return TestService::envelope(QStringLiteral("https://%1/%2").arg(hosts.at(serial % hosts.size()),
                                                                    fakeBindingCode(serial)));
}

TestService::Reply FakeMemberApi::unbindReply(const Request &request)
{
    Student *found = student(request.json().toObject().value(u"memberId").toString());
    if (!found)
        return TestService::failure(1, QStringLiteral("学员不存在"));
    // Unbinding a student who is not bound succeeds as well; only an unknown id fails.
    found->bound = false;
    return TestService::envelope(true);
}
