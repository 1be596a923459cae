/*
 * Posts a multipart form, its fields first and then one file part, and hands back the data object
 * of the service's JSON answer or throws. All sending runs through post: upload and send only
 * prepare its arguments, and uploadToJson and uploadFromJson turn an Upload into a storable form
 * and back. Around the request, post ties the upload to WriteKeys and UnsettledWrites: a key is
 * stamped on, earlier unsettled writes to the same records are waited for, and the ending is
 * reported to both. That reporting comes before any exception about the answer is thrown, so a
 * lost upload is recorded even though the caller sees a failure.
 */
#include "core/http/upload/media_upload_client.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/api_address.h"
#include "core/http/api_exception.h"
#include "core/http/http_logging.h"
#include "core/http/later_deleter.h"
#include "core/http/reply_failure.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"
#include "core/http/pending_replies.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "core/http/write_records.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <stdexcept>

namespace {
const QString noteUploadPath = QStringLiteral("lesson/note/media/upload");

// A value inside a quoted header parameter: line breaks and other control characters would
// end the header or start a new one, and a quote would end the value.
QByteArray quotedParameter(const QString &value)
{
    // A name such as a"b.png comes out as "a%22b.png", with the outer quotes included, so callers
    // add none of their own.
    QString cleaned;
    cleaned.reserve(value.size());
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control)
            continue;
        if (c == u'"')
            cleaned += QStringLiteral("%22");
        else
            cleaned += c;
    }
    return '"' + cleaned.toUtf8() + '"';
}

// What tells one form from another, for its write key: a multipart body's boundary is new each
// time. A file on disk stands for its content by its path, size and last change.
QByteArray uploadFingerprint(const MediaUploadClient::Upload &upload)
{
    // Each piece goes in as its length, a colon and its bytes, so that neighbouring pieces can't
    // run together: "ab" and "c" hash as 2:ab1:c, while "a" and "bc" hash as 1:a2:bc. The fields
    // come from a map sorted by key, so the order in which they were filled in makes no
    // difference.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QByteArray &piece) {
        hash.addData(QByteArray::number(piece.size()));
        hash.addData(":");
        hash.addData(piece);
    };
    for (auto field = upload.fields.cbegin(); field != upload.fields.cend(); ++field) {
        add(field.key().toUtf8());
        add(field.value().toString().toUtf8());
    }
    const MediaUploadClient::FilePart &part = upload.file;
    add(part.name.toUtf8());
    add(part.fileName.value_or(QString()).toUtf8());
    add(part.contentType.value_or(QByteArray()));
    if (part.filePath.isEmpty()) {
        add(part.bytes);
    } else {
        // The file is not read here, so a large one costs nothing extra; saving it again changes
        // the time and with it the fingerprint.
        const QFileInfo info(part.filePath);
        add(info.absoluteFilePath().toUtf8());
        add(QByteArray::number(info.size()));
        add(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return hash.result();
}

// Also gives the file part its start: post calls it with an empty body and then sets the real one.
QHttpPart formField(const QString &name, const QByteArray &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quotedParameter(name));
    part.setBody(value);
    return part;
}

// The reply of a 2xx answer: its data, or the envelope's code and message as the failure.
QJsonObject dataOf(int status, const QByteArray &body, const QString &unreadableReplyText)
{
    // With status 200, {"code":0,"data":{"id":7}} returns {"id":7}, while {"code":5,"msg":"full"}
    // throws an ApiException with code 5 and the text "full". A code that is not an integer is
    // reported as -1. A body that is not a JSON object has no message to show, so the upload's own
    // text is used, or the general one when that is empty.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw ApiException(-1, unreadableReplyText.isEmpty() ? L()->noteMediaPickFailed()
                                                             : unreadableReplyText);
    const QJsonObject envelope = document.object();
    const QJsonValue code = envelope.value(u"code");
    const QJsonValue data = envelope.value(u"data");
    // Only a numeric 0 counts here: a "0" in text is a failure, unlike the shared client.
    const bool isZero = JsonRead::isInteger(code) && code.toInteger() == 0;
    if (status == 200 && isZero && data.isObject())
        return data.toObject();
    throw ApiException(JsonRead::isInteger(code) ? code.toInteger() : -1,
        JsonRead::toText(envelope.value(u"msg")));
}
} // namespace

QJsonObject MediaUploadClient::uploadToJson(const Upload &upload)
{
    // JSON can't hold raw bytes, so they are kept as base64. fileName and contentType are written
    // only when set, which lets uploadFromJson tell an absent one from an empty one.
    QJsonObject file{{QStringLiteral("name"), upload.file.name}, {QStringLiteral("filePath"), upload.file.filePath},
                     {QStringLiteral("bytes"), QString::fromLatin1(upload.file.bytes.toBase64())}};
    if (upload.file.fileName)
        file.insert(QStringLiteral("fileName"), *upload.file.fileName);
    if (upload.file.contentType)
        file.insert(QStringLiteral("contentType"), QString::fromLatin1(*upload.file.contentType));
    return {{QStringLiteral("path"), upload.path},
            {QStringLiteral("fields"), QJsonObject::fromVariantMap(upload.fields)},
            {QStringLiteral("file"), file},
            {QStringLiteral("unreadableReplyText"), upload.unreadableReplyText},
            {QStringLiteral("every413IsGatewayLimit"), upload.every413IsGatewayLimit}};
}

// Gives nothing when the path is missing or the base64 is damaged, since a partly decoded file
// must not be sent as if it were whole. Absent bytes decode to an empty array and are accepted, as
// for an upload that names a file on disk. Other absent values get defaults: "file" for the part's
// name and true for every413IsGatewayLimit.
std::optional<MediaUploadClient::Upload> MediaUploadClient::uploadFromJson(const QJsonObject &json)
{
    Upload upload;
    upload.path = json.value(u"path").toString();
    const QJsonObject file = json.value(u"file").toObject();
    auto bytes = QByteArray::fromBase64Encoding(file.value(u"bytes").toString().toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
    if (upload.path.isEmpty() || !bytes)
        return std::nullopt;
    upload.fields = json.value(u"fields").toObject().toVariantMap();
    upload.file.name = file.value(u"name").toString(QStringLiteral("file"));
    upload.file.filePath = file.value(u"filePath").toString();
    upload.file.bytes = *bytes;
    if (file.contains(u"fileName"))
        upload.file.fileName = file.value(u"fileName").toString();
    if (file.contains(u"contentType"))
        upload.file.contentType = file.value(u"contentType").toString().toLatin1();
    upload.unreadableReplyText = json.value(u"unreadableReplyText").toString();
    upload.every413IsGatewayLimit = json.value(u"every413IsGatewayLimit").toBool(true);
    return upload;
}

QString MediaUploadClient::fileNameOf(const QString &filePath)
{
    // Both separators count on every platform: "C:\a\b.png" and "/a/b.png" both give "b.png". A
    // path without one is returned whole, and one that ends in a separator gives an empty name.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return filePath.split(separators).constLast();
}

MediaUploadClient::Upload MediaUploadClient::namedFile(
    QString path, QString filePath, QVariantMap fields)
{
    Upload upload;
    upload.path = std::move(path);
    upload.fields = std::move(fields);
    // Must come before filePath is moved from below.
    upload.file.fileName = fileNameOf(filePath);
    upload.file.contentType = QByteArrayLiteral("application/octet-stream");
    upload.file.filePath = std::move(filePath);
    return upload;
}

QCoro::Task<QJsonObject> MediaUploadClient::upload(
    QString filePath, QVariantMap fields, Progress progress) const
{
    // post takes everything by value, the limits included, so the running task does not depend on
    // this client staying alive.
    return post(namedFile(noteUploadPath, std::move(filePath), std::move(fields)),
        std::move(progress), m_limits);
}

QCoro::Task<QJsonObject> MediaUploadClient::send(Upload upload, Progress progress) const
{
    return post(std::move(upload), std::move(progress), m_limits);
}

QCoro::Task<QJsonObject> MediaUploadClient::post(
    Upload upload, Progress progress, RequestTimeouts::Limits limits)
{
    // Taken before anything waits: the action the upload was started for.
    const std::shared_ptr<WriteAction::State> action = WriteAction::current();
    // Opened before a key is stamped or anything is sent, so an unreadable file ends the upload
    // with the system's error text and leaves no write to settle.
    std::unique_ptr<QFile> file;
    if (!upload.file.filePath.isEmpty()) {
        file = std::make_unique<QFile>(upload.file.filePath);
        if (!file->open(QIODevice::ReadOnly))
            throw std::runtime_error(file->errorString().toStdString());
    }

    const ApiAddress::Base base = ApiAddress::configured();
    if (base.address.isEmpty()) {
        qCCritical(lcHttp).noquote() << base.error;
        throw ApiException(-1, ApiException::unknownException());
    }
    const StorageService *storage = locate<StorageService>();
    const QString token = storage ? storage->getString(FramePrefs::userToken) : QString();

    // Has no owner until the reply takes it further down; a way out before that has to delete it.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (auto field = upload.fields.cbegin(); field != upload.fields.cend(); ++field)
        multiPart->append(formField(field.key(), field.value().toString().toUtf8()));
    const FilePart &part = upload.file;
    QHttpPart filePart = formField(part.name, {});
    // Setting the header again replaces the one from formField, so the name is repeated here
    // together with the file name.
    if (part.fileName)
        filePart.setRawHeader("Content-Disposition", "form-data; name=" + quotedParameter(part.name)
                                                         + "; filename=" + quotedParameter(*part.fileName));
    if (part.contentType)
        filePart.setRawHeader("Content-Type", *part.contentType);
    // The part streams from the open file instead of loading it. setBodyDevice takes no ownership,
    // so the file becomes a child of the multipart and lives exactly as long as the body that
    // reads from it.
    if (file) {
        filePart.setBodyDevice(file.get());
        file.release()->setParent(multiPart);
    } else {
        filePart.setBody(part.bytes);
    }
    multiPart->append(filePart);

    const QString path = upload.path;
    QNetworkRequest request(ApiAddress::join(base.address, path));
    // A redirect is not followed, so the token and the file are not sent on to another address.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!token.isEmpty())
        request.setRawHeader("token", token.toUtf8());
    // Stamped before the wait because clearFor needs the key to tell this write from the others it
    // waits for.
    const WriteKeys::Ticket ticket = WriteKeys::instance().stamp(request, "POST", uploadFingerprint(upload), action);
    const QStringList records = WriteRecords::of(path, QJsonObject::fromVariantMap(upload.fields));
    // An upload whose action carries a fixed key takes none of the steps with UnsettledWrites
    // below: it does not wait, is not added when its outcome stays unknown, and does not report
    // its answer there.
    const bool settling = action && !action->fixedKey.isEmpty();
    if (!settling) {
        const std::optional<ApiException> waited = co_await UnsettledWrites::instance().clearFor(records, ticket.key);
        if (waited) {
            // No reply owns the multipart yet; deleting it also closes the file, its child.
            delete multiPart;
            waited->raise();
        }
    }

    // Declared before the reply, so that on leaving, the reply is let go first and its manager
    // after it.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    PendingReplies::endWithApplication(network.get());
    QElapsedTimer elapsed;
    elapsed.start();
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->post(request, multiPart));
    // The body must last until it has been sent, so the reply now owns the multipart and, through
    // it, the file.
    multiPart->setParent(reply.get());
    // With the reply as context, the callback stops when the reply is gone.
    if (progress)
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(), progress);
    const RequestTimeouts *watch = RequestTimeouts::watch(reply.get(), limits, true, nullptr);
    co_await reply.get();

    // Without any HTTP answer the attribute is empty and the status is 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    qCDebug(lcHttp).noquote() << QStringLiteral("POST") << path << status << int(error)
                              << elapsed.elapsed() << "ms";

    const auto failure = ReplyFailure::of(*reply, *watch);
    WriteKeys::Ending ending = WriteKeys::endingOf(failure ? &*failure : nullptr, *watch);
    const QByteArray answer = failure ? failure->body : reply->readAll();
    // Answered by something in between: the upload may still have reached the service. A
    // gateway's size limit is the one status that says the body never passed it.
    const bool gatewayLimit = status == 413 && (upload.every413IsGatewayLimit || !WriteVerdict::isEnvelope(answer));
    WriteVerdict verdict;
    bool notTheServices = false;
    // Reading the answer can turn an ending of answered into outcomeUnknown, namely when it can't
    // be taken as the service's own. Only that change sets notTheServices; a connection that was
    // lost outright skips this block.
    if (!ticket.key.isEmpty() && ending == WriteKeys::Ending::answered && !gatewayLimit) {
        verdict = WriteKeys::instance().readAnswer(ticket, *reply, answer);
        ending = WriteKeys::endingOf(verdict);
        notTheServices = ending == WriteKeys::Ending::outcomeUnknown;
    }
    // Has to follow the block above, which may still change the ending.
    WriteKeys::instance().settle(ticket, ending);
    if (ending == WriteKeys::Ending::outcomeUnknown && !settling) {
        UnsettledWrite lost = UnsettledWrite::lost(ticket, path, records);
        lost.via = UnsettledWrite::Via::upload;
        // A file is read again from its path when asked again; bytes are kept as they were.
        lost.upload = uploadToJson(upload);
        UnsettledWrites::instance().add(std::move(lost));
    }
    // A gateway's limit counts as a refusal, because the body never got past it. Otherwise verdict
    // has been filled by now: a key and an answered ending mean that readAnswer ran.
    if (ending == WriteKeys::Ending::answered && !settling && !ticket.key.isEmpty())
        UnsettledWrites::instance().answered(ticket.key, gatewayLimit ? WriteVerdict{WriteVerdict::Kind::refused, {}, true} : verdict);
    // Comes before the other failures, as such an answer may carry a status of success and would
    // otherwise reach dataOf.
    if (notTheServices) {
        ApiException unknown(-1, upload.unreadableReplyText.isEmpty() ? L()->noteMediaPickFailed()
                                                                      : upload.unreadableReplyText);
        unknown.setOutcomeUnknown(true);
        unknown.raise();
    }
    // A gateway's size limit, whatever its body says.
    if (status == 413 && upload.every413IsGatewayLimit)
        throw ApiException(413, L()->noteMediaGatewayLimit());
    // A 413 arrives here too when every413IsGatewayLimit is off, and is then shown like other HTTP
    // failures.
    if (failure) {
        const std::shared_ptr<ApiException> raised = ApiException::fromHttpFailure(*failure);
        raised->setOutcomeUnknown(ending == WriteKeys::Ending::outcomeUnknown);
        raised->raise();
    }
    // A reply without an HTTP failure can still be a refusal, which dataOf finds in the envelope's
    // code and throws.
    co_return dataOf(status, answer, upload.unreadableReplyText);
}
