/*
 * Keeps lesson notes, student feedback and media in memory and answers the lesson/note requests
 * from them. Handlers and the seeding methods work on the same map of notes by lesson id, so a GET
 * shows seeded and posted data alike, while uploaded bytes sit in a second map by media id. Saving
 * texts or feedback first validates the body, then marks the note as changed, then writes through
 * the same setters a test uses. state and restore carry the notes and the id counter but not the
 * bytes; restore empties the file map, so files have to be set after it.
 */
#include "fake_note_api.h"
#include "json_in_key_order.h"

#include "body_kinds.h"
#include "fake_device_api.h"

#include <QImage>
#include <QJsonArray>
#include <QPainter>

namespace {
QString textField(const QJsonObject &body, const QString &key)
{
    // A missing key or a value that is not a string gives an empty string, so callers need only
    // test for emptiness.
    return body.value(key).toString();
}

// A small picture for media that were seeded rather than uploaded.
QByteArray demoPicture()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(0x7D, 0xB9, 0xE8));
    sky.setColorAt(1, QColor(0xE0, 0xF0, 0xFA));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF5, 0x9E, 0x0B));
    painter.drawEllipse(QPointF(240, 70), 34, 34);
    painter.setBrush(QColor(0x3F, 0x8F, 0x5A));
    painter.drawPolygon(QPolygonF({QPointF(0, 240), QPointF(110, 110), QPointF(220, 240)}));
    painter.setBrush(QColor(0x2E, 0x6B, 0x45));
    painter.drawPolygon(QPolygonF({QPointF(120, 240), QPointF(230, 130), QPointF(320, 220), QPointF(320, 240)}));
    // Painting has to be finished before the image is encoded, and the painter is still in scope
    // at that point.
    painter.end();
    return TestService::png(image);
}
} // namespace

FakeNoteApi::FakeNoteApi(TestService &service, const FakeDeviceApi &devices)
    : SignedInFake(service, devices)
{
    install(QStringLiteral("lesson/note"), QStringLiteral("GET"), [this](const Request &r) { return noteReply(r); });
    install(QStringLiteral("lesson/note/save"), QStringLiteral("POST"), [this](const Request &r) { return save(r); });
    install(QStringLiteral("lesson/note/feedback"), QStringLiteral("POST"),
            [this](const Request &r) { return feedback(r); });
    install(QStringLiteral("lesson/note/media/delete"), QStringLiteral("POST"),
            [this](const Request &r) { return deleteMedia(r); });
    install(QStringLiteral("lesson/note/media/upload"), QStringLiteral("POST"),
            [this](const Request &r) { return upload(r); });
    // Pictures are fetched as plain addresses, without the session's headers.
    m_service.on(QStringLiteral("lesson/note/media/file"), [this](const Request &r) { return file(r); },
                 QStringLiteral("GET"));
}

std::optional<FakeNoteApi::Note> FakeNoteApi::note(const QString &lessonId) const
{
    // Hands out a copy, so changing the result does not change the stored note.
    const auto found = m_notes.constFind(lessonId);
    return found == m_notes.cend() ? std::nullopt : std::optional(*found);
}

void FakeNoteApi::setTexts(const QString &lessonId, const QJsonObject &texts)
{
    // Creates the note if the lesson has none. The texts are replaced as a whole, not merged,
    // while feedback and media stay.
    m_notes[lessonId].texts = texts;
}

void FakeNoteApi::setFeedback(const QString &lessonId, const Feedback &feedback)
{
    QList<Feedback> &feedbacks = m_notes[lessonId].feedbacks;
    // Removing before appending keeps one entry per member and moves the newest to the end: A, B
    // followed by a new A becomes B, A.
    feedbacks.removeIf([&feedback](const Feedback &f) { return f.memberId == feedback.memberId; });
    feedbacks.append(feedback);
}

QString FakeNoteApi::addMedia(const QString &lessonId, QJsonObject media)
{
    QString id = media.value(QStringLiteral("id")).toString();
    // A given id is kept and leaves the counter alone; only a missing one draws the next number.
    if (id.isEmpty()) {
        id = QStringLiteral("media-") + QString::number(m_nextId++);
        media.insert(QStringLiteral("id"), id);
    }
    // Comes after the id is settled, since the address contains it. The test is for the key, so
    // even an empty mediaUrl is kept.
    if (!media.contains(QStringLiteral("mediaUrl")))
        media.insert(QStringLiteral("mediaUrl"), fileUrl(id));
    m_notes[lessonId].media.append(media);
    return id;
}

void FakeNoteApi::setAuditStatus(const QString &mediaId, int auditStatus)
{
    // Does not stop at the first match: an id used in several lessons changes in all of them, and
    // an unknown id changes nothing.
    for (Note &note : m_notes)
        for (QJsonObject &media : note.media)
            if (media.value(QStringLiteral("id")).toString() == mediaId)
                media.insert(QStringLiteral("auditStatus"), auditStatus);
}

QString FakeNoteApi::fileUrl(const QString &mediaId) const
{
    return m_service.baseUrl() + QStringLiteral("lesson/note/media/file?id=") + mediaId;
}

FakeNoteApi::Reply FakeNoteApi::noteReply(const Request &request) const
{
    const std::optional<Note> found = note(request.query.queryItemValue(QStringLiteral("lessonId")));
    // A lesson without a note is a successful answer with null data, not a failure.
    if (!found)
        return TestService::envelope(QJsonValue::Null);
    QJsonObject reply = found->texts;
    QJsonArray feedbacks;
    for (const Feedback &f : found->feedbacks)
        feedbacks.append(QJsonObject{{QStringLiteral("memberId"), f.memberId},
                                     {QStringLiteral("rating"), f.rating},
                                     {QStringLiteral("comment"), f.comment}});
    QJsonArray media;
    for (const QJsonObject &item : found->media)
        media.append(item);
    // The texts lie at the top level of the reply, so these later inserts win over keys of the
    // same name in seeded texts.
    reply.insert(QStringLiteral("feedbacks"), feedbacks);
    reply.insert(QStringLiteral("media"), media);
    reply.insert(QStringLiteral("mediaEnabled"), true);
    return TestService::envelope(reply);
}

FakeNoteApi::Reply FakeNoteApi::save(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const QString lessonId = textField(body, QStringLiteral("lessonId"));
    if (lessonId.isEmpty())
        return TestService::failure(400, QStringLiteral("缺少课程"));
    using Kind = BodyKinds::Kind;
    if (auto wrong = BodyKinds::refused(
            body, {{u"content", Kind::text}, {u"homework", Kind::text}, {u"nextPlan", Kind::text}, {u"privateMemo", Kind::text}}))
        return *wrong;
    QJsonObject texts;
    // A text absent from the body is stored as an empty string, so a save that sends only
    // "content" blanks the other three.
    for (const char *key : {"content", "homework", "nextPlan", "privateMemo"})
        texts.insert(QLatin1String(key), body.value(QLatin1String(key)).toString());
    // Reached only after the checks, so a refused save is not recorded as a change.
    touch(lessonId);
    setTexts(lessonId, texts);
    return TestService::envelope(QJsonValue::Null);
}

FakeNoteApi::Reply FakeNoteApi::feedback(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const QString lessonId = textField(body, QStringLiteral("lessonId"));
    const QString memberId = textField(body, QStringLiteral("memberId"));
    if (auto wrong = BodyKinds::refused(body, {{u"rating", BodyKinds::integer}, {u"comment", BodyKinds::text}}))
        return *wrong;
    // The rating must be present as a number, because toInt below would turn a missing one into a
    // rating of 0.
    if (lessonId.isEmpty() || memberId.isEmpty() || !body.value(QStringLiteral("rating")).isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    touch(lessonId);
    setFeedback(lessonId, {memberId, body.value(QStringLiteral("rating")).toInt(),
                           textField(body, QStringLiteral("comment"))});
    return TestService::envelope(QJsonValue::Null);
}

FakeNoteApi::Reply FakeNoteApi::deleteMedia(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const auto found = m_notes.find(textField(body, QStringLiteral("lessonId")));
    const QString mediaId = textField(body, QStringLiteral("mediaId"));
    // The end test must come first, as the iterator is dereferenced next. removeIf returns how
    // many items it removed, so an unknown lesson and an unknown media id both end in 404.
    if (found == m_notes.end()
        || !found->media.removeIf([&mediaId](const QJsonObject &m) { return m.value(QStringLiteral("id")).toString() == mediaId; }))
        return TestService::failure(404, QStringLiteral("附件不存在"));
    return TestService::envelope(QJsonValue::Null);
}

FakeNoteApi::Reply FakeNoteApi::upload(const Request &request)
{
    const QHash<QString, QByteArray> fields = formFields(request);
    const QString lessonId = QString::fromUtf8(fields.value(QStringLiteral("lessonId")));
    const QString requestId = QString::fromUtf8(fields.value(QStringLiteral("clientRequestId")));
    if (lessonId.isEmpty() || !fields.contains(QStringLiteral("file")))
        return TestService::failure(400, QStringLiteral("请重新选择"));
    // A request id seen before: the item it already made, not a second one.
    for (const QJsonObject &media : m_notes.value(lessonId).media)
        if (!requestId.isEmpty() && media.value(QStringLiteral("clientRequestId")).toString() == requestId)
            return TestService::envelope(media);
    // A missing or non-numeric type becomes 0, which is handled like a picture below.
    const int mediaType = fields.value(QStringLiteral("mediaType")).toInt();
    const QString id = QStringLiteral("media-") + QString::number(m_nextId++);
    // Stored under the same id that fileUrl puts into mediaUrl, which is how file() finds the
    // bytes again.
    m_files.insert(id, fields.value(QStringLiteral("file")));
    // Type 1 gets 12 seconds and auditStatus 0 until setAuditStatus changes it; other types get 0
    // seconds and status 1.
    QJsonObject media{{QStringLiteral("id"), id},
                      {QStringLiteral("section"), QString::fromUtf8(fields.value(QStringLiteral("section")))},
                      {QStringLiteral("mediaType"), mediaType},
                      {QStringLiteral("mediaUrl"), fileUrl(id)},
                      {QStringLiteral("durationSeconds"), mediaType == 1 ? 12 : 0},
                      {QStringLiteral("auditStatus"), mediaType == 1 ? 0 : 1},
                      {QStringLiteral("urlSignFailed"), false},
                      {QStringLiteral("clientRequestId"), requestId}};
    m_notes[lessonId].media.append(media);
    return TestService::envelope(media);
}

FakeNoteApi::Reply FakeNoteApi::file(const Request &request) const
{
    const QString id = request.query.queryItemValue(QStringLiteral("id"));
    // After a restore, an uploaded item answers with the demo picture until setFile puts its bytes
    // back.
    const auto stored = m_files.constFind(id);
    return TestService::raw(200, stored != m_files.cend() ? *stored : demoPicture(), "image/png");
}

QHash<QString, QByteArray> FakeNoteApi::formFields(const Request &request)
{
    const QString type = request.header(QStringLiteral("content-type"));
    // Skips the 9 characters of "boundary=" and takes the rest of the header, so the boundary has
    // to be its last parameter.
    QByteArray boundary = type.mid(type.indexOf(QLatin1String("boundary=")) + 9).toLatin1();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QHash<QString, QByteArray> fields;
    qsizetype from = request.body.indexOf(delimiter);
    // At the top of each round, from stands on the first dash of a delimiter.
    while (from >= 0) {
        from += delimiter.size();
        // Two more dashes after the delimiter mark the end of the form.
        if (request.body.mid(from, 2) == "--")
            break;
        // Steps over the line break that ends the delimiter line.
        from += 2;
        // The line break before a delimiter belongs to the delimiter, not to the content.
        // Searching for both together keeps file bytes exact, including a newline of their own at
        // the end.
        const QByteArray nextDelimiter = QByteArray("\r\n") + delimiter;
        const qsizetype next = request.body.indexOf(nextDelimiter, from);
        // In a body that was cut short the unfinished part is dropped, and the fields read so far
        // are still returned.
        if (next < 0)
            break;
        const QByteArray part = request.body.mid(from, next - from);
        // The first blank line separates headers from content, so later blank lines stay inside
        // the content.
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        const QByteArray head = part.left(headEnd);
        // This text also occurs inside filename=", so a part's name has to come before its
        // filename.
        const qsizetype nameAt = head.indexOf("name=\"");
        if (nameAt >= 0 && headEnd >= 0) {
            // The 6 is the length of name=" up to the value. For name="file" at position 0 the
            // closing quote is at 10, and 10 - 0 - 6 gives the 4 characters of file.
            const QByteArray name = head.mid(nameAt + 6, head.indexOf('"', nameAt + 6) - nameAt - 6);
            fields.insert(QString::fromUtf8(name), part.mid(headEnd + 4));
        }
        // Moves past the line break only, so the next round starts on the delimiter itself.
        from = next + 2;
    }
    return fields;
}

// Unlike noteReply, this nests the texts under their own key. restore reads these same three keys,
// so a change here needs the matching change there.
QJsonObject FakeNoteApi::noteState(const Note &note)
{
    QJsonArray feedbacks;
    for (const Feedback &f : note.feedbacks)
        feedbacks.append(QJsonObject{{QStringLiteral("memberId"), f.memberId},
                                     {QStringLiteral("rating"), f.rating},
                                     {QStringLiteral("comment"), f.comment}});
    QJsonArray media;
    for (const QJsonObject &item : note.media)
        media.append(item);
    return QJsonObject{{QStringLiteral("texts"), note.texts}, {QStringLiteral("feedbacks"), feedbacks},
                       {QStringLiteral("media"), media}};
}

QJsonObject FakeNoteApi::state(bool withRecords) const
{
    // Without records the notes object is empty but the counter is still included.
    const QJsonObject notes = withRecords ? jsonObjectInKeyOrder(m_notes, &FakeNoteApi::noteState) : QJsonObject();
    return {{QStringLiteral("notes"), notes}, {QStringLiteral("nextId"), m_nextId}};
}

std::optional<RecordChanges::Record> FakeNoteApi::record(const QString &key, const QString &id) const
{
    const auto found = m_notes.constFind(id);
    // Only the "notes" key has records here; the iterator is used only after this test.
    if (key != u"notes" || found == m_notes.cend())
        return std::nullopt;
    return RecordChanges::Record{noteState(*found), {}, {}};
}

void FakeNoteApi::restore(const QJsonObject &state)
{
    // Lessons missing from the given state must disappear, so the map is emptied before it is
    // filled.
    m_notes.clear();
    const QJsonObject notes = state.value(u"notes").toObject();
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        const QJsonObject stored = it.value().toObject();
        Note &note = m_notes[it.key()];
        note.texts = stored.value(u"texts").toObject();
        for (const QJsonValue &value : stored.value(u"feedbacks").toArray()) {
            const QJsonObject f = value.toObject();
            // Appended directly, in stored order, without marking any change.
            note.feedbacks.append({f.value(u"memberId").toString(), f.value(u"rating").toInt(),
                                   f.value(u"comment").toString()});
        }
        for (const QJsonValue &value : stored.value(u"media").toArray())
            note.media.append(value.toObject());
    }
    // Continuing the counter keeps new ids clear of restored ones: with 5 stored, the next upload
    // becomes media-5. A state without it starts at 1, like a new object.
    m_nextId = state.value(u"nextId").toInt(1);
    m_files.clear();
}
