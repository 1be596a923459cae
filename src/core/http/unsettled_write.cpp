/*
 * Turns a write with a lost answer into JSON and back, and judges what a later answer says about
 * it. The JSON goes into the account's store file, so a write can be asked about again after a
 * restart. The verdict comes from the status, the envelope and the key the answer names; whatever
 * proves nothing leaves the write pending. The link to the running action and the settled answer
 * are not stored, so a write read back has neither.
 */
#include "core/http/unsettled_write.h"

#include "core/http/api_exception.h"
#include "core/http/api_response.h"
#include "core/http/request_client.h"
#include "core/json/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject UnsettledWrite::toJson() const
{
    // Indexed by the value of Via, so the order here must match the enum: Via::upload is 2 and
    // gives "upload".
    static const char *const vias[] = {"shared", "direct", "upload"};
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("method"), QString::fromLatin1(method)},
            {QStringLiteral("path"), path},
            {QStringLiteral("body"), QString::fromLatin1(body.toBase64())},
            {QStringLiteral("contentType"), QString::fromLatin1(contentType)},
            {QStringLiteral("upload"), upload},
            {QStringLiteral("via"), QString::fromLatin1(vias[int(via)])},
            {QStringLiteral("records"), QJsonArray::fromStringList(records)},
            {QStringLiteral("label"), label},
            {QStringLiteral("sentAt"), QString::number(sentAtMs)},
            {QStringLiteral("honoured"), honoured}};
}

std::optional<UnsettledWrite> UnsettledWrite::fromJson(const QJsonObject &json)
{
    UnsettledWrite write;
    write.key = json.value(u"key").toString().toLatin1();
    write.method = json.value(u"method").toString().toLatin1();
    write.path = json.value(u"path").toString();
    const QString via = json.value(u"via").toString();
    write.via = via == u"direct" ? Via::direct : via == u"upload" ? Via::upload : Via::shared;
    // Strict decoding: by default Qt skips characters that are not Base64, and a damaged body
    // would then be sent again with other content under the same key.
    auto body = QByteArray::fromBase64Encoding(json.value(u"body").toString().toLatin1(),
                                               QByteArray::AbortOnBase64DecodingErrors);
    bool sentAtRead = false;
    write.sentAtMs = json.value(u"sentAt").toString().toLongLong(&sentAtRead);
    // The choice above falls back to shared for an unknown via, so the text itself is tested here
    // and such an entry is refused.
    if (write.key.isEmpty() || write.method.isEmpty() || write.path.isEmpty() || !body || !sentAtRead
        || (via != u"shared" && via != u"direct" && via != u"upload"))
        return std::nullopt;
    write.body = *body;
    write.contentType = json.value(u"contentType").toString().toLatin1();
    write.upload = json.value(u"upload").toObject();
    for (const QJsonValue &record : json.value(u"records").toArray())
        write.records.append(record.toString());
    write.honoured = json.value(u"honoured").toBool();
    write.label = json.value(u"label").toString();
    return write;
}

// Leaves sentAtMs at 0, which UnsettledWrites::add replaces with the current time.
UnsettledWrite UnsettledWrite::lost(const WriteKeys::Ticket &ticket, QString path, QStringList records)
{
    UnsettledWrite write;
    write.key = ticket.key;
    write.action = ticket.action;
    write.path = std::move(path);
    write.records = std::move(records);
    // The action may already have ended; the label then stays empty.
    if (const std::shared_ptr<WriteAction::State> action = ticket.action.lock())
        write.label = action->label;
    return write;
}

namespace {
// The service's envelope: a JSON object whose code is a number. Its replies always give the code
// so; a code as text comes from something else.
std::optional<std::pair<qint64, QJsonObject>> writeVerdictEnvelope(const QByteArray &body)
{
    // A body cut short, such as {"code":0 without its closing brace, fails to parse and so never
    // counts as applied.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue code = document.object().value(u"code");
    if (!JsonRead::isInteger(code))
        return std::nullopt;
    return std::pair{code.toInteger(), document.object()};
}
} // namespace

bool WriteVerdict::isEnvelope(const QByteArray &body)
{
    return writeVerdictEnvelope(body).has_value();
}

WriteVerdict WriteVerdict::of(int httpStatus, const QByteArray &body, const QByteArray &sentKey,
                              const QByteArray &answerKey, bool keysHonoured)
{
    // 422: the key is tied to another request, which says nothing of this write.
    if (httpStatus == 0 || httpStatus == 422)
        return {};
    const auto envelope = writeVerdictEnvelope(body);
    // A cached copy or a gateway's envelope names no key, or another.
    if (!envelope || (keysHonoured && answerKey != sentKey))
        return {};
    const auto &[code, object] = *envelope;
    // Code 0 under another status, say 500, contradicts itself and yields the default verdict:
    // later, with serviceWord false.
    if (code == 0)
        return httpStatus == 200 ? WriteVerdict{Kind::applied, {}, true, object.value(u"data")} : WriteVerdict{};
    // Later makes finishAs return false, so the write stays kept and is asked about again.
    if (ApiException(code, QString()).isAuthenticationFailure())
        return {Kind::later, {}, true};
    return {Kind::refused, JsonRead::toText(object.value(u"msg")).value_or(QString()), true};
}
